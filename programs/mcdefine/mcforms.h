// MCDEFINE's screens and the lists behind them: the multi-calc screen, the header and sequence
// forms, the group/entity/state/request code lists, and the changes of requests and groups.
#pragma once
#include <string>
#include <vector>

#include "lib/ui/formedit.h"
#include "lib/ui/picklist.h"

inline constexpr char kMarkSelected = static_cast<char>(175);

// The arrays of one form (header: manager code + "123"; sequence: + "124").
struct McForm {
  std::string id;
  FormOptions options;
  std::vector<std::string> labels;
  std::vector<FieldPosition> positions;
  std::vector<std::string> pictures;
  std::vector<std::string> editLists;
  std::vector<std::string> values;
  std::string keys;
};

std::string HeaderFormId();
std::string SequenceFormId();
bool IsHeaderForm(const std::string& formId);
bool IsSequenceForm(const std::string& formId);

void SetUpMultiCalcForm(const std::string& formId, McForm& form);
void DrawMultiCalcScreen(const std::string& formId, const std::string& code,
                         const std::string& description, const std::string& keys);
// Row 23: the active printer and the time stamp.
void ShowPrinterRow();
// The edit line (row 21) from the sequence form's values.
void ShowEditLine(const std::vector<std::string>& values);

// The group, entity and state lists; 0 or the status after the exception screen.
int SetSelectTables();
// The request list of group code; 0 or the status after the exception screen.
int BuildMultiTable(const std::string& code);
void DeleteList(ListControl& lc);

// The first entry whose code (right-trimmed) equals the first three characters of code: its
// index, -1 when absent, minus the status when the count fails; text := its text or "".
int FindListCode(const std::string& code, ListControl& lc, std::string& text);
// Entry helpers over a list's slot.
int ListCount(ListControl& lc);
bool GetListEntry(ListControl& lc, int index, std::string& code, std::string& mark,
                  std::string& text);
void SetListEntry(ListControl& lc, int index, const std::string& code, const std::string& mark,
                  const std::string& text);
void AppendListEntry(ListControl& lc, const std::string& code, const std::string& mark,
                     const std::string& text);
int MarkedCount(ListControl& lc);

// The batch record of a request of the current group.
std::string RequestKeyRecord(const std::string& sequence);

void FirstSelectedOptions(ListControl& lc, const std::string& code, std::string& options);
int ApplyOptions(ListControl& lc, const std::string& code, const std::string& description,
                 const std::string& options);
// mode 1: requests of the group (their sequence is the entry code); 0: group headers.
void DeleteSelectedRequests(int createOp, ListControl& lc, int mode, bool quiet);
void DeleteGroup(int& index, std::vector<std::string>& values);
void CopyGroup(const std::string& source, const std::string& target,
               const std::string& description);
