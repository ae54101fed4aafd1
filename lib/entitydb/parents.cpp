/*
 * Reads, writes and deletes parent records by the five-byte key of structure and entity. The
 * parent_io functions form the locked read and rewrite cycle that SetParent uses here and other
 * modules share. RemoveFromStructure and AddStructure combine the single-record calls with the
 * subsidiary and entity scans, and pass on the first failing status.
 */
#include "lib/entitydb/parents.h"

#include "lib/entitydb/dbcall.h"
#include "lib/entitydb/entities.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/subsidiaries.h"
#include "lib/system/btrieve.h"

using namespace entitydb_detail;

namespace {

constexpr const char* kModule = "QVDBPARS";

std::string ParKey(const std::string& structure, const std::string& entity) {
  // Both parts are padded, so structure "CA" and entity "12" give "CA12 "; an unpadded key would
  // not match the stored one.
  return Fit(structure, 2) + Fit(entity, 3);
}

int ReadParent(int op, const std::string& key, std::string& rec) {
  // The call gets a copy because the record manager may write the key it found into the key
  // buffer.
  std::string k = key;
  rec.assign(kParentRecLen, ' ');
  return DbCall(op, kSlotParent, rec, kParentRecLen, k, 0);
}

}  // namespace

namespace parent_io {

int ReadLocked(const std::string& structure, const std::string& entity, std::string& rec) {
  // The lock mode is added to the operation code, so read and lock are a single request with no
  // gap between them.
  int lock = InTransaction() ? kNoWaitLock : kWaitLock;
  return ReadParent(kOpGetEqual + lock, ParKey(structure, entity), rec);
}

int Rewrite(std::string& rec) {
  std::string key = rec.substr(0, kParKeyLen);
  // The record manager refuses the write of a record another workstation's deletion removed
  // since the read. A second look after a write that was made would not be part of it: a
  // deletion allowed once the write is committed (the release of the last lock) would turn
  // that write into a failure.
  int st = DbCall(kOpUpdate, kSlotParent, rec, kParentRecLen, key, 0);
  if (st != 0) Release();
  return st;
}

void Release() {
  // The status of the unlock is dropped, so callers go on to report the failure that led here.
  std::string key;
  DbCallNoData(kOpUnlock, kSlotParent, key);
}

}  // namespace parent_io

int GetParent(const std::string& entity, const std::string& structure, std::string& parent) {
  return Guarded(kModule, "GetParent%", [&] {
    std::string rec;
    int st = ReadParent(kOpGetEqual, ParKey(structure, entity), rec);
    if (st == 0) parent = Field(rec, kParParent);
    return st;
  });
}

int SetParent(std::string& entity, std::string& structure, std::string& parent) {
  return Guarded(kModule, "SetParent%", [&] {
    std::string rec;
    int st = parent_io::ReadLocked(structure, entity, rec);
    if (st != 0) return st;
    SetField(rec, kParParent, parent);
    st = parent_io::Rewrite(rec);
    // Taken from the record even when the rewrite failed, which leaves the arguments at field
    // width: entity "12" comes back as "12 ". After a failed read they are left as passed.
    structure = Field(rec, kParStructure);
    entity = Field(rec, kParEntity);
    parent = Field(rec, kParParent);
    return st;
  });
}

int AddParRec(const std::string& entity, const std::string& structure) {
  return Guarded(kModule, "AddParRec%", [&] {
    std::string rec = MakeParentRecord(structure, entity);
    std::string key = rec.substr(0, kParKeyLen);
    return DbCall(kOpInsert, kSlotParent, rec, kParentRecLen, key, 0);
  });
}

int DeleteParRec(std::string& rec) {
  return Guarded(kModule, "DeleteParRec%", [&] {
    // The key must be copied out first, since ReadParent blanks rec before reading. The caller may
    // pass just the five key bytes; the read also makes the record current for the delete.
    std::string key = Fit(rec, kParKeyLen);
    int st = ReadParent(kOpGetEqual, key, rec);
    if (st != 0) return st;
    return DbCall(kOpDelete, kSlotParent, rec, kParentRecLen, key, 0);
  });
}

int RemoveFromStructure(const std::string& entity, const std::string& structure) {
  return Guarded(kModule, "RemoveFromStructure%", [&] {
    std::string parent;
    int st = GetParent(entity, structure, parent);
    if (st == 0 && parent != kNoParent) st = RemoveSub(parent, structure, entity);
    // Asks for the first subsidiary each time, as the previous one has been removed. This relies
    // on RemoveSub taking the record away; otherwise the same one would be found again without
    // end.
    while (st == 0) {
      std::string sub;
      st = GetFirstSub(entity, structure, sub);
      if (st == 0) st = RemoveSub(entity, structure, sub);
    }
    // Running out of subsidiaries is the expected way out of the loop. The parent record is
    // deleted last, after the links that refer to it.
    if (BtvEndOfScan(st)) st = 0;
    if (st != 0) return st;
    std::string rec = ParKey(structure, entity);
    return DeleteParRec(rec);
  });
}

int AddStructure(const std::string& structure) {
  return Guarded(kModule, "AddStructure%", [&] {
    std::string ent(kEntityRecLen, ' ');
    int st = GetFirstEntity(ent);
    // A failed insert ends the loop, and the records inserted before it stay.
    while (st == 0) {
      st = AddParRec(Field(ent, kEntCode), structure);
      if (st == 0) st = GetNextEntity(ent);
    }
    return st == kBtvEndOfFile ? 0 : st;
  });
}

int GetFirstInStructure(std::string& entity, const std::string& structure, std::string& parent) {
  return Guarded(kModule, "GetFirstInStructure%", [&] {
    std::string rec;
    // The three blanks serve as the lowest entity code here: the key "CA   " sorts before "CA001",
    // so the search lands on the structure's first record.
    int st = ReadParent(kOpGetGreaterOrEqual, ParKey(structure, kNoParent), rec);
    if (st == 0) {
      entity = Field(rec, kParEntity);
      parent = Field(rec, kParParent);
    }
    return st;
  });
}

int GetNextInStructure(std::string& entity, const std::string& structure, std::string& parent) {
  return Guarded(kModule, "GetNextInStructure%", [&] {
    std::string rec;
    int st = ReadParent(kOpGetNext, ParKey(structure, entity), rec);
    // At the end of the file both outputs keep their values, so entity still names the last record
    // delivered.
    if (st == 0) {
      entity = Field(rec, kParEntity);
      parent = Field(rec, kParParent);
    }
    return st;
  });
}
