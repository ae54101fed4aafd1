/*
 * Keeps the parent-child links of entities as records in slot kSlotSub, keyed by their first five
 * characters, structure before parent, with the subsidiary after them. The reads share the
 * position of that one slot: a first or equal read sets it and next reads go on from it, so
 * another read on the slot in between moves the walk. AddSub, LinkSub and RemoveSub also bring the
 * parent field of the subsidiary's own record into line.
 */
#include "lib/entitydb/subsidiaries.h"

#include "lib/entitydb/dbcall.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/parents.h"

using namespace entitydb_detail;

namespace {

constexpr const char* kModule = "QVDBSUBS";

// Same order as the start of a record, so the result can be compared with a record's first five
// characters: structure "FD" and parent "A01" give "FDA01".
std::string SubKey(const std::string& structure, const std::string& parent) {
  return Fit(structure, 2) + Fit(parent, 3);
}

int ReadSub(int op, const std::string& key, std::string& rec) {
  // DbCall gets a copy, so the caller's key stays as asked for; FindSub and GetNextSub compare the
  // record read with it afterwards.
  std::string k = key;
  rec.assign(kSubRecLen, ' ');
  return DbCall(op, kSlotSub, rec, kSubRecLen, k, 0);
}

// Positions slot 4 on the record equal to target (structure, parent, sub) among the parent's
// subsidiaries. 0 when found; 19004 when the parent's list ends first; else the read status.
int FindSub(const std::string& target) {
  std::string key = target.substr(0, 5);
  std::string rec;
  // The key does not hold the subsidiary, so get equal lands on the first of several records with
  // the same key and the rest are walked one by one.
  int st = ReadSub(kOpGetEqual, key, rec);
  while (st == 0 && rec.compare(0, 5, key) == 0 && rec != target) st = ReadSub(kOpGetNext, key, rec);
  if (st != 0) return st;
  // Status 0 ends the loop either on the match or on the first record of another key; this
  // comparison tells the two apart.
  return rec == target ? 0 : kBtvKeyNotFound;
}

void SplitSub(const std::string& rec, std::string& parent, std::string& structure,
              std::string& sub) {
  structure = Field(rec, kSubStructure);
  parent = Field(rec, kSubParent);
  sub = Field(rec, kSubEntity);
}

}  // namespace

int GetFirstSub(const std::string& parent, const std::string& structure, std::string& sub) {
  return Guarded(kModule, "GetFirstSub%", [&] {
    std::string rec;
    int st = ReadSub(kOpGetEqual, SubKey(structure, parent), rec);
    // On a failed read sub keeps its old value.
    if (st == 0) sub = Field(rec, kSubEntity);
    return st;
  });
}

int GetNextSub(const std::string& parent, const std::string& structure, std::string& sub) {
  return Guarded(kModule, "GetNextSub%", [&] {
    std::string key = SubKey(structure, parent);
    std::string rec;
    int st = ReadSub(kOpGetNext, key, rec);
    if (st != 0) return st;
    // Get next follows key order across parents: after the last record of "FDA01" it may return
    // one of "FDA02". The slot has then already moved on to that record.
    if (rec.compare(0, 5, key) != 0) return kBtvKeyNotFound;
    sub = Field(rec, kSubEntity);
    return 0;
  });
}

// The sub's parent record is taken under a record lock before the transaction starts, so that
// the transaction never waits for a record while it holds files another workstation needs.
int AddSub(const std::string& parent, const std::string& structure, const std::string& sub) {
  return Guarded(kModule, "AddSub%", [&] {
    std::string par;
    int st = parent_io::ReadLocked(structure, sub, par);
    if (st != 0) return st;
    st = BeginTrans();
    if (st != 0) {
      // The lock was taken before the transaction, so this early return has to give it up itself.
      parent_io::Release();
      return st;
    }
    std::string rec = MakeSubRecord(structure, parent, sub);
    std::string key = rec.substr(0, 5);
    st = DbCall(kOpInsert, kSlotSub, rec, kSubRecLen, key, 0);
    // The parent record is rewritten only after a successful insert; otherwise its lock is
    // released without a write.
    if (st == 0) {
      SetField(par, kParParent, parent);
      st = parent_io::Rewrite(par);
    } else {
      parent_io::Release();
    }
    // A failure of either write takes both back, so no link record stays without its parent field.
    // The caller gets the status of the failed write, not that of the abort.
    if (st != 0) {
      AbortTrans();
      return st;
    }
    return EndTrans();
  });
}

// Begin, abort and end are the caller's: when Rewrite fails, the record inserted before it stays
// until the caller aborts.
int LinkSub(const std::string& parent, const std::string& structure, const std::string& sub) {
  return Guarded(kModule, "LinkSub%", [&] {
    std::string par;
    int st = parent_io::ReadLocked(structure, sub, par);
    if (st != 0) return st;
    std::string rec = MakeSubRecord(structure, parent, sub);
    std::string key = rec.substr(0, 5);
    st = DbCall(kOpInsert, kSlotSub, rec, kSubRecLen, key, 0);
    if (st != 0) {
      parent_io::Release();
      return st;
    }
    SetField(par, kParParent, parent);
    return parent_io::Rewrite(par);
  });
}

int RemoveSub(const std::string& parent, const std::string& structure, const std::string& sub) {
  return Guarded(kModule, "RemoveSub%", [&] {
    std::string target = MakeSubRecord(structure, parent, sub);
    // Several records can share the key, so the slot must stand on the exact link before the
    // delete, which takes the current record.
    int st = FindSub(target);
    if (st != 0) return st;
    std::string key = target.substr(0, 5);
    st = DbCall(kOpDelete, kSlotSub, target, kSubRecLen, key, 0);
    // An end-of-scan status from the delete does not stop the work, and the parent field is still
    // cleared; any other failure leaves that field alone.
    if (st != 0 && !BtvEndOfScan(st)) return st;
    std::string e = Fit(sub, 3), s = Fit(structure, 2), none = kNoParent;
    return SetParent(e, s, none);
  });
}

int GetSubPosition(const std::string& parent, const std::string& structure,
                   const std::string& sub, std::string& buf) {
  return Guarded(kModule, "GetSubPosition%", [&] {
    // The three arguments only fill buf and the key. The position is that of the slot's current
    // record, so ask for it before another read moves the slot.
    buf = MakeSubRecord(structure, parent, sub);
    std::string key = SubKey(structure, parent);
    return DbCall(kOpGetPosition, kSlotSub, buf, kSubRecLen, key, 0);
  });
}

int GetSubDirect(std::string& parent, std::string& structure, std::string& sub,
                 std::string& buf) {
  return Guarded(kModule, "GetSubDirect%", [&] {
    std::string key(5, ' ');
    // buf is input and output: the record replaces the position in its first 4 bytes, so a caller
    // that needs the same position again keeps a copy.
    int st = DbCall(kOpGetDirect, kSlotSub, buf, kSubRecLen, key, 0);
    if (st == 0) SplitSub(buf, parent, structure, sub);
    return st;
  });
}

int SubExists(const std::string& parent, const std::string& structure, const std::string& sub) {
  return Guarded(kModule, "SubExists%",
                 [&] { return FindSub(MakeSubRecord(structure, parent, sub)); });
}

int GetFirstSubRec(std::string& parent, std::string& structure, std::string& sub) {
  return Guarded(kModule, "GetFirstSubRec%", [&] {
    std::string rec;
    int st = ReadSub(kOpGetFirst, std::string(5, ' '), rec);
    if (st == 0) SplitSub(rec, parent, structure, sub);
    return st;
  });
}

int GetNextSubRec(std::string& parent, std::string& structure, std::string& sub) {
  return Guarded(kModule, "GetNextSubRec%", [&] {
    std::string rec;
    // No check of the key follows, so this walk passes from one parent or structure to the next
    // until the read itself fails.
    int st = ReadSub(kOpGetNext, SubKey(structure, parent), rec);
    if (st == 0) SplitSub(rec, parent, structure, sub);
    return st;
  });
}

int FindFirstSubOfStructure(std::string& parent, const std::string& structure, std::string& sub) {
  return Guarded(kModule, "FindFirstSubOfStructure%", [&] {
    std::string want = Fit(structure, 2);
    std::string rec;
    // The scan reads on from the file's first record until the structure matches. Each next read
    // takes its key from the record just read; substr copies it before ReadSub blanks rec.
    int st = ReadSub(kOpGetFirst, std::string(5, ' '), rec);
    while (st == 0 && Field(rec, kSubStructure) != want) st = ReadSub(kOpGetNext, rec.substr(0, 5), rec);
    if (st == 0) {
      parent = Field(rec, kSubParent);
      sub = Field(rec, kSubEntity);
    }
    return st;
  });
}

int FindNextSubOfStructure(std::string& parent, const std::string& structure, std::string& sub) {
  return Guarded(kModule, "FindNextSubOfStructure%", [&] {
    std::string rec;
    int st = ReadSub(kOpGetNext, SubKey(structure, parent), rec);
    if (st != 0) return st;
    // Structure leads the key, so its records lie together and the first one of another structure
    // ends the walk, with parent and sub unchanged.
    if (Field(rec, kSubStructure) != Fit(structure, 2)) return kBtvKeyNotFound;
    parent = Field(rec, kSubParent);
    sub = Field(rec, kSubEntity);
    return 0;
  });
}

// Removes the link record alone; unlike RemoveSub it leaves the subsidiary's parent field as it
// is.
int DeleteSubRec(const std::string& rec) {
  return Guarded(kModule, "DeleteSubRec%", [&] {
    std::string target = SizedRecord(rec, kSubRecLen);
    int st = FindSub(target);
    if (BtvEndOfScan(st)) return 0;
    if (st != 0) return st;
    std::string key = target.substr(0, 5);
    return DbCall(kOpDelete, kSlotSub, target, kSubRecLen, key, 0);
  });
}
