#include "platform/recmgr/recmgr.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/dos/path.h"
#include "platform/recmgr/keyspec.h"
#include "platform/recmgr/reclock.h"
#include "platform/recmgr/store.h"

namespace recmgr {

namespace {

constexpr char kTag[8] = {'K', 'E', 'L', 'B', 'R', 'Y', 'R', 'M'};
// Records read ahead by a get next or previous: first, at most (doubling along a run of such
// calls), and the bytes at which a read stops early.
constexpr int kReadAheadFirst = 2;
constexpr int kReadAheadMax = 256;
constexpr size_t kReadAheadBytes = 256 * 1024;

// A record found by a read: its position, its bytes and its place among the duplicates of the
// key read by.
struct Row {
  int64_t pos = 0;
  std::string record;
  int64_t seq = 0;
};

// Records read ahead along a key path, handed out by the following get next (or get
// previous) calls while the file has not changed. Every commit to the file, by any process,
// changes the change counter in its header; the rows were read under one read lock with the
// counter the same before and after, so while a read of the counter without a lock still shows
// it, they are what a read through SQLite would give at that moment.
struct ReadAhead {
  int op = 0;               // kOpGetNext or kOpGetPrevious; 0 = nothing read ahead
  int keyNum = 0;
  uint32_t counter = 0;
  std::vector<Row> rows;    // the records after the handle's place, in the order of op
  size_t next = 0;          // the one the next call hands out
  bool toEnd = false;       // rows reach the end of the key path
  int run = 0;              // rows asked for by the last read
};

// One open of a file: what the caller's position block stands for.
struct Handle {
  uint32_t id = 0;
  FilePtr file;
  bool readOnly = false;
  bool positioned = false;   // a key path and place in it (keyNum, keyBlob, keySeq, pos)
  bool onRecord = false;     // pos names a record that is still there (not after a delete)
  int keyNum = 0;
  std::string keyBlob;
  int64_t keySeq = 0;        // place among the duplicates of keyBlob
  int64_t pos = 0;
  int lockFd = -1;
  int64_t lockedPos = 0;     // the record this handle holds locked (0 = none)
  ReadAhead ahead;           // valid only while nothing else has moved the handle
};

struct RecMgrState {
  std::unordered_map<uint32_t, Handle> handles;
  uint32_t nextId = 1;
  bool stopped = false;
  pid_t owner = 0;  // the process the handles belong to
  unsigned forks = 0;  // the fork count when owner was last checked
};

// Forks of this process's line, counted in every child, so that a call need not ask the
// system for its process number to find out whether it runs in a child.
std::atomic<unsigned> gForks{1};
const bool gForkWatch = [] {
  pthread_atfork(nullptr, nullptr, [] { gForks.fetch_add(1, std::memory_order_relaxed); });
  return true;
}();

RecMgrState& R() {
  static RecMgrState state;
  return state;
}

Handle* FindHandle(const char* posBlock) {
  if (!posBlock || std::memcmp(posBlock, kTag, sizeof kTag) != 0) return nullptr;
  uint32_t id;
  std::memcpy(&id, posBlock + sizeof kTag, sizeof id);
  auto it = R().handles.find(id);
  return it == R().handles.end() ? nullptr : &it->second;
}

// The file name in a key buffer: up to the first zero byte or blank.
std::string FileNameOf(const std::string& key) {
  std::string name = key.substr(0, key.find('\0'));
  size_t b = name.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  name = name.substr(b);
  return name.substr(0, name.find(' '));
}

void PutKey(std::string& key, const std::string& raw) {
  if (key.size() < raw.size()) key.resize(raw.size(), ' ');
  key.replace(0, raw.size(), raw);
}

std::string ColumnBlob(sqlite3_stmt* st, int col) {
  const void* p = sqlite3_column_blob(st, col);
  return p ? std::string(static_cast<const char*>(p), sqlite3_column_bytes(st, col)) : std::string();
}

void BindBlob(sqlite3_stmt* st, int i, const std::string& s) {
  sqlite3_bind_blob(st, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
}

// Runs a prepared read of pos, data and sequence. Returns 0, notFound or a status.
int ReadRow(sqlite3_stmt* st, int notFound, Row& row) {
  int rc = sqlite3_step(st);
  int status = 0;
  if (rc == SQLITE_ROW) {
    row.pos = sqlite3_column_int64(st, 0);
    row.record = ColumnBlob(st, 1);
    row.seq = sqlite3_column_int64(st, 2);
  } else {
    status = rc == SQLITE_DONE ? notFound : StatusOf(rc);
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return status;
}

// Another handle of this process holds the record: waiting for it would never end.
bool HeldByOtherLocalHandle(const Handle& h, int64_t pos) {
  for (auto& [id, o] : R().handles) {
    if (o.id != h.id && o.file == h.file && o.lockedPos == pos) return true;
  }
  return false;
}

int EnsureLockFd(Handle& h) {
  if (h.lockFd >= 0) return 0;
  h.lockFd = OpenLockDescriptor(h.file->host);
  return h.lockFd >= 0 ? 0 : kStatAccessDenied;
}

void ReleaseLock(Handle& h) {
  if (h.lockedPos && h.lockFd >= 0) UnlockRecordByte(h.lockFd, h.lockedPos);
  h.lockedPos = 0;
}

int TakeLock(Handle& h, int64_t pos, bool wait) {
  if (h.lockedPos == pos) return 0;
  ReleaseLock(h);  // a single-record lock moves with the next locked read
  if (HeldByOtherLocalHandle(h, pos)) return kStatRecordLocked;
  int st = EnsureLockFd(h);
  if (st) return st;
  st = LockRecordByte(h.lockFd, pos, wait);
  if (st == 0) h.lockedPos = pos;
  return st;
}

// Before a change of the handle's current record: refused with 84 while another holds it.
// The handle holds the record's byte during the change; taken says whether it was taken for
// the change alone (and goes again when the change is refused).
int GuardChange(Handle& h, bool& taken) {
  taken = false;
  if (h.lockedPos == h.pos) return 0;
  if (HeldByOtherLocalHandle(h, h.pos)) return kStatRecordLocked;
  int st = TakeLock(h, h.pos, false);
  taken = st == 0;
  return st;
}

bool ValidKey(const Handle& h, int keyNum) {
  return keyNum >= 0 && keyNum < static_cast<int>(h.file->def.keys.size());
}

// Reads the record at a position: its data and its sequence under every key.
int ReadAt(FileEntry& f, int64_t at, int notFound, std::string& record, std::vector<int64_t>& seqs) {
  sqlite3_stmt* st = Stmt(f, kSqlByPos);
  if (!st) return kStatIoError;
  sqlite3_bind_int64(st, 1, at);
  int rc = sqlite3_step(st);
  int status = 0;
  if (rc == SQLITE_ROW) {
    record = ColumnBlob(st, 0);
    seqs.clear();
    for (int k = 2; k < sqlite3_column_count(st); ++k) seqs.push_back(sqlite3_column_int64(st, k));
  } else {
    status = rc == SQLITE_DONE ? notFound : StatusOf(rc);
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return status;
}

// Finds the record a get names, without changing the handle.
int Locate(Handle& h, int base, int keyNum, const std::string& key, const void* data, int dataLen, Row& row) {
  FileEntry& f = *h.file;
  if (base == kOpGetDirect) {
    if (dataLen < 4 || !data) return kStatBufferLength;
    uint32_t at;
    std::memcpy(&at, data, 4);
    std::vector<int64_t> seqs;
    int st = ReadAt(f, at, kStatInvalidAddress, row.record, seqs);
    if (st) return st;
    row.pos = at;
    row.seq = ValidKey(h, keyNum) ? seqs[keyNum] : 0;
    return 0;
  }
  int kind;
  switch (base) {
    case kOpGetEqual: kind = kSqlEqual; break;
    case kOpGetNext: kind = kSqlNext; break;
    case kOpGetPrevious: kind = kSqlPrevious; break;
    case kOpGetGreater: kind = kSqlGreater; break;
    case kOpGetGreaterOrEqual: kind = kSqlGreaterOrEqual; break;
    case kOpGetLess: kind = kSqlLess; break;
    case kOpGetLessOrEqual: kind = kSqlEqual; break;
    case kOpGetFirst: kind = kSqlFirst; break;
    default: kind = kSqlLast; break;
  }
  if (base == kOpGetNext || base == kOpGetPrevious) {
    if (!h.positioned) return kStatInvalidPositioning;
    if (h.keyNum != keyNum) return kStatDifferentKeyNumber;
  }
  sqlite3_stmt* st = Stmt(f, KeyStmtIndex(keyNum, kind));
  if (!st) return kStatIoError;
  std::string blob;
  if (base == kOpGetNext || base == kOpGetPrevious) {
    BindBlob(st, 1, h.keyBlob);
    sqlite3_bind_int64(st, 2, h.keySeq);
    sqlite3_bind_int64(st, 3, h.pos);
  } else if (kind != kSqlFirst && kind != kSqlLast) {
    blob = KeyFromBuffer(f.def, keyNum, key);
    BindBlob(st, 1, blob);
  }
  int notFound = base == kOpGetEqual ? kStatKeyNotFound : kStatEndOfFile;
  if (base == kOpGetLessOrEqual) notFound = -1;
  int status = ReadRow(st, notFound, row);
  if (status == -1) {
    st = Stmt(f, KeyStmtIndex(keyNum, kSqlLess));
    if (!st) return kStatIoError;
    BindBlob(st, 1, blob);
    status = ReadRow(st, kStatEndOfFile, row);
  }
  return status;
}

// Whether a get next or previous may be answered from records read ahead, or read ahead: a
// plain read (no lock asked for) outside a transaction, along the handle's key path, of a file
// whose change counter can be watched.
bool MayReadAhead(Handle& h, int base, int lockBias, int keyNum) {
  return (base == kOpGetNext || base == kOpGetPrevious) && lockBias == 0 && h.positioned &&
         h.keyNum == keyNum && !TransactionActive() &&
         h.file->header.Watch(h.file->host, h.file->dev, h.file->ino);
}

// The record a get next or previous hands out from the rows read ahead: 0 (row set), 9 at the
// end of the key path, or -1 when they cannot answer.
int FromReadAhead(Handle& h, int base, int keyNum, Row& row) {
  ReadAhead& a = h.ahead;
  // Only while the file is attached: SQLite then reads the very file whose header is watched
  // (taking it in again checks that the name still leads to it).
  if (!h.file->attached) return -1;
  if (a.op != base || a.keyNum != keyNum || a.counter != h.file->header.ChangeCounter()) return -1;
  if (a.next < a.rows.size()) {
    row = std::move(a.rows[a.next++]);
    return 0;
  }
  return a.toEnd ? kStatEndOfFile : -1;
}

// Reads the records after the handle's place (before it, for get previous), more of them the
// longer a run of such calls goes on; the first is the answer, the others are kept for the
// following calls when the file did not change while they were read.
int ReadAheadRun(Handle& h, int base, int keyNum, Row& row) {
  FileEntry& f = *h.file;
  ReadAhead& a = h.ahead;
  int run = a.op == base && a.keyNum == keyNum ? std::min(a.run * 2, kReadAheadMax) : kReadAheadFirst;
  a.op = 0;
  a.rows.clear();
  a.next = 0;
  sqlite3_stmt* st = Stmt(f, KeyStmtIndex(keyNum, base == kOpGetNext ? kSqlNextRun : kSqlPreviousRun));
  if (!st) return kStatIoError;
  BindBlob(st, 1, h.keyBlob);
  sqlite3_bind_int64(st, 2, h.keySeq);
  sqlite3_bind_int64(st, 3, h.pos);
  sqlite3_bind_int(st, 4, run);
  uint32_t before = f.header.ChangeCounter();
  int rc;
  size_t bytes = 0;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Row r;
    r.pos = sqlite3_column_int64(st, 0);
    r.record = ColumnBlob(st, 1);
    r.seq = sqlite3_column_int64(st, 2);
    bytes += r.record.size();
    a.rows.push_back(std::move(r));
    if (bytes > kReadAheadBytes) break;
  }
  // Fewer records than asked for: the key path ends after them.
  bool toEnd = rc == SQLITE_DONE && static_cast<int>(a.rows.size()) < run;
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  uint32_t after = f.header.ChangeCounter();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    a.rows.clear();
    return StatusOf(rc);
  }
  int status = a.rows.empty() ? kStatEndOfFile : 0;
  if (status == 0) row = std::move(a.rows[a.next++]);
  if (before == after) {
    a.op = base;
    a.keyNum = keyNum;
    a.counter = before;
    a.toEnd = toEnd;
    a.run = run;
  } else {
    a.rows.clear();
  }
  return status;
}

int DoGet(Handle& h, int base, bool keyOnly, int lockBias, void* data, int& dataLen,
          std::string& key, int keyNum) {
  bool keyed = ValidKey(h, keyNum);
  if (base != kOpGetDirect && !keyed) return kStatInvalidKeyNumber;
  Row row;
  int st = -1;
  bool ahead = MayReadAhead(h, base, lockBias, keyNum);
  if (ahead) {
    st = FromReadAhead(h, base, keyNum, row);
    if (st >= 0) NoteUse(*h.file);
  }
  if (st < 0) {
    st = UseFile(*h.file);
    if (st) return st;
    // Taking the file in again may have found another file under its name.
    ahead = ahead && h.file->header.Watch(h.file->host, h.file->dev, h.file->ino);
    if (ahead) {
      st = ReadAheadRun(h, base, keyNum, row);
    } else {
      h.ahead.op = 0;
      st = Locate(h, base, keyNum, key, data, dataLen, row);
    }
  }
  if (st) return st;
  if (lockBias) {
    bool wait = lockBias == kWaitLock || lockBias == 300;
    // The record may change or go while the lock is awaited: look again once it is held.
    for (;;) {
      int64_t pos = row.pos;
      st = TakeLock(h, pos, wait);
      if (st) return st;
      st = Locate(h, base, keyNum, key, data, dataLen, row);
      if (st) {
        ReleaseLock(h);
        return st;
      }
      if (row.pos == pos) break;
    }
  }
  const std::string& record = row.record;
  int status = 0;
  if (!keyOnly) {
    int n = static_cast<int>(record.size());
    if (dataLen < n) {
      status = kStatBufferLength;
      n = dataLen > 0 ? dataLen : 0;
    }
    if (n > 0) std::memcpy(data, record.data(), n);
    dataLen = n;
  }
  h.pos = row.pos;
  h.onRecord = true;
  h.positioned = keyed;
  if (keyed) {
    h.keyNum = keyNum;
    h.keySeq = row.seq;
    h.keyBlob = KeyFromRecord(h.file->def, keyNum, record);
    PutKey(key, RawKey(h.file->def, keyNum, record));
  }
  return status;
}

// The record a write gives: the fixed length of a fixed-length file, the caller's length of a
// variable-length one; never shorter than the fixed part.
int RecordFromBuffer(const FileDef& def, const void* data, int dataLen, std::string& record) {
  if (!data || dataLen < def.recordLength) return kStatBufferLength;
  int n = def.variable() ? dataLen : def.recordLength;
  record.assign(static_cast<const char*>(data), n);
  return 0;
}

// Fills a zero auto-increment key with the next value after the highest one stored.
int FillAutoIncrement(FileEntry& f, std::string& record, bool& filled) {
  filled = false;
  for (size_t k = 0; k < f.def.keys.size(); ++k) {
    const KeyDef& key = f.def.keys[k];
    if (!key.autoInc) continue;
    const Segment& seg = key.segs[0];
    bool zero = true;
    for (int i = 0; i < seg.length; ++i) zero = zero && record[seg.offset + i] == 0;
    if (!zero) continue;
    sqlite3_stmt* st = Stmt(f, KeyStmtIndex(static_cast<int>(k), kSqlMax));
    if (!st) return kStatIoError;
    int rc = sqlite3_step(st);
    std::string top = rc == SQLITE_ROW ? ColumnBlob(st, 0) : std::string();
    sqlite3_reset(st);
    if (rc != SQLITE_ROW) return StatusOf(rc);
    int64_t value = 0;
    if (!top.empty()) {
      top[0] = static_cast<char>(top[0] ^ 0x80);
      for (unsigned char c : top) value = (value << 8) | c;
      if (seg.length < 8 && (top[0] & 0x80)) value -= int64_t{1} << (8 * seg.length);
    }
    ++value;
    if (value < 1) value = 1;
    filled = true;
    for (int i = 0; i < seg.length; ++i) record[seg.offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  return 0;
}

int BindRecord(sqlite3_stmt* st, const FileDef& def, const std::string& record,
               std::vector<std::string>& blobs) {
  blobs.clear();
  BindBlob(st, 1, record);
  for (size_t k = 0; k < def.keys.size(); ++k) {
    blobs.push_back(KeyFromRecord(def, static_cast<int>(k), record));
  }
  for (size_t k = 0; k < blobs.size(); ++k) BindBlob(st, static_cast<int>(k) + 2, blobs[k]);
  return static_cast<int>(blobs.size()) + 2;
}

int RunWrite(sqlite3_stmt* st) {
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return rc == SQLITE_DONE ? 0 : StatusOf(rc);
}

int DoInsert(Handle& h, void* data, int dataLen, std::string& key, int keyNum) {
  h.ahead.op = 0;
  if (h.readOnly) return kStatAccessDenied;
  FileEntry& f = *h.file;
  std::string record;
  int st = RecordFromBuffer(f.def, data, dataLen, record);
  if (st) return st;
  st = UseFile(f);
  if (st) return st;
  sqlite3_stmt* ins = Stmt(f, kSqlInsert);
  if (!ins) return kStatIoError;
  std::vector<std::string> blobs;
  int64_t pos = 0, seq = 0;
  // The place among the duplicates of a sequenced key is read back in the insert's transaction.
  const bool placed = ValidKey(h, keyNum) && SequencedKey(f.def, keyNum);
  auto insert = [&] {
    int s = RunWrite(ins);
    if (s) return s;
    pos = sqlite3_last_insert_rowid(sqlite3_db_handle(ins));
    if (!placed) return 0;
    std::string stored;
    std::vector<int64_t> seqs;
    s = ReadAt(f, pos, kStatIoError, stored, seqs);
    if (s == 0) seq = seqs[keyNum];
    return s;
  };
  const std::string given = record;
  // Another process may take the same next auto-increment value between the look-up and the
  // insert: the value is worked out again then.
  for (int attempt = 0;; ++attempt) {
    record = given;
    bool filled = false;
    st = FillAutoIncrement(f, record, filled);
    if (st) return st;
    BindRecord(ins, f.def, record, blobs);
    st = placed ? InOneTransaction(insert) : insert();
    if (st != kStatDuplicateKey || !filled || attempt == 50) break;
  }
  if (st) return st;
  std::memcpy(data, record.data(), record.size());  // hands back a filled auto-increment key
  h.pos = pos;
  h.onRecord = true;
  h.positioned = ValidKey(h, keyNum);
  if (h.positioned) {
    h.keyNum = keyNum;
    h.keySeq = seq;
    h.keyBlob = blobs[keyNum];
    PutKey(key, RawKey(f.def, keyNum, record));
  }
  return 0;
}

int DoUpdate(Handle& h, void* data, int dataLen, std::string& key, int keyNum) {
  h.ahead.op = 0;
  if (h.readOnly) return kStatAccessDenied;
  if (!h.onRecord) return kStatInvalidPositioning;
  FileEntry& f = *h.file;
  std::string record;
  int st = RecordFromBuffer(f.def, data, dataLen, record);
  if (st) return st;
  st = UseFile(f);
  if (st) return st;
  bool taken;
  st = GuardChange(h, taken);
  if (st) return st;
  std::string old;
  std::vector<int64_t> seqs;
  int64_t newSeq = h.keySeq;
  st = ReadAt(f, h.pos, kStatInvalidPositioning, old, seqs);
  if (st == 0) {
    for (size_t k = 0; k < f.def.keys.size(); ++k) {
      int kn = static_cast<int>(k);
      if (!f.def.keys[k].modifiable && KeyFromRecord(f.def, kn, record) != KeyFromRecord(f.def, kn, old)) {
        st = kStatNotModifiable;
        break;
      }
    }
  }
  std::vector<std::string> blobs;
  if (st == 0) {
    sqlite3_stmt* up = Stmt(f, kSqlUpdate);
    if (!up) {
      st = kStatIoError;
    } else {
      int n = BindRecord(up, f.def, record, blobs);
      sqlite3_bind_int64(up, n, h.pos);
      // A handle on a sequenced key whose value changes follows the record to its new place,
      // read back in the update's transaction.
      const bool moves = h.positioned && SequencedKey(f.def, h.keyNum) &&
                         blobs[h.keyNum] != KeyFromRecord(f.def, h.keyNum, old);
      auto update = [&] {
        int s = RunWrite(up);
        // Another workstation may have deleted the record since the read above: nothing was
        // changed then, and the update must not report success.
        if (s == 0 && sqlite3_changes(sqlite3_db_handle(up)) == 0) s = kStatInvalidPositioning;
        if (s == 0 && moves) {
          std::string stored;
          s = ReadAt(f, h.pos, kStatInvalidPositioning, stored, seqs);
          if (s == 0) newSeq = seqs[h.keyNum];
        }
        return s;
      };
      st = moves ? InOneTransaction(update) : update();
    }
  }
  if (st == kStatNotModifiable || st == kStatDuplicateKey || st == kStatFileLocked) {
    // A refused change keeps a lock the caller took with its read, and only that.
    if (taken) ReleaseLock(h);
    return st;
  }
  ReleaseLock(h);
  if (st) return st;
  if (h.positioned) {
    // The handle follows the record, to the end of its new value's duplicates when the value
    // changed.
    h.keyBlob = blobs[h.keyNum];
    h.keySeq = newSeq;
  }
  if (ValidKey(h, keyNum)) PutKey(key, RawKey(f.def, keyNum, record));
  return 0;
}

int DoDelete(Handle& h) {
  h.ahead.op = 0;
  if (h.readOnly) return kStatAccessDenied;
  if (!h.onRecord) return kStatInvalidPositioning;
  int st = UseFile(*h.file);
  if (st) return st;
  bool taken;
  st = GuardChange(h, taken);
  if (st) return st;
  sqlite3_stmt* del = Stmt(*h.file, kSqlDelete);
  st = del ? 0 : kStatIoError;
  if (st == 0) {
    sqlite3_bind_int64(del, 1, h.pos);
    st = RunWrite(del);
    if (st == 0 && sqlite3_changes(sqlite3_db_handle(del)) == 0) st = kStatInvalidPositioning;
  }
  if (st == kStatFileLocked) {
    if (taken) ReleaseLock(h);
    return st;
  }
  ReleaseLock(h);
  if (st) return st;
  // The place stays, so that get next and get previous go on from the deleted record.
  h.onRecord = false;
  return 0;
}

int DoStat(Handle& h, void* data, int& dataLen) {
  FileEntry& f = *h.file;
  int st = UseFile(f);
  if (st) return st;
  auto count = [&](sqlite3_stmt* s, uint32_t& out) -> int {
    if (!s) return kStatIoError;
    int rc = sqlite3_step(s);
    out = rc == SQLITE_ROW ? static_cast<uint32_t>(sqlite3_column_int64(s, 0)) : 0;
    sqlite3_reset(s);
    return rc == SQLITE_ROW ? 0 : StatusOf(rc);
  };
  uint32_t records = 0;
  st = count(Stmt(f, kSqlCount), records);
  std::vector<uint32_t> distinct;
  for (size_t k = 0; st == 0 && k < f.def.keys.size(); ++k) {
    uint32_t n = records;
    if (f.def.keys[k].duplicates) st = count(Stmt(f, KeyStmtIndex(static_cast<int>(k), kSqlDistinct)), n);
    distinct.push_back(n);
  }
  if (st) return st;
  std::string buf = StatBuffer(f.def, records, distinct);
  int n = static_cast<int>(buf.size());
  int status = 0;
  if (dataLen < n) {
    n = dataLen > 0 ? dataLen : 0;
    status = kStatBufferLength;
  }
  if (n > 0 && data) std::memcpy(data, buf.data(), n);
  dataLen = n;
  return status;
}

int ResolveName(const std::string& key, std::string& host, int missing) {
  std::string name = FileNameOf(key);
  if (name.empty()) return kStatInvalidFileName;
  int err = dos::Resolve(name, host);
  if (err == dos::kDosFileNotFound || err == dos::kDosPathNotFound || err == dos::kDosInvalidDrive ||
      err == dos::kDosNotReady) {
    return missing;
  }
  return err ? kStatInvalidFileName : 0;
}

int DoOpen(char* posBlock, std::string& key, int mode) {
  std::string host;
  int st = ResolveName(key, host, kStatFileNotFound);
  if (st) return st;
  FilePtr file;
  st = AcquireFile(host, file);
  if (st) return st;
  RecMgrState& r = R();
  Handle h;
  h.id = r.nextId++;
  h.file = file;
  h.readOnly = mode == kModeReadOnly;
  r.handles[h.id] = h;
  std::memset(posBlock, 0, kPosBlockSize);
  std::memcpy(posBlock, kTag, sizeof kTag);
  std::memcpy(posBlock + sizeof kTag, &h.id, sizeof h.id);
  return 0;
}

void CloseHandle(Handle& h) {
  ReleaseLock(h);
  CloseWhenSafe(h.lockFd);
  h.lockFd = -1;
  ReleaseFile(h.file);
}

int DoClose(char* posBlock) {
  Handle* h = FindHandle(posBlock);
  if (!h) return kStatNotOpen;
  CloseHandle(*h);
  R().handles.erase(h->id);
  std::memset(posBlock, 0, sizeof kTag);
  return 0;
}

int DoCreate(const void* data, int dataLen, std::string& key, int keyNum) {
  if (!data || dataLen < kSpecSize) return kStatBufferLength;
  FileDef def;
  int st = ParseSpec(std::string(static_cast<const char*>(data), dataLen), def);
  if (st) return st;
  std::string host;
  st = ResolveName(key, host, kStatCreateError);
  if (st) return st;
  struct stat sb;
  if (stat(host.c_str(), &sb) == 0) {
    if (keyNum == -1) return kStatFileExists;
    if (!S_ISREG(sb.st_mode)) return kStatCreateError;
  }
  return CreateRecMgrFile(host, def);
}

void CloseEverything() {
  for (auto& [id, h] : R().handles) CloseHandle(h);
  R().handles.clear();
  ResetStore();
}

// A child made by fork inherits the parent's handles: their descriptors share the parent's
// lock ownership and their SQLite connection is the parent's. The child lets go of its copies
// without unlocking or closing anything of the parent's.
void ForgetInherited() {
  RecMgrState& r = R();
  unsigned forks = gForks.load(std::memory_order_relaxed);
  if (r.forks == forks) return;
  r.forks = forks;
  if (r.owner == getpid()) return;
  if (r.owner != 0) {
    for (auto& [id, h] : r.handles) {
      if (h.lockFd >= 0) close(h.lockFd);
    }
    r.handles.clear();
    ForgetInheritedStore();
  }
  r.owner = getpid();
}

}  // namespace

int RecMgrCall(int op, char* posBlock, void* data, int& dataLen, std::string& key, int keyNum) {
  ForgetInherited();
  RecMgrState& r = R();
  if (r.stopped) return kStatInactive;
  if (op < 0 || op >= 500) return kStatInvalidOp;
  int lockBias = (op / 100) * 100;
  int base = op % 100;
  bool keyOnly = base >= kKeyOnly;
  if (keyOnly) base -= kKeyOnly;
  bool isGet = (base >= kOpGetEqual && base <= kOpGetLast) || base == kOpGetDirect;
  if ((keyOnly && (!isGet || base == kOpGetDirect)) || (lockBias && !isGet && base != kOpOpen)) {
    return kStatInvalidOp;
  }

  switch (base) {
    case kOpOpen: return posBlock ? DoOpen(posBlock, key, keyNum) : kStatInvalidOp;
    case kOpCreate: return DoCreate(data, dataLen, key, keyNum);
    case kOpBeginTransaction: return BeginTransaction();
    case kOpEndTransaction: return EndTransaction();
    case kOpAbortTransaction: return AbortTransaction();
    case kOpReset: CloseEverything(); return 0;
    case kOpStop:
      CloseEverything();
      r.stopped = true;
      return 0;
    case kOpClose: return DoClose(posBlock);
    default: break;
  }

  Handle* h = FindHandle(posBlock);
  if (!h) {
    bool known = isGet || base == kOpInsert || base == kOpUpdate || base == kOpDelete ||
                 base == kOpStat || base == kOpGetPosition || base == kOpUnlock;
    return known ? kStatNotOpen : kStatInvalidOp;
  }
  if (isGet) return DoGet(*h, base, keyOnly, lockBias, data, dataLen, key, keyNum);
  switch (base) {
    case kOpInsert: return DoInsert(*h, data, dataLen, key, keyNum);
    case kOpUpdate: return DoUpdate(*h, data, dataLen, key, keyNum);
    case kOpDelete: return DoDelete(*h);
    case kOpStat: return DoStat(*h, data, dataLen);
    case kOpGetPosition: {
      if (!h->onRecord) return kStatInvalidPositioning;
      if (!data || dataLen < 4) return kStatBufferLength;
      uint32_t p = static_cast<uint32_t>(h->pos);
      std::memcpy(data, &p, 4);
      dataLen = 4;
      return 0;
    }
    case kOpUnlock:
      ReleaseLock(*h);
      return 0;
    default: return kStatInvalidOp;
  }
}

void ResetRecMgrState() {
  ForgetInherited();
  CloseEverything();
  R().nextId = 1;
  R().stopped = false;
}

}  // namespace recmgr
