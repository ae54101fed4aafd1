// The state option screen ("JR260" for one state, "BT260" for a request over all states) with
// its field rules and acceptance checks, its encoder JRRptSel, and the state-name lookup and
// "Select State Structure" list that the federal screen offers under F6.
#pragma once
#include <string>
#include <vector>

#include "lib/calc/mcoptions.h"
#include "lib/ui/formedit.h"
#include "lib/ui/picklist.h"

inline constexpr char kStateFormId[] = "JR260";
inline constexpr char kAllStatesFormId[] = "BT260";
inline constexpr char kStateSelectModule[] = "HNSELSTA";

// 0 accepted; 67 the screen ended without acceptance; 1 for "SE", no co-processor or a failing
// state list; or the status of a failing structure check. options: replaced by the new string
// when the screen was shown (it counts only with result 0).
int JRRptSel(const std::string& entity, const std::string& state, int mode,
             std::string& options);

// The state's 16-character name from the group's state list (slot 2); the status after the
// exception screen on failure.
int GetStateName(const std::string& state, std::string& name);

// The state structure list and the choice from it: 0 with code and name, 1 when the list is
// empty, or a status (-1 after Esc). mode 0: only states where the current entity (field 8) is
// a parent with company members; otherwise every state, after "**" "All States".
int SelectStateStructure(std::string& code, std::string& name, int mode);
int StaConList(ListControl& lc, int& count, int mode);

// The line of the state list JRSTALST (home directory) for state: 0, the open's error after
// "Error opening State List File " on the exception screen, or 1 after "Error Reading State
// List File " when the line is missing or unreadable.
int ReadStateListLine(const std::string& state, std::string& line);

// The state screen's field rules (field-exit hook, not F1) and acceptance checks (accept hook).
void StateFieldRules(const std::string& formId, std::vector<FieldPosition>& positions,
                     std::vector<std::string>& values, std::vector<std::string>& pictures,
                     int& key, int& field, int& status);
void StateAcceptChecks(const std::string& formId, std::vector<FieldPosition>& positions,
                       std::vector<std::string>& values, std::vector<std::string>& pictures,
                       int& key, int& field, int& status);

// The message of the first acceptance check that fails for the screen's values (fields 1-10),
// the field it names, and whether it resets laser forms; "" when every check passes.
std::string StateAcceptFailure(const std::string& formId, const std::vector<std::string>& values,
                               const std::string& state, const std::string& stateLine,
                               int& field, bool& clearLaser);
