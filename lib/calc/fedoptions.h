// The federal option screen "HN160" with its dialogs and field rules, and its encoder
// HNRptSel: the options of a stored request (mode 1) or of a single calculation of the current
// entity (mode 0), which also writes the calculation control file or starts the divisional run.
#pragma once
#include <string>
#include <vector>

#include "lib/calc/flowlist.h"
#include "lib/calc/mcoptions.h"
#include "lib/ui/formedit.h"

inline constexpr char kFederalFormId[] = "HN160";
inline constexpr char kFederalOptionsModule[] = "HNRptSel%";

// 0 accepted, 27 left with Esc, 1 no co-processor or a control-file error (mode 0), or the
// status of the structure check or the state-name lookup. options: the current string on
// entry, always the new one on exit (it counts only with result 0).
int HNRptSel(int mode, std::string& options, FlowArray& flow, int& cur, int& count);

// Writes the divisional batch work file for entity, queues 7000 (state 4) and 6450 (state 2)
// and sets the run's fields; the result of the last push. When the list cannot take both steps
// nothing is queued and the run's fields are left alone.
int RunDivisionalMecfr(const std::string& entity, const std::string& options, FlowArray& flow,
                       int& cur, int& count);

// The field rules of form "HN160", for the program's field-exit hook (not F1, which is the
// program's help).
void FederalFieldRules(const std::string& formId, std::vector<FieldPosition>& positions,
                       std::vector<std::string>& values, std::vector<std::string>& pictures,
                       int& key, int& field, int& status);

// The screen itself: choices and dialog results of the accepted form; 0 or 27 (or a failed
// state-name lookup's status). current: the stored string ("" none).
int FederalOptionScreen(const std::string& current, FederalChoices& choices,
                        FederalDialogs& dialogs);
