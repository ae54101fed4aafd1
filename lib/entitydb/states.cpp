/*
 * Reads, inserts and deletes state records by building a fixed-length record and its code key and
 * handing both to DbCall, inside Guarded under the module and procedure name. The caller's slot
 * picks the list, except for deletion, which works on kSlotState alone.
 */
#include "lib/entitydb/states.h"

#include "lib/entitydb/dbcall.h"

using namespace entitydb_detail;

namespace {

constexpr const char* kModule = "QVDBSTAT";

int ReadState(int op, std::string& rec, int slot) {
  rec = SizedRecord(rec, kStateRecLen);
  std::string key = Field(rec, kStCode);
  return DbCall(op, slot, rec, kStateRecLen, key, 0);
}

}  // namespace

int GetState(std::string& rec, int slot) {
  return Guarded(kModule, "GetState%", [&] { return ReadState(kOpGetEqual, rec, slot); });
}

int GetFirstState(std::string& rec, int slot) {
  return Guarded(kModule, "GetFirstState%", [&] { return ReadState(kOpGetFirst, rec, slot); });
}

int GetNextState(std::string& rec, int slot) {
  return Guarded(kModule, "GetNextState%", [&] { return ReadState(kOpGetNext, rec, slot); });
}

int AddState(const std::string& code, const std::string& name, const std::string& flag,
             int slot) {
  return Guarded(kModule, "AddState%", [&] {
    std::string rec = MakeStateRecord(code, name, flag);
    std::string key = Field(rec, kStCode);
    return DbCall(kOpInsert, slot, rec, kStateRecLen, key, 0);
  });
}

int DeleteState(std::string& rec) {
  return Guarded(kModule, "DeleteState%", [&] {
    // The read makes the record the slot's current one, which is what the delete removes; a failed
    // read returns its status and deletes nothing.
    int st = ReadState(kOpGetEqual, rec, kSlotState);
    if (st != 0) return st;
    std::string key = Field(rec, kStCode);
    return DbCall(kOpDelete, kSlotState, rec, kStateRecLen, key, 0);
  });
}
