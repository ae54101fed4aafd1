/*
 * Steps a program through a marked list of entities, with progress kept in the code list and the
 * control record. SelectEntities builds the list, ProcessEntTable makes the first marked entry
 * current, UnmarkEntity clears its mark after the hand-over, and RestoreUserContext ends the
 * cycle. Each search starts at the top of the list, so an entry that stays marked is taken again.
 * The lock functions stand apart and map a kind to an entity lock or a manager lock.
 */
#include "lib/calc/multientity.h"

#include "lib/calc/flowlist.h"
#include "lib/entitydb/entities.h"
#include "lib/entitydb/entitylist.h"
#include "lib/entitydb/locks.h"
#include "lib/entitydb/records.h"
#include "lib/system/strnum.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/codelist.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"

namespace {

constexpr int kLockManagerData = 6;  // what data-entry kind 9 takes
constexpr int kLockManagerKind4 = 4;
constexpr int kInUse = 19084;

// The index goes by reference and also returns the result of kCLCount, so callers pass a copy of
// their loop counter.
int ListOp(int op, int& slot, std::string& code, std::string& mark, std::string& desc, int& index) {
  return SetCodeList(op, code, mark, desc, index, slot);
}

}  // namespace

int RunProgressSlot() {
  // Field n starts at offset (n - 1) * 10, so field 218 is read from 2170.
  std::string f = SysCtl().record.substr((kFldRunProgress - 1) * 10, 10);
  return static_cast<int>(FastVal(f.substr(1, 2)));
}

std::string RunProgressText(int slot, char column10) {
  // The slot must fit two digits to be read back: 12 gives "112" and blanks, from which
  // RunProgressSlot takes "12".
  std::string f = "1" + std::to_string(slot);
  f.resize(10, ' ');
  f[9] = column10;
  return f;
}

int LockData(const std::string& entity, int kind) {
  Trace().ModuleTraceName = std::string(kDataLockModuleName) + "/LockData%";
  int st;
  if (kind == kDataLockFedmove) st = LockEntityForMgr(entity, kLockManagerData);
  else if (kind == kLockManagerKind4) st = LockEntityForMgr(entity, kLockManagerKind4);
  else st = LockEntity(entity, kind, SysCtlFld(kFldCurrentState));
  // Data in use is an expected outcome and gets a plain message, while other failures go to
  // ProgramException. Callers must check the status for both.
  if (st == kInUse) ShowMessage("Access denied - data in use " + entity);
  else if (st != 0) ProgramException("Error Locking for Data Entry", st, "LockData%");
  return st;
}

// Kinds must map to the same locks as in LockData. Field 17 is read afresh here, so it must still
// hold the state the lock was taken under.
int UnlockData(const std::string& entity, int kind) {
  Trace().ModuleTraceName = std::string(kDataLockModuleName) + "/UnlockData%";
  int st;
  if (kind == kDataLockFedmove) st = UnlockEntityForMgr(entity, kLockManagerData);
  else if (kind == kLockManagerKind4) st = UnlockEntityForMgr(entity, kLockManagerKind4);
  else st = UnlockEntity(entity, kind, SysCtlFld(kFldCurrentState));
  if (st != 0) ProgramException("Error unlocking parent (Database)", st, "UnlockData%");
  return st;
}

std::string FedmoveSourceName(const std::string& entity) {
  return PrintDir() + entity.substr(0, 3) + SysCtlFld(kFldTaxYear) + "FXS.DIS";
}

int SelectEntities(std::string& sel, const std::string& title, ListControl& lc, bool fedmoveRule) {
  StatusMessage("Reading Entity List");
  lc = EntityListControl(2);
  int count = 0;
  int st = EntList(lc, count);
  for (int i = 1; st == 0 && fedmoveRule && i <= count; ++i) {
    std::string code, mark, desc;
    int index = i;
    st = ListOp(kCLGetEntry, lc.slot, code, mark, desc, index);
    if (st != 0) break;
    if (!basic::FileExists(FedmoveSourceName(RTrimBlanks(code)))) {
      mark = std::string(1, kCodeListUnselectable);
      index = i;
      st = ListOp(kCLUpdate, lc.slot, code, mark, desc, index);
    }
  }
  if (st != 0) return st;
  if (count == 0) return kListEsc;  // nothing to choose from
  std::string start = sel;
  st = SelectFromList(start, lc, title, "", "");
  // The list works on a copy, so sel keeps its old value on any other outcome.
  if (st == 0) sel = start;
  return st;
}

void SetCurrentEntity(const std::string& rec, const std::string& mode) {
  std::string fed = Field(rec, kEntFedId);
  std::string status = Field(rec, kEntStatusText);
  // Drops the third character, so 12-3456789 becomes 123456789 and fits a ten-character field.
  SetSysCtlFld(kFldEntityFedId, fed.substr(0, 2) + fed.substr(3, 7), "");
  SetSysCtlFld(kFldEntityStatusText, status.substr(0, 10), "");
  SetSysCtlFld(kFldEntityStatusTextTail, status.substr(10, 3), "");
  // This comes last because mode W writes the record through, taking along the fields set in
  // memory above.
  SetSysCtlFld(kFldCurrentEntity, RTrimBlanks(Field(rec, kEntCode)), mode);
}

int ProcessEntTable(int slot, const std::string& action, const std::string& program) {
  const std::string proc = program + "(ProcessEntTable%)";
  Trace().ModuleTraceName = proc;
  std::string code, mark, desc;
  int count = 0;
  int st = ListOp(kCLCount, slot, code, mark, desc, count);
  if (st != 0) {
    ProgramException("Error Getting Table Size", st, proc);
    return st;
  }
  for (int index = 1;; ++index) {
    if (index > count) return -1;
    int i = index;
    st = ListOp(kCLGetEntry, slot, code, mark, desc, i);
    if (st != 0) {
      ProgramException("Error Getting Entity From Table", st, proc);
      return st;
    }
    if (mark.empty() || mark[0] != kCodeListMarked) continue;
    std::string entity = RTrimBlanks(code);
    std::string rec(kEntityRecLen, ' ');
    SetField(rec, kEntCode, entity);
    st = GetEntity(rec);
    if (st != 0) {
      ProgramException("Error Reading Entity Record " + entity, st, program);
      return st;
    }
    SetCurrentEntity(rec, "");
    StatusMessage(action + entity + " - " + Field(rec, kEntName));
    return 0;
  }
}

int UnmarkEntity(int slot, const std::string& entity, const std::string& program) {
  const std::string proc = program + "(ProcessEntTable%)";
  std::string code, mark, desc;
  int count = 0;
  int st = ListOp(kCLCount, slot, code, mark, desc, count);
  for (int index = 1; st == 0 && index <= count; ++index) {
    int i = index;
    st = ListOp(kCLGetEntry, slot, code, mark, desc, i);
    if (st != 0 || RTrimBlanks(code) != entity) continue;
    // An entry already unmarked counts as success, as does an entity not in the list, so the call
    // can be repeated.
    if (mark.empty() || mark[0] != kCodeListMarked) return 0;
    mark = " ";
    i = index;
    st = ListOp(kCLUpdate, slot, code, mark, desc, i);
    break;
  }
  if (st != 0) ProgramException("Error Unmarking Processed Entity", st, proc);
  return st;
}

int RestoreUserContext(const std::string& program) {
  std::string saved = SysCtl().record.substr((kFldSavedUserContext - 1) * 10, 10);
  std::string entity = RTrimBlanks(saved.substr(0, 3));
  std::string state = RTrimBlanks(saved.substr(3, 2));
  std::string rec(kEntityRecLen, ' ');
  SetField(rec, kEntCode, entity);
  int st = GetEntity(rec);
  // Nothing has been changed yet, so a failed read leaves the current entity and state as they
  // were.
  if (st != 0) {
    ProgramException("Error Reading Entity Record " + entity, st, program);
    return st;
  }
  // Set in memory first; the W of the next call then writes state and entity together.
  SetSysCtlFld(kFldCurrentState, state, "");
  SetCurrentEntity(rec, "W");
  return 0;
}

bool StepsStillQueued() {
  FlowArray flow;
  int cur = 0, count = 0;
  FlowLoad(flow, cur, count);
  // With step 2 of 5 running the result is true; at 5 of 5, or with no current step, it is false.
  return cur > 0 && count > cur;
}
