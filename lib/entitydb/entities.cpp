#include "lib/entitydb/entities.h"

#include "lib/entitydb/dbcall.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/locks.h"
#include "lib/entitydb/parents.h"
#include "lib/entitydb/states.h"
#include "lib/system/btrieve.h"

using namespace entitydb_detail;

namespace {

constexpr const char* kModule = "QVDBENTS";

int ReadEntity(int op, std::string& rec) {
  rec = SizedRecord(rec, kEntityRecLen);
  std::string key = Field(rec, kEntCode);
  return DbCall(op, kSlotEntity, rec, kEntityRecLen, key, 0);
}

// Inside the deletion's transaction the entity's parent record of each structure is tested
// again, read with a no-wait lock: a record another workstation holds, or a lock counted since
// the test before the transaction, refuses the deletion. The record is written back unchanged,
// so that the transaction holds the parent file from then on and no other workstation can
// commit a lock on the entity before the deletion is committed.
int RecheckNotInUse(const std::string& entity, const std::string& structure) {
  std::string key = Fit(structure, 2) + Fit(entity, 3);
  std::string rec(kParentRecLen, ' ');
  int st = DbCall(kOpGetEqual + kNoWaitLock, kSlotParent, rec, kParentRecLen, key, 0);
  if (st == kBtvKeyNotFound) return 0;  // no record in this structure: nothing to test
  if (st != 0) return st;
  if (LockConflict(rec, 0, structure)) {
    parent_io::Release();
    return kBtvRecordLocked;
  }
  return parent_io::Rewrite(rec);
}

}  // namespace

int GetEntity(std::string& rec) {
  return Guarded(kModule, "GetEntity%", [&] { return ReadEntity(kOpGetEqual, rec); });
}

int GetFirstEntity(std::string& rec) {
  return Guarded(kModule, "GetFirstEntity%", [&] { return ReadEntity(kOpGetFirst, rec); });
}

int GetLastEntity(std::string& rec) {
  return Guarded(kModule, "GetLastEntity%", [&] { return ReadEntity(kOpGetLast, rec); });
}

int GetNextEntity(std::string& rec) {
  return Guarded(kModule, "GetNextEntity%", [&] { return ReadEntity(kOpGetNext, rec); });
}

int GetPrevEntity(std::string& rec) {
  return Guarded(kModule, "GetPrevEntity%", [&] { return ReadEntity(kOpGetPrevious, rec); });
}

int AddEntity(const std::string& rec) {
  return Guarded(kModule, "AddEntity%", [&] {
    int st = BeginTrans();
    if (st != 0) return st;
    std::string data = SizedRecord(rec, kEntityRecLen);
    std::string code = Field(data, kEntCode);
    std::string key = code;
    st = DbCall(kOpInsert, kSlotEntity, data, kEntityRecLen, key, 0);
    if (st == 0) {
      std::string state(kStateRecLen, ' ');
      st = GetFirstState(state, kSlotState);
      while (st == 0) {
        st = AddParRec(code, Field(state, kStCode));
        if (st == 0) st = GetNextState(state, kSlotState);
      }
    }
    if (st == kBtvEndOfFile) return EndTrans();
    AbortTrans();
    return st;
  });
}

int UpdateEntity(const std::string& rec) {
  return Guarded(kModule, "UpdateEntity%", [&] {
    std::string data = SizedRecord(rec, kEntityRecLen);
    std::string work = data;
    int st = ReadEntity(kOpGetEqual, work);
    if (st != 0) return st;
    std::string key = Field(data, kEntCode);
    return DbCall(kOpUpdate, kSlotEntity, data, kEntityRecLen, key, 0);
  });
}

int DeleteEntity(std::string& rec) {
  return Guarded(kModule, "DeleteEntity%", [&] {
    rec = SizedRecord(rec, kEntityRecLen);
    std::string code = Field(rec, kEntCode);
    int st = LockInAllStates(code, 0);
    if (st == 0) st = LockEntity(code, 0, kFederalStructure);
    if (st != 0) return st;
    st = BeginTrans();
    if (st != 0) return st;
    st = ReadEntity(kOpGetEqual, rec);
    if (st == 0) {
      std::string key = code;
      st = DbCall(kOpDelete, kSlotEntity, rec, kEntityRecLen, key, 0);
    }
    if (st == 0) {
      std::string state(kStateRecLen, ' ');
      st = GetFirstState(state, kSlotState);
      while (st == 0) {
        std::string structure = Field(state, kStCode);
        st = RecheckNotInUse(code, structure);
        if (st == 0) st = RemoveFromStructure(code, structure);
        if (st == 0 || BtvEndOfScan(st)) st = GetNextState(state, kSlotState);
      }
      if (st == kBtvEndOfFile) st = 0;
    }
    if (st != 0) {
      AbortTrans();
      return st;
    }
    return EndTrans();
  });
}
