/*
 * Keeps the program's shared state, turns it into form descriptions, screen drawings and code
 * lists, and carries changes of requests and groups into the batch table. SetSelectTables loads
 * the group, entity and state lists, BuildMultiTable loads the requests of one group, and the list
 * helpers then read and mark entries by slot and index. A request's list line and its batch record
 * are separate copies tied by the sequence number, so ApplyOptions and DeleteSelectedRequests
 * change both. Requests are looked up under g_state.code and g_state.manager, so both must be set
 * first.
 */
#include "programs/mcdefine/mcforms.h"

#include <cstdlib>

#include "lib/calc/batchtable.h"
#include "lib/calc/mcoptions.h"
#include "lib/calc/optscreen.h"
#include "lib/entitydb/entities.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/entitylist.h"
#include "lib/entitydb/records.h"
#include "lib/entitydb/states.h"
#include "lib/system/btrieve.h"
#include "lib/system/startup.h"
#include "lib/system/strnum.h"
#include "lib/system/sysctl.h"
#include "lib/ui/codelist.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"
#include "platform/screen/screen.h"
#include "programs/mcdefine/mcstate.h"

namespace {

McDefineState g_state;
// Declared after g_state so that the state is constructed before the reset can reach it.
const StartupReset kStartupReset(ResetMcDefineState);


// The index travels both ways: an entry number or size goes in, and kCLCount brings the count back
// in it.
int Op(int op, ListControl& lc, std::string& code, std::string& mark, std::string& text,
       int& index) {
  return SetCodeList(op, code, mark, text, index, lc.slot);
}

// The old slot number is forgotten here, not released, so a list still in use must go through
// DeleteList first, as BuildMultiTable does. The size rides in the index argument.
int CreateList(ListControl& lc, int op, int size) {
  std::string c, m, t;
  lc.slot = 0;
  return Op(op, lc, c, m, t, size);
}

// Called once after the last append of a load, not after each entry.
void FlushList(ListControl& lc) {
  std::string c, m, t;
  int index = 0;
  Op(kCLFlush, lc, c, m, t, index);
}

// An empty file counts as one record, so the capacity is not worked out for zero entries.
int Capacity(int slot) {
  int32_t n = 0, keys = 0;
  GetFileStats(n, keys, slot);
  if (n < 1) n = 1;
  return static_cast<int>(EntityListCapacity(n, EntityLists().freeFarMemory));
}

// Screen rows 9 to 18, between the heading in row 8 and the rule in row 19.
constexpr int kListRowFirst = 9, kListRows = 10;

}  // namespace

McDefineState& McDefine() { return g_state; }
void ResetMcDefineState() { g_state = McDefineState{}; }
bool FederalGroup() { return g_state.manager == "HN"; }

std::string HeaderFormId() { return g_state.manager + "123"; }
std::string SequenceFormId() { return g_state.manager + "124"; }
// The test looks past the first two characters, so it holds for any two-character manager code:
// "HN123" and "AB123" both pass.
bool IsHeaderForm(const std::string& id) { return id.size() == 5 && id.compare(2, 3, "123") == 0; }
bool IsSequenceForm(const std::string& id) {
  return id.size() == 5 && id.compare(2, 3, "124") == 0;
}

// Replaces the whole form; an id that is not a header's gets the sequence layout. The header
// values are copied from g_state, so code and description must be set there before the call.
void SetUpMultiCalcForm(const std::string& formId, McForm& f) {
  f = McForm{};
  f.id = formId;
  if (IsHeaderForm(formId)) {
    f.options.topRow = 3;
    f.options.rows = 2;
    f.options.leftColumn = 10;
    f.options.width = 64;
    f.labels = {"  Multi-Calc Reference:  ", "Multi-Calc Description:  "};
    // Positions count from the form's corner: row 1, column 25 of a form at row 3, column 10 is
    // screen row 3, column 34, where DrawMultiCalcScreen shows the code.
    f.positions = {{1, 25, 3, 0}, {2, 25, 30, 0}};
    f.pictures = {"G", "S"};
    f.editLists = {"", ""};
    f.values = {g_state.code, g_state.description};
    f.keys = "Help,,,Delete,Accept,Select,Copy, , ";
  } else {
    f.options.topRow = 21;
    f.options.rows = 1;
    f.options.leftColumn = 1;
    f.options.width = 80;
    f.labels = {""};
    // The description is shown to the screen's edge.
    f.positions = {{1, 1, 3, 0}, {1, 6, 3, 0}, {1, 11, 2, 0}, {1, 16, 65, 0}};
    // In a federal group the state field takes the description's picture, and its value is preset
    // to FD below.
    f.pictures = {"Fn+", "SUE", FederalGroup() ? "P" : "SUE", "P"};
    // A blank stands in the list too: selectors "*  " and "** " are stored blank-padded.
    f.editLists = {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_* ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ*",
                   ""};
    f.values = {"   ", "", FederalGroup() ? "FD" : "", ""};
    f.keys = "Help,,,Delete,Accept,All,Clear, , ";
  }
}

void ShowPrinterRow() {
  DisplayField(23, 1, 18, 1, 0, "", " F8=Active Printer:  ");
  DisplayField(23, 21, 40, 1, 0, "", ActivePrinterLine());
  DisplayField(23, 62, 15, 1, 0, "", "F9=Time Stamp: ");
  DisplayField(23, 77, 3, 1, 0, "", TimeStampOn() ? "On " : "Off");
}

// Blanks the whole row first, because the fields leave gaps at columns 4-5, 9-10 and 13-15 that
// they would not overwrite. The vector must hold four values (sequence, entity, state,
// description); its size is not checked.
void ShowEditLine(const std::vector<std::string>& v) {
  DisplayField(21, 1, 80, 1, 0, "", "");
  DisplayField(21, 1, 3, 2, 0, "", v[0]);
  DisplayField(21, 6, 3, 2, 0, "", v[1]);
  DisplayField(21, 11, 2, FederalGroup() ? 7 : 2, 0, "", v[2]);
  DisplayField(21, 16, 65, 7, 0, "", v[3]);
}

void DrawMultiCalcScreen(const std::string&, const std::string& code,
                         const std::string& description, const std::string& keys) {
  ShowScreenTitle("Multiple Calculate/Print");
  DrawFrame(2, 5, 2, 79, 0, "");
  DisplayField(3, 10, 25, 1, 0, "", "  Multi-Calc Reference:  ");
  DisplayField(3, 34, 3, 2, 0, "", code);
  DisplayField(4, 10, 25, 1, 0, "", "Multi-Calc Description:  ");
  DisplayField(4, 34, 30, 2, 0, "", description);
  DisplayField(6, 1, 80, 1, 0, "", "                       Multiple Calculate/Print");
  DisplayField(8, 1, 80, 1, 0, "", "SEQ  ENT  ST  Options Selected");
  for (int r = 0; r < kListRows; ++r) DisplayField(kListRowFirst + r, 1, 80, 1, 0, "", "");
  DisplayField(19, 1, 80, 1, 0, "", std::string(80, '\xCD'));
  DisplayField(20, 1, 80, 1, 0, "", "SEQ  ENT  ST  Options Selected");
  DisplayField(21, 1, 80, 1, 0, "", "");
  DisplayField(22, 1, 80, 1, 0, "", std::string(80, '\xCD'));
  ShowPrinterRow();
  SetFunctionKeys(keys);
  ShowKeys();
}

// Slot 0 stands for no list; setting it at the end makes a second call do nothing.
void DeleteList(ListControl& lc) {
  if (lc.slot == 0) return;
  std::string c, m, t;
  int index = 0;
  Op(kCLDelete, lc, c, m, t, index);
  lc.slot = 0;
}

// Gives 0 for no list or for status 1, and minus the status above 1: status 5 becomes -5. No
// failure comes out as -1, which leaves that value to FindListCode for an absent code.
int ListCount(ListControl& lc) {
  if (lc.slot == 0) return 0;
  std::string c, m, t;
  int index = 0;
  int st = Op(kCLCount, lc, c, m, t, index);
  return st == 0 ? index : -(st > 1 ? st : 0);
}

bool GetListEntry(ListControl& lc, int index, std::string& code, std::string& mark,
                  std::string& text) {
  return Op(kCLGetEntry, lc, code, mark, text, index) == 0;
}

void SetListEntry(ListControl& lc, int index, const std::string& code, const std::string& mark,
                  const std::string& text) {
  // Op takes references, so the constant arguments are copied first.
  std::string c = code, m = mark, t = text;
  Op(kCLUpdate, lc, c, m, t, index);
}

void AppendListEntry(ListControl& lc, const std::string& code, const std::string& mark,
                     const std::string& text) {
  std::string c = code, m = mark, t = text;
  int index = 0;
  Op(kCLAppend, lc, c, m, t, index);
}

// A failed count is negative, so the loop does not run and the result is 0, the same as with
// nothing marked.
int MarkedCount(ListControl& lc) {
  int n = 0, count = ListCount(lc);
  for (int i = 1; i <= count; ++i) {
    std::string c, m, t;
    if (GetListEntry(lc, i, c, m, t) && !m.empty() && m[0] == kMarkSelected) ++n;
  }
  return n;
}

int FindListCode(const std::string& code, ListControl& lc, std::string& text) {
  text.clear();
  int count = ListCount(lc);
  if (count < 0) return count;
  std::string want = QPRTrim(code.substr(0, 3));
  for (int i = 1; i <= count; ++i) {
    std::string c, m, t;
    if (!GetListEntry(lc, i, c, m, t)) break;
    if (QPRTrim(c) == want) {
      text = t;
      return i;
    }
  }
  return -1;
}

// The three lists are created, filled and flushed in turn; an error return leaves the later ones
// uncreated.
int SetSelectTables() {
  McDefineState& s = g_state;
  // Groups: every header of this manager.
  int st = CreateList(s.groups, kCLCreateFile, 100);
  if (st != 0) {
    ProgramException("Error Creating Current Multi-Calculation Table", st, "SetSelectTables");
    return st;
  }
  std::string rec(kBatchRecordLen, ' ');
  for (st = GetFirstBatch(s.batchSlot, rec); st == 0; st = GetNextBatch(s.batchSlot, rec)) {
    // Headers and requests share one table, so a record is a group when it has the header sequence
    // and the current manager.
    if (rec.compare(kBatchSeqPos, 3, kBatchHeaderSeq) == 0 &&
        rec.compare(kBatchMgrPos, 2, s.manager) == 0) {
      AppendListEntry(s.groups, rec.substr(0, 3), " ", rec.substr(kBatchTextPos, 30));
    }
  }
  FlushList(s.groups);

  st = CreateList(s.entities, kCLCreateFile, Capacity(kSlotEntity));
  if (st != 0) {
    ProgramException("Error Creating Entity Table", st, "SetSelectTables");
    return st;
  }
  std::string ent(kEntityRecLen, ' ');
  for (st = GetFirstEntity(ent); st == 0; st = GetNextEntity(ent)) {
    // One character, a blank and 30 characters make 32, the width SequenceExit gives PickSeveral
    // for entities.
    AppendListEntry(s.entities, ent.substr(0, 3), " ", ent.substr(3, 1) + " " + ent.substr(4, 30));
  }
  // End of file is the normal way out of the loop, and key not found is accepted with it; another
  // status is a real read error.
  if (st != kBtvEndOfFile && st != kBtvKeyNotFound) {
    ProgramException("Error reading entity list.", st, "SetSelectTables");
    return st;
  }
  FlushList(s.entities);

  st = CreateList(s.states, kCLCreateFile, Capacity(kSlotState));
  if (st != 0) {
    ProgramException("Error Creating State Table", st, "SetSelectTables");
    return st;
  }
  std::string srec(kStateRecLen, ' ');
  for (st = GetFirstState(srec, kSlotState); st == 0; st = GetNextState(srec, kSlotState)) {
    std::string code = srec.substr(0, 2);
    // FD and SE are kept out of the list, so SequenceExit, which looks typed states up here,
    // refuses them.
    if (code != "FD" && code != "SE") AppendListEntry(s.states, code, " ", srec.substr(2, 16));
  }
  if (st != kBtvEndOfFile && st != kBtvKeyNotFound) {
    ProgramException("Error Reading State Database", st, "SetSelectTables");
    return st;
  }
  FlushList(s.states);
  return 0;
}

// Reads on from the group's header record, so a group without a header gives an empty list and
// still returns 0.
int BuildMultiTable(const std::string& code) {
  McDefineState& s = g_state;
  DeleteList(s.requests);
  int st = CreateList(s.requests, kCLCreateFile, 100);
  if (st != 0) {
    ProgramException("Error Creating Multi-Calc Table", st, "BuildMultiTable");
    return st;
  }
  std::string rec = BatchHeaderKey(code, s.manager);
  rec.resize(kBatchRecordLen, ' ');
  st = GetEqualBatch(s.batchSlot, rec);
  while (st == 0) {
    st = GetNextBatch(s.batchSlot, rec);
    // The records of one code lie together, so the first other code ends the group; other
    // managers' records under the same code are skipped by the next test.
    if (st != 0 || rec.compare(0, 3, Fit(code, 3)) != 0) break;
    if (rec.compare(kBatchMgrPos, 2, s.manager) != 0) continue;
    std::string text;
    DescribeOptions(rec.substr(kBatchTextPos), text);
    // The line holds the entity at offsets 0-2, the state at 5-6 and the options text from 9:
    // 3+2+2+2+64 = 73 characters, padded to 74. ApplyOptions and McFormAccept replace parts of it
    // by these offsets.
    std::string line = rec.substr(kBatchEntityPos, 3) + "  " + rec.substr(kBatchStatePos, 2) +
                       "  " + Fit(text, 64);
    AppendListEntry(s.requests, rec.substr(kBatchSeqPos, 3), " ", Fit(line, 74));
  }
  FlushList(s.requests);
  return 0;
}

// Code "A01", manager "HN" and sequence "010" give "A01HN010" followed by blanks to the full
// record length.
std::string RequestKeyRecord(const std::string& sequence) {
  std::string rec = Fit(g_state.code, 3) + Fit(g_state.manager, 2) + Fit(sequence, 3);
  rec.resize(kBatchRecordLen, ' ');
  return rec;
}

// Stops at the first marked entry even when its record cannot be read; options is then empty, as
// it is when nothing is marked.
void FirstSelectedOptions(ListControl& lc, const std::string&, std::string& options) {
  options.clear();
  int count = ListCount(lc);
  for (int i = 1; i <= count; ++i) {
    std::string c, m, t;
    if (!GetListEntry(lc, i, c, m, t) || m.empty() || m[0] != kMarkSelected) continue;
    std::string rec = RequestKeyRecord(c);
    if (GetEqualBatch(g_state.batchSlot, rec) == 0) options = QPRTrim(rec.substr(kBatchTextPos));
    return;
  }
}

// Gives every marked request the same description and options and takes its mark away. A blank
// description or blank options leave the old ones in place, and the result is 0 in each case.
int ApplyOptions(ListControl& lc, const std::string&, const std::string& description,
                 const std::string& options) {
  int count = ListCount(lc);
  for (int i = 1; i <= count; ++i) {
    std::string c, m, t;
    if (!GetListEntry(lc, i, c, m, t) || m.empty() || m[0] != kMarkSelected) continue;
    // Padding comes first because replace and substr throw when their start lies beyond the end of
    // a short string.
    std::string line = Fit(t, 74);
    if (!QPRTrim(description).empty()) line.replace(9, 64, Fit(description, 64));
    SetListEntry(lc, i, c, " ", line);
    std::string rec = RequestKeyRecord(c);
    // The read makes this record the current one for the update and brings in the stored options,
    // which stay when options is blank.
    if (GetEqualBatch(g_state.batchSlot, rec) != 0) continue;
    rec.replace(kBatchEntityPos, 3, line.substr(0, 3));
    rec.replace(kBatchStatePos, 2, line.substr(5, 2));
    if (!QPRTrim(options).empty()) rec.replace(kBatchTextPos, kBatchTextLen, Fit(options, 80));
    UpdateBatch(g_state.batchSlot, rec);
  }
  return 0;
}

// Entries are not removed singly: the unmarked ones are copied into a new list that takes the old
// one's place, while the marked ones lose their batch records. createOp chooses how the new list
// is made, and quiet skips the question.
void DeleteSelectedRequests(int createOp, ListControl& lc, int mode, bool quiet) {
  if (!quiet) {
    scr::Beep();
    int top = 0, bottom = 0, left = 0, right = 0;
    int b = MessageBox(
        "************* CAUTION **************||This will DELETE ALL of the|SELECTED Multiple "
        "Calculation|sequences.|Do You Wish to Continue?",
        MessageBoxStyle{}, top, bottom, left, right, "Cancel", "OK", "");
    // The buttons count from 1, so 2 is OK; another answer ends without a change.
    if (b != 2) return;
  }
  // The copy keeps the display settings, and CreateList changes the slot of the copy alone. The
  // old list can still be read, and when the creation fails nothing has been deleted yet.
  ListControl fresh = lc;
  int st = CreateList(fresh, createOp, 100);
  if (st != 0) return;
  int count = ListCount(lc);
  for (int i = 1; i <= count; ++i) {
    std::string c, m, t;
    if (!GetListEntry(lc, i, c, m, t)) break;
    if (!m.empty() && m[0] == kMarkSelected) {
      std::string rec = mode == 1 ? RequestKeyRecord(c)
                                  : BatchHeaderKey(c, g_state.manager) +
                                        std::string(kBatchRecordLen - kBatchKeyLen, ' ');
      DeleteBatch(g_state.batchSlot, rec);
    } else if (!QPRTrim(c).empty()) {
      AppendListEntry(fresh, c, m, t);
    }
  }
  FlushList(fresh);
  DeleteList(lc);
  lc = fresh;
}

// On Cancel, index and values stay as they were. Otherwise index becomes the entry's former
// position, or a negative number when the code was not listed, and both form values are cleared.
void DeleteGroup(int& index, std::vector<std::string>& values) {
  McDefineState& s = g_state;
  scr::Beep();
  int top = 0, bottom = 0, left = 0, right = 0;
  int b = MessageBox(
      "************* CAUTION **************||This will DELETE the ENTIRE|Multiple Calculation "
      "Group!|Do You Wish to Continue?",
      MessageBoxStyle{}, top, bottom, left, right, "Cancel", "OK", "");
  if (b != 2) return;
  std::string text;
  std::string code = values[0];
  // The header and every request go together: requests left behind a deleted header would
  // come back with the next group of that code.
  DeleteBatchGroup(s.batchSlot, code, s.manager);
  index = FindListCode(code, s.groups, text);
  if (index > 0) {
    std::string c, m, t;
    GetListEntry(s.groups, index, c, m, t);
    // The mark lets DeleteSelectedRequests drop this entry from the list; it runs quietly because
    // the question has been answered above.
    SetListEntry(s.groups, index, c, std::string(1, kMarkSelected), t);
    DeleteSelectedRequests(kCLCreateCodeOrder, s.groups, 0, true);
  }
  values[0].clear();
  values[1].clear();
}

// Copies the requests first and writes the header last. The group list is not changed here;
// McFormAccept adds a code it does not find there.
void CopyGroup(const std::string& source, const std::string& target,
               const std::string& description) {
  McDefineState& s = g_state;
  std::string rec = BatchHeaderKey(source, s.manager);
  rec.resize(kBatchRecordLen, ' ');
  int st = GetEqualBatch(s.batchSlot, rec);
  // Kept aside because the loop reads the following records into rec.
  std::string header = rec;
  while (st == 0) {
    st = GetNextBatch(s.batchSlot, rec);
    // Copies carry the target code, so meeting one ends the loop instead of copying it again: from
    // 001 to 002 it stops at the first 002 record.
    if (st != 0 || rec.compare(0, 3, Fit(source, 3)) != 0) break;
    if (rec.compare(kBatchMgrPos, 2, s.manager) != 0) continue;
    std::string copy = rec;
    copy.replace(0, 3, Fit(target, 3));
    InsertBatch(s.batchSlot, copy);
    // The insert moved the table's position: back to the record copied.
    GetEqualBatch(s.batchSlot, rec);
  }
  // The new group's header: the source's with the new code and description.
  std::string nh = header;
  nh.replace(0, 3, Fit(target, 3));
  nh.replace(kBatchEntityPos, 3, "   ");
  nh.replace(kBatchTextPos, kBatchTextLen, Fit(description, 80));
  // When the insert fails, as it does if the target already has a header, the description goes
  // into the existing header instead.
  if (InsertBatch(s.batchSlot, nh) != 0) {
    std::string h = BatchHeaderKey(target, s.manager) + std::string(85, ' ');
    if (GetEqualBatch(s.batchSlot, h) == 0) {
      h.replace(kBatchTextPos, kBatchTextLen, Fit(description, 80));
      UpdateBatch(s.batchSlot, h);
    }
  }
}
