#include "platform/recmgr/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/recmgr/recmgr.h"

namespace recmgr {

namespace {

// Marks our databases, so that an open of any other file is refused.
constexpr int kApplicationId = 0x4B52424D;
constexpr const char* kScratchPrefix = "kelbry-rm-";
constexpr long kSuperJournalGraceSeconds = 60;

// The process's connection. Its main database is an empty scratch file of its own: SQLite
// commits a transaction over several attached files atomically (through a super-journal beside
// the main database) only when the main database is a real file.
struct StoreState {
  sqlite3* db = nullptr;
  std::string scratch;
  pid_t owner = 0;                 // the process that opened the connection
  std::unordered_map<int, FilePtr> files;
  int nextId = 1;
  uint64_t clock = 0;
  bool txnPending = false;         // begun by the caller, not yet by SQLite
  bool txnRunning = false;         // SQLite transaction open
  std::vector<int> deferredFds;
};

StoreState& S() {
  static StoreState state;
  return state;
}

std::string HostTempDir() {
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec);
  return ec ? std::string("/tmp") : dir.string();
}

// Whether any journal a super-journal names is still there (its name list is zero-separated).
bool SuperJournalInUse(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return true;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\0', at);
    if (end == std::string::npos) end = text.size();
    std::string child = text.substr(at, end - at);
    if (!child.empty() && access(child.c_str(), F_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// Removes what processes that are gone left in the temporary folder: their scratch databases,
// and super-journals of commits they were killed in once no journal names them any more
// (while one does, SQLite needs it to play that journal back and removes it itself). A
// super-journal is left alone for a while even then: SQLite deletes the last journal a moment
// before it deletes the super-journal, and must still find it there.
void SweepScratchFiles(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::string prefix = kScratchPrefix;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + prefix.size()));
    if (pid <= 0 || pid == getpid()) continue;
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::string path = dir + "/" + name;
    bool scratch = name.size() > 3 && name.compare(name.size() - 3, 3, ".db") == 0;
    bool super = name.find(".db-mj") != std::string::npos;
    struct stat sb;
    bool old = stat(path.c_str(), &sb) == 0 && time(nullptr) - sb.st_mtime > kSuperJournalGraceSeconds;
    if (scratch || (super && old && !SuperJournalInUse(path))) unlink(path.c_str());
  }
  closedir(d);
}

int Exec(const std::string& sql) {
  return sqlite3_exec(S().db, sql.c_str(), nullptr, nullptr, nullptr);
}

void FinalizeStmts(FileEntry& f) {
  for (auto& [k, st] : f.stmts) sqlite3_finalize(st);
  f.stmts.clear();
}

void Detach(FileEntry& f) {
  if (!f.attached) return;
  FinalizeStmts(f);
  Exec("DETACH DATABASE " + f.alias());
  f.attached = false;
  f.touched = false;
}

void CloseConnection() {
  StoreState& s = S();
  if (s.owner != getpid()) {
    // Inherited through fork: the parent's connection is not ours to close (that would release
    // the parent's locks on its files). It is kept, never to be used, where it stays reachable,
    // so that a leak check at exit sees memory still held and not memory lost.
    static auto* const inherited = new std::vector<sqlite3*>;
    if (s.db) inherited->push_back(s.db);
    s.db = nullptr;
    s.files.clear();
    s.scratch.clear();
    for (int fd : s.deferredFds) close(fd);  // our copies only: the parent keeps its locks
    s.deferredFds.clear();
    s.txnPending = false;
    s.txnRunning = false;
    return;
  }
  for (auto& [id, f] : s.files) FinalizeStmts(*f);
  if (s.db) sqlite3_close_v2(s.db);
  s.db = nullptr;
  if (!s.scratch.empty()) unlink(s.scratch.c_str());
  s.scratch.clear();
  s.files.clear();
  for (int fd : s.deferredFds) close(fd);
  s.deferredFds.clear();
}

int OpenConnection() {
  StoreState& s = S();
  if (s.db && s.owner == getpid()) return 0;
  if (s.db) CloseConnection();
  std::string dir = HostTempDir();
  SweepScratchFiles(dir);
  std::string tmpl = dir + "/" + kScratchPrefix + std::to_string(getpid()) + "-XXXXXX.db";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = mkostemps(buf.data(), 3, O_CLOEXEC);
  if (fd < 0) return kStatIoError;
  close(fd);
  s.scratch = buf.data();
  s.owner = getpid();
  int rc = sqlite3_open_v2(s.scratch.c_str(), &s.db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
    unlink(s.scratch.c_str());
    s.scratch.clear();
    return kStatIoError;
  }
  sqlite3_busy_timeout(s.db, kBusyWaitMs);
  Exec("PRAGMA temp_store=MEMORY");
  return 0;
}

int AttachedCount() {
  int n = 0;
  for (auto& [id, f] : S().files) n += f->attached ? 1 : 0;
  return n;
}

int AttachLimit() { return sqlite3_limit(S().db, SQLITE_LIMIT_ATTACHED, -1); }

int Attach(FileEntry& f) {
  sqlite3_stmt* st = nullptr;
  std::string sql = "ATTACH DATABASE ?1 AS " + f.alias();
  int rc = sqlite3_prepare_v2(S().db, sql.c_str(), -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, f.host.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return StatusOf(rc);
  f.attached = true;
  return 0;
}

// Makes room for one more attachment by detaching the least recently used file that the
// running transaction has not touched.
bool MakeRoom() {
  StoreState& s = S();
  while (AttachedCount() >= AttachLimit()) {
    FileEntry* victim = nullptr;
    for (auto& [id, f] : s.files) {
      if (f->attached && !f->touched && (!victim || f->lastUse < victim->lastUse)) victim = f.get();
    }
    if (!victim) return false;
    Detach(*victim);
  }
  return true;
}

void AfterTransaction() {
  StoreState& s = S();
  s.txnPending = false;
  s.txnRunning = false;
  std::vector<int> gone;
  for (auto& [id, f] : s.files) {
    f->touched = false;
    if (f->handles == 0) gone.push_back(id);
  }
  for (int id : gone) {
    Detach(*s.files[id]);
    s.files.erase(id);
  }
  for (int fd : s.deferredFds) close(fd);
  s.deferredFds.clear();
}

// A process killed inside a write before it touched the database leaves a journal that is not
// hot (SQLite ignores it until the next write). Once this connection holds the file's
// reserved lock, no writer is live and any hot journal has been played back, so a journal still
// there is such a leftover.
void RemoveStaleJournal(sqlite3* db, const std::string& host) {
  std::string journal = host + "-journal";
  if (access(journal.c_str(), F_OK) != 0) return;
  sqlite3_busy_timeout(db, 0);  // a live writer holds the lock: its journal is its own
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
    unlink(journal.c_str());
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  sqlite3_busy_timeout(db, kBusyWaitMs);
}

// Reads the definition of a file through a connection of its own, so that a file can be
// opened while a transaction runs on the process connection.
int ReadDefinitionOnce(const std::string& host, FileDef& def, int& rcOut) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  int status = 0;
  if (rc != SQLITE_OK) {
    status = kStatFileNotFound;
  } else {
    sqlite3_busy_timeout(db, kBusyWaitMs);
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && sqlite3_column_int(st, 0) != kApplicationId) rc = SQLITE_NOTADB;
    sqlite3_finalize(st);
    st = nullptr;
    if (rc == SQLITE_ROW) {
      rc = sqlite3_prepare_v2(db, "SELECT spec FROM meta", -1, &st, nullptr);
      if (rc == SQLITE_OK) rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        std::string spec(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                         sqlite3_column_bytes(st, 0));
        if (ParseSpec(spec, def) != 0) rc = SQLITE_NOTADB;
      }
      sqlite3_finalize(st);
    }
    if (rc == SQLITE_ROW) RemoveStaleJournal(db, host);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      status = kStatFileLocked;
    } else if (rc != SQLITE_ROW) {
      bool io = rc == SQLITE_IOERR || rc == SQLITE_FULL || rc == SQLITE_CANTOPEN;
      status = io ? kStatIoError : kStatNotRecMgrFile;
    }
  }
  sqlite3_close_v2(db);
  rcOut = rc;
  return status;
}

int ReadDefinition(const std::string& host, FileDef& def) {
  int rc = 0;
  int status = ReadDefinitionOnce(host, def, rc);
  // Playing back a journal left by a killed process ends with SQLite removing its super-journal;
  // when that is gone already (another process finished the same clean-up) the read fails once
  // although the file is whole: a second read finds it so.
  if (status != 0 && ((rc & 0xFF) == SQLITE_CANTOPEN || (rc & 0xFF) == SQLITE_IOERR)) {
    status = ReadDefinitionOnce(host, def, rc);
  }
  return status;
}

std::string StmtSql(const FileEntry& f, int index) {
  const std::string t = f.alias() + ".rec";
  const int nKeys = static_cast<int>(f.def.keys.size());
  if (index < kSqlFileStmts) {
    std::string cols = "data", vals = "?1", sets = "data=?1";
    for (int k = 0; k < nKeys; ++k) {
      std::string c = "k" + std::to_string(k), p = "?" + std::to_string(k + 2);
      cols += "," + c;
      vals += "," + p;
      sets += "," + c + "=" + p;
    }
    switch (index) {
      case kSqlInsert: return "INSERT INTO " + t + "(" + cols + ") VALUES(" + vals + ")";
      case kSqlUpdate:
        return "UPDATE " + t + " SET " + sets + " WHERE pos=?" + std::to_string(nKeys + 2);
      case kSqlDelete: return "DELETE FROM " + t + " WHERE pos=?1";
      case kSqlByPos: return "SELECT pos,data FROM " + t + " WHERE pos=?1";
      case kSqlCount: return "SELECT count(*) FROM " + t;
    }
    return "";
  }
  int key = (index - kSqlFileStmts) / kKeyStmts;
  int kind = (index - kSqlFileStmts) % kKeyStmts;
  const std::string c = "k" + std::to_string(key);
  const std::string sel = "SELECT pos,data FROM " + t;
  const std::string up = " ORDER BY " + c + ",pos LIMIT 1";
  const std::string down = " ORDER BY " + c + " DESC,pos DESC LIMIT 1";
  switch (kind) {
    case kSqlFirst: return sel + up;
    case kSqlLast: return sel + down;
    case kSqlEqual: return sel + " WHERE " + c + "=?1 ORDER BY pos LIMIT 1";
    case kSqlGreaterOrEqual: return sel + " WHERE " + c + ">=?1" + up;
    case kSqlGreater: return sel + " WHERE " + c + ">?1" + up;
    case kSqlLess: return sel + " WHERE " + c + "<?1" + down;
    case kSqlNext: return sel + " WHERE (" + c + ",pos)>(?1,?2)" + up;
    case kSqlPrevious: return sel + " WHERE (" + c + ",pos)<(?1,?2)" + down;
    case kSqlDistinct: return "SELECT count(DISTINCT " + c + ") FROM " + t;
    case kSqlMax: return "SELECT max(" + c + ") FROM " + t;
  }
  return "";
}

}  // namespace

int StatusOf(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK: case SQLITE_ROW: case SQLITE_DONE: return 0;
    case SQLITE_BUSY: case SQLITE_LOCKED: return kStatFileLocked;
    case SQLITE_CONSTRAINT: return kStatDuplicateKey;
    case SQLITE_FULL: return kStatDiskFull;
    case SQLITE_READONLY: case SQLITE_PERM: case SQLITE_AUTH: return kStatAccessDenied;
    case SQLITE_NOTADB: case SQLITE_CORRUPT: case SQLITE_SCHEMA: return kStatNotRecMgrFile;
    case SQLITE_CANTOPEN: return kStatFileNotFound;
    default: return kStatIoError;
  }
}

int AcquireFile(const std::string& host, FilePtr& file) {
  StoreState& s = S();
  int st = OpenConnection();
  if (st) return st;
  struct stat sb;
  if (stat(host.c_str(), &sb) != 0) return kStatFileNotFound;
  if (!S_ISREG(sb.st_mode)) return kStatInvalidFileName;
  for (auto& [id, f] : s.files) {
    if (f->dev == sb.st_dev && f->ino == sb.st_ino) {
      ++f->handles;
      file = f;
      return 0;
    }
  }
  auto f = std::make_shared<FileEntry>();
  st = ReadDefinition(host, f->def);
  if (st) return st;
  f->id = s.nextId++;
  f->host = host;
  f->dev = sb.st_dev;
  f->ino = sb.st_ino;
  f->handles = 1;
  s.files[f->id] = f;
  file = f;
  return 0;
}

void ReleaseFile(const FilePtr& file) {
  StoreState& s = S();
  if (--file->handles > 0) return;
  if (file->touched) return;  // leaves with the end of the transaction
  Detach(*file);
  s.files.erase(file->id);
}

int UseFile(FileEntry& f) {
  StoreState& s = S();
  f.lastUse = ++s.clock;
  // SQLite ends a transaction of its own accord on some failures (disk full, I/O errors): what
  // follows must not be committed statement by statement as if it were still one transaction.
  if (s.txnRunning && sqlite3_get_autocommit(s.db)) return kStatIoError;
  if (!f.attached) {
    if (s.txnRunning) return kStatTooManyTxnFiles;
    if (!MakeRoom()) return kStatTooManyTxnFiles;
    int st = Attach(f);
    if (st) return st;
  }
  if (s.txnPending && !s.txnRunning) {
    // Attachments cannot change inside an SQLite transaction: take in every open file that
    // fits before it starts, the most recently used first.
    std::vector<FileEntry*> others;
    for (auto& [id, o] : s.files) {
      if (!o->attached && o->handles > 0) others.push_back(o.get());
    }
    std::sort(others.begin(), others.end(),
              [](FileEntry* a, FileEntry* b) { return a->lastUse > b->lastUse; });
    for (FileEntry* o : others) {
      if (AttachedCount() >= AttachLimit()) break;
      if (Attach(*o) != 0) break;
    }
    int rc = Exec("BEGIN");
    if (rc != SQLITE_OK) return StatusOf(rc);
    // The transaction takes its files for writing before it reads any of them, as the original
    // record manager's transactions did. A transaction that reads a file first and writes it
    // later would get a busy answer at once when another workstation writes it (SQLite does not
    // wait where waiting could deadlock); taken first, the lock is waited for as usual. Only the
    // record-manager files are taken: the scratch main database stays untouched.
    for (auto& [id, o] : s.files) {
      if (!o->attached) continue;
      rc = Exec("UPDATE " + o->alias() + ".meta SET spec=spec WHERE 0");
      if (rc != SQLITE_OK) {
        Exec("ROLLBACK");
        return StatusOf(rc);
      }
    }
    s.txnRunning = true;
    for (auto& [id, o] : s.files) o->touched = o->attached;
  }
  if (s.txnRunning) f.touched = true;
  return 0;
}

sqlite3_stmt* Stmt(FileEntry& f, int index) {
  auto it = f.stmts.find(index);
  if (it != f.stmts.end()) return it->second;
  sqlite3_stmt* st = nullptr;
  std::string sql = StmtSql(f, index);
  if (sql.empty() || sqlite3_prepare_v3(S().db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st,
                                        nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return nullptr;
  }
  f.stmts[index] = st;
  return st;
}

int CreateRecMgrFile(const std::string& host, const FileDef& def) {
  // Built under a name of its own beside the target and renamed over it, so that the file
  // appears whole or not at all.
  std::string tmp = host + ".new" + std::to_string(getpid());
  unlink(tmp.c_str());
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(tmp.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::string sql = "PRAGMA application_id=" + std::to_string(kApplicationId) + ";BEGIN;"
                    "CREATE TABLE meta(spec BLOB NOT NULL);"
                    "CREATE TABLE rec(pos INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL";
  for (size_t k = 0; k < def.keys.size(); ++k) sql += ",k" + std::to_string(k) + " BLOB NOT NULL";
  sql += ");";
  for (size_t k = 0; k < def.keys.size(); ++k) {
    std::string c = "k" + std::to_string(k);
    sql += std::string("CREATE ") + (def.keys[k].duplicates ? "" : "UNIQUE ") + "INDEX rec_" + c +
           " ON rec(" + c + ");";
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "INSERT INTO meta(spec) VALUES(?1)", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_blob(st, 1, def.spec.data(), static_cast<int>(def.spec.size()), SQLITE_TRANSIENT);
      rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    }
    sqlite3_finalize(st);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  int full = rc == SQLITE_FULL;
  sqlite3_close_v2(db);
  if (rc != SQLITE_OK) {
    unlink(tmp.c_str());
    unlink((tmp + "-journal").c_str());
    return full ? kStatDiskFull : kStatCreateError;
  }
  // A journal left by a writer of the replaced file would be played into the new one.
  unlink((host + "-journal").c_str());
  if (rename(tmp.c_str(), host.c_str()) != 0) {
    unlink(tmp.c_str());
    return kStatCreateError;
  }
  return 0;
}

int BeginTransaction() {
  StoreState& s = S();
  if (s.txnPending || s.txnRunning) return kStatTransactionActive;
  int st = OpenConnection();
  if (st) return st;
  s.txnPending = true;
  return 0;
}

int EndTransaction() {
  StoreState& s = S();
  if (!s.txnPending && !s.txnRunning) return kStatNoTransaction;
  if (s.txnRunning && sqlite3_get_autocommit(s.db)) {
    AfterTransaction();
    return kStatIoError;  // already rolled back by SQLite
  }
  if (s.txnRunning) {
    int rc = Exec("COMMIT");
    if ((rc & 0xFF) == SQLITE_BUSY) return kStatFileLocked;  // still open: the caller retries
    if (rc != SQLITE_OK) {
      Exec("ROLLBACK");
      AfterTransaction();
      return StatusOf(rc);
    }
  }
  AfterTransaction();
  return 0;
}

int AbortTransaction() {
  StoreState& s = S();
  if (!s.txnPending && !s.txnRunning) return kStatNoTransaction;
  if (s.txnRunning) Exec("ROLLBACK");
  AfterTransaction();
  return 0;
}

bool TransactionRunning() { return S().txnRunning; }

void CloseWhenSafe(int fd) {
  if (fd < 0) return;
  if (S().txnRunning) {
    S().deferredFds.push_back(fd);
  } else {
    close(fd);
  }
}

void ForgetInheritedStore() {
  if (S().db && S().owner != getpid()) CloseConnection();
}

void ResetStore() {
  StoreState& s = S();
  if (s.db && s.owner == getpid() && s.txnRunning) Exec("ROLLBACK");
  s.txnPending = false;
  s.txnRunning = false;
  CloseConnection();
}

}  // namespace recmgr
