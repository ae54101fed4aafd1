/*
 * Keeps the batch table through the Btrieve record manager. The single-record routines go through
 * Call, which passes a 93-byte buffer and takes the key from the record's own first 8 bytes, so a
 * caller fills the key fields before a keyed read. Open, close, unlock and transaction calls go to
 * BtrieveFar directly. The maintenance routines run Scan, which opens and closes the table itself,
 * while the group routines work on the caller's open slot. A group is taken or released by reading
 * its header with a lock and rewriting the holder field.
 */
#include "lib/calc/batchtable.h"

#include <cstdlib>

#include "lib/system/btrieve.h"
#include "lib/system/filecopy.h"
#include "lib/system/text.h"

namespace {

constexpr const char* kModule = "QVDBBTCH";
constexpr int kCopyBufferSize = 4096;

std::string Fit(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

void Normalise(std::string& rec) {
  if (rec.size() < static_cast<size_t>(kBatchRecordLen)) rec.resize(kBatchRecordLen, ' ');
}

// One record call with rec as the 93-byte data buffer and its first 8 bytes as key.
int Call(int op, int& slot, std::string& rec) {
  Normalise(rec);
  std::string data = rec.substr(0, kBatchRecordLen);
  int len = kBatchRecordLen;
  std::string key = rec.substr(0, kBatchKeyLen);
  int st = BtrieveFar(op, slot, data.data(), len, key, 0);
  // The buffer goes back into rec after success or a too-short status; after other failures rec
  // keeps what the caller passed.
  if (st == 0 || st == kBtvBufferTooShort) rec.replace(0, kBatchRecordLen, data);
  return st;
}

bool SameGroup(const std::string& rec, const std::string& prefix) {
  return rec.compare(0, prefix.size(), prefix) == 0;
}

// A scan over the whole table that acts on every record; the table is closed in every case.
template <typename Act>
int Scan(Act act) {
  int slot = 0;
  int st = OpenBatchFile(slot);
  if (st != 0) return st;
  std::string rec(kBatchRecordLen, ' ');
  int err = 0;
  st = GetFirstBatch(slot, rec);
  while (st == 0) {
    // The status of act decides whether the scan goes on: a non-zero result ends the loop without
    // another read. The two end-of-data statuses count as a normal end, and an earlier failure is
    // returned in preference to the close status.
    st = act(slot, rec);
    if (st == 0) st = GetNextBatch(slot, rec);
  }
  if (st != 0 && st != kBtvEndOfFile && st != kBtvKeyNotFound) err = st;
  int closed = CloseBatchFile(slot);
  return err != 0 ? err : closed;
}

}  // namespace

std::string BatchRecord(const std::string& code, const std::string& manager,
                        const std::string& sequence, const std::string& entity,
                        const std::string& state, const std::string& text) {
  return Fit(code, kBatchCodeLen) + Fit(manager, kBatchMgrLen) + Fit(sequence, kBatchSeqLen) +
         Fit(entity, kBatchEntityLen) + Fit(state, kBatchStateLen) + Fit(text, kBatchTextLen);
}

// Short parts are padded before joining, so the sequence stays in columns 6-8: code "AB" and
// manager "1" give "AB 1 000".
std::string BatchHeaderKey(const std::string& code, const std::string& manager) {
  return Fit(code, kBatchCodeLen) + Fit(manager, kBatchMgrLen) + kBatchHeaderSeq;
}

std::string BatchTablePath() { return EnvText("GID") + kBatchTableName; }
std::string BatchTemplatePath() { return EnvText("QVP") + kBatchTableName; }

int OpenBatchFile(int& slot) {
  slot = 0;
  int len = 0;
  std::string key = BatchTablePath();
  return BtrieveFar(kOpOpen, slot, nullptr, len, key, kOpenVerify);
}

int CloseBatchFile(int& slot) {
  int len = 0;
  std::string key;
  return BtrieveFar(kOpClose, slot, nullptr, len, key, 0);
}

int GetEqualBatch(int& slot, std::string& rec) { return Call(kOpGetEqual, slot, rec); }
int GetFirstBatch(int& slot, std::string& rec) { return Call(kOpGetFirst, slot, rec); }
int GetLastBatch(int& slot, std::string& rec) { return Call(kOpGetLast, slot, rec); }
int GetNextBatch(int& slot, std::string& rec) { return Call(kOpGetNext, slot, rec); }
int GetPrevBatch(int& slot, std::string& rec) { return Call(kOpGetPrevious, slot, rec); }

int InsertBatch(int& slot, const std::string& rec) {
  std::string r = rec;
  return Call(kOpInsert, slot, r);
}

int UpdateBatch(int& slot, const std::string& rec) {
  // The read positions the table on the record with rec's key, which the update then acts on. It
  // goes into a copy, so that the new contents in rec are what gets written.
  std::string current = rec;
  int st = Call(kOpGetEqual, slot, current);
  if (st != 0) return st;
  std::string r = rec;
  return Call(kOpUpdate, slot, r);
}

int DeleteBatch(int& slot, const std::string& rec) {
  std::string current = rec;
  int st = Call(kOpGetEqual, slot, current);
  if (st != 0) return st;
  return Call(kOpDelete, slot, current);
}

int DeleteEntityBatches(const std::string& entity) {
  std::string code = Fit(entity, kBatchEntityLen);
  return Scan([&](int& slot, std::string& rec) {
    // A header's entity field holds a station id, not an entity, so headers are skipped; a station
    // id equal to the entity code would otherwise delete the group's header.
    bool request = rec.compare(kBatchSeqPos, kBatchSeqLen, kBatchHeaderSeq) != 0;
    if (request && rec.compare(kBatchEntityPos, kBatchEntityLen, code) == 0) {
      return Call(kOpDelete, slot, rec);
    }
    return 0;
  });
}

int ClearBatchLocks() {
  return Scan([](int& slot, std::string& rec) {
    if (rec.compare(kBatchSeqPos, kBatchSeqLen, kBatchHeaderSeq) != 0) return 0;
    // Only the holder is blanked; the header's state field stays, unlike in ReleaseBatchGroup.
    rec.replace(kBatchEntityPos, kBatchEntityLen, std::string(kBatchEntityLen, ' '));
    return Call(kOpUpdate, slot, rec);
  });
}

int OpenBatchTable(int& slot) {
  int st = OpenBatchFile(slot);
  // Only a missing file leads to the copy; success and other failures go straight back, so a table
  // that opens is not overwritten by the template.
  if (st != kBtvFileNotFound) return st;
  std::string buffer(kCopyBufferSize, '\0');
  int stage = 0;
  CopyFile(BatchTemplatePath(), BatchTablePath(), buffer, stage);
  return OpenBatchFile(slot);
}

int DeleteBatchGroup(int& slot, const std::string& code, const std::string& manager) {
  std::string prefix = Fit(code, kBatchCodeLen) + Fit(manager, kBatchMgrLen);
  int scratch = 0, len = 0;
  std::string none;
  int st = BtrieveFar(kOpBeginTrans, scratch, nullptr, len, none, 0);
  if (st != 0) return st;
  // Zero bytes sort below the digits of "000", so the greater-or-equal read lands on the group's
  // first record, header included.
  std::string rec = prefix + std::string(kBatchSeqLen, '\0');
  st = Call(kOpGetGreaterOrEqual, slot, rec);
  while (st == 0 && SameGroup(rec, prefix)) {
    st = Call(kOpDelete, slot, rec);
    if (st == 0) st = Call(kOpGetNext, slot, rec);
  }
  // Running out of records or reaching the next group both mean the group is gone, and a group
  // without records ends here with 0 too. Any other status aborts the transaction, which brings
  // back the records already deleted.
  if (st == kBtvEndOfFile || st == kBtvKeyNotFound || (st == 0 && !SameGroup(rec, prefix))) {
    st = 0;
  }
  scratch = 0;
  if (st != 0) {
    BtrieveFar(kOpAbortTrans, scratch, nullptr, len, none, 0);
    return st;
  }
  return BtrieveFar(kOpEndTrans, scratch, nullptr, len, none, 0);
}

int TakeBatchGroup(int& slot, const std::string& code, const std::string& manager,
                   const std::string& station, std::string& holder) {
  std::string me = Fit(station, kBatchEntityLen);
  std::string rec = BatchHeaderKey(code, manager);
  // The header stays locked from this read until the update, so a second station reads it
  // only after the first has written its id.
  int st = Call(kOpGetEqual + kWaitLock, slot, rec);
  if (st != 0) return st;
  holder = rec.substr(kBatchEntityPos, kBatchEntityLen);
  // A station that already holds the group passes this test and writes its id again, so taking a
  // group twice succeeds.
  if (holder != std::string(kBatchEntityLen, ' ') && holder != me) {
    int len = 0;
    std::string key;
    BtrieveFar(kOpUnlock, slot, nullptr, len, key, 0);
    return -1;
  }
  rec.replace(kBatchEntityPos, kBatchEntityLen, me);
  st = Call(kOpUpdate, slot, rec);
  if (st == 0) {
    holder = me;
  } else {
    // A refused update keeps the lock of the read: give it back so others are not held up.
    int len = 0;
    std::string key;
    BtrieveFar(kOpUnlock, slot, nullptr, len, key, 0);
  }
  return st;
}

int ReleaseBatchGroup(int& slot, const std::string& code, const std::string& manager) {
  std::string rec = BatchHeaderKey(code, manager);
  int st = Call(kOpGetEqual + kWaitLock, slot, rec);
  if (st != 0) return st;
  rec.replace(kBatchEntityPos, kBatchEntityLen, std::string(kBatchEntityLen, ' '));
  rec.replace(kBatchStatePos, kBatchStateLen, std::string(kBatchStateLen, ' '));
  return Call(kOpUpdate, slot, rec);
}

std::string GroupInUseMessage(const std::string& holder) {
  return "Multi-Calc is in Use By " + holder;
}

// The module's name, for trace lines of callers that report its failures.
const char* BatchTableModule() { return kModule; }
