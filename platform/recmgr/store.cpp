#include "platform/recmgr/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/dos/path.h"
#include "platform/recmgr/recmgr.h"

namespace recmgr {

namespace {

// Marks our databases, so that an open of any other file is refused.
constexpr int kApplicationId = 0x4B52424D;
// Layouts of our databases (user_version): 0 ordered duplicates by position alone, 1 keeps a
// sequence per duplicate key.
constexpr int kSchemaSequenced = 1;
// The name of a transaction's main database beside its data files (a dot name: no DOS
// directory search shows it, nor the super-journals named after it).
constexpr const char* kMainPrefix = "/.kelbry-rm-";
constexpr long kLeftoverGraceSeconds = 60;

// The process's connection, with the open files attached to it. SQLite commits a transaction
// over several attached files atomically through a super-journal beside the connection's main
// database, and every file's journal names that super-journal: a journal whose super-journal
// cannot be found is taken as committed. So a transaction runs on a connection whose main
// database lies in the folder of one of its data files (on a shared drive when one of them is),
// where every process that can open those files finds it: never in a folder of this process
// or this host. The main database is an empty file unlinked at once (SQLite needs only its
// name), so nothing stays behind when the process is killed.
struct StoreState {
  sqlite3* db = nullptr;
  std::string mainDir;             // folder of the main database ("" = private, no file)
  pid_t owner = 0;                 // the process that opened the connection
  std::unordered_map<int, FilePtr> files;
  int nextId = 1;
  uint64_t clock = 0;
  bool txnPending = false;         // begun by the caller, not yet by SQLite
  bool txnRunning = false;         // SQLite transaction open
  std::vector<int> deferredFds;
};

// Duplicates of a key keep the order in which they joined its value: a sequence column per
// duplicate key, the next number of that value on an insert and on an update that changes it.
bool Sequenced(const FileDef& def, int k) { return def.keys[k].duplicates; }
std::string KeyCol(int k) { return "k" + std::to_string(k); }
std::string SeqCol(int k) { return "s" + std::to_string(k); }

StoreState& S() {
  static StoreState state;
  return state;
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

// Closes the SQLite connection; the entries stay, detached.
void CloseDb() {
  StoreState& s = S();
  for (auto& [id, f] : s.files) {
    FinalizeStmts(*f);
    f->attached = false;
    f->touched = false;
  }
  if (s.db) sqlite3_close_v2(s.db);
  s.db = nullptr;
  s.mainDir.clear();
  for (int fd : s.deferredFds) close(fd);  // SQLite holds no lock any more
  s.deferredFds.clear();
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
    s.mainDir.clear();
    s.files.clear();
    for (int fd : s.deferredFds) close(fd);  // our copies only: the parent keeps its locks
    s.deferredFds.clear();
    s.txnPending = false;
    s.txnRunning = false;
    return;
  }
  CloseDb();
  s.files.clear();
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "host";
  std::string out = name;
  for (char& c : out) {
    if (c == '/' || c == '-') c = '_';
  }
  return out;
}

// The start of the names of this host's main databases and super-journals.
std::string MainPrefix() { return kMainPrefix + HostName() + "-"; }

// Whether a journal a super-journal names is still there (the names are zero-separated).
bool SuperJournalInUse(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;  // unread, so kept
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return true;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\0', at);
    if (end == std::string::npos) end = text.size();
    std::string journal = text.substr(at, end - at);
    if (!journal.empty() && access(journal.c_str(), F_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// Removes what processes of this host were killed with: a main database when the kill came
// while it was being opened, and a super-journal when it came while that was being written,
// before any journal named it (SQLite plays back only journals that name their super-journal,
// so nothing else removes those). Either is left alone while its process lives and for a while
// after (a process of the same number could be opening its own), and a super-journal also while
// a journal it names is there: SQLite needs it to play that journal back, removes it itself
// afterwards, and deletes the last journal a moment before it.
void SweepLeftovers(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  const std::string prefix = MainPrefix().substr(1);  // without the '/'
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + prefix.size()));
    if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::string path = dir + "/" + name;
    struct stat sb;
    if (stat(path.c_str(), &sb) != 0 || time(nullptr) - sb.st_mtime < kLeftoverGraceSeconds) continue;
    bool super = name.find("-mj") != std::string::npos;
    if (!super || !SuperJournalInUse(path)) unlink(path.c_str());
  }
  closedir(d);
}

// Opens the connection with its main database in dir ("": a private one without a file, for
// work outside transactions). Returns 0 or 2.
int OpenDb(const std::string& dir) {
  StoreState& s = S();
  std::string main;
  if (!dir.empty()) {
    std::string tmpl = dir + MainPrefix() + std::to_string(getpid()) + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return kStatIoError;
    close(fd);
    main = buf.data();
  }
  s.owner = getpid();
  int rc = sqlite3_open_v2(main.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (!main.empty()) unlink(main.c_str());
  if (rc != SQLITE_OK) {
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
    return kStatIoError;
  }
  s.mainDir = dir;
  sqlite3_busy_timeout(s.db, kBusyWaitMs);
  Exec("PRAGMA temp_store=MEMORY");
  return 0;
}

int OpenConnection() {
  StoreState& s = S();
  if (s.db && s.owner == getpid()) return 0;
  if (s.db) CloseConnection();
  return OpenDb("");
}

// Moves the connection's main database to dir (before a transaction; nothing is attached
// afterwards). Falls back to a private main database when dir cannot take one: no file there
// can be written then either.
int MoveMainDatabase(const std::string& dir) {
  CloseDb();
  SweepLeftovers(dir);
  if (OpenDb(dir) == 0) return 0;
  return OpenDb("");
}

std::string FolderOf(const std::string& host) {
  size_t slash = host.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : host.substr(0, slash);
}

// Whether a host path lies on a drive of the table marked remote (the deepest root that holds it).
bool OnRemoteDrive(const std::string& host) {
  size_t best = 0;
  bool remote = false;
  for (const dos::Drive& d : dos::DriveTable()) {
    if (d.root.size() > best && host.size() > d.root.size() && host.compare(0, d.root.size(), d.root) == 0 &&
        host[d.root.size()] == '/') {
      best = d.root.size();
      remote = d.remote;
    }
  }
  return remote;
}

int AttachedCount() {
  int n = 0;
  for (auto& [id, f] : S().files) n += f->attached ? 1 : 0;
  return n;
}

int AttachLimit() { return sqlite3_limit(S().db, SQLITE_LIMIT_ATTACHED, -1); }

bool IsFileOf(const FileEntry& f) {
  struct stat sb;
  return stat(f.host.c_str(), &sb) == 0 && sb.st_dev == f.dev && sb.st_ino == f.ino;
}

int Attach(FileEntry& f) {
  sqlite3_stmt* st = nullptr;
  std::string sql = "ATTACH DATABASE ?1 AS " + f.alias();
  bool same = IsFileOf(f);
  int rc = sqlite3_prepare_v2(S().db, sql.c_str(), -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, f.host.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return StatusOf(rc);
  f.attached = true;
  // A file created anew under the name since it was opened is read through the name: its
  // header is not the one watched.
  if (!same || !IsFileOf(f)) f.header.Forget();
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

// A file made before duplicates kept a sequence of their own gets one, in the order they had
// (by position). Returns SQLITE_ROW when the file has the present layout.
int UpgradeLayout(sqlite3* db, const FileDef& def) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  int version = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW || version >= kSchemaSequenced) return rc;
  std::string sql = "BEGIN IMMEDIATE;";
  for (int k = 0; k < static_cast<int>(def.keys.size()); ++k) {
    if (!Sequenced(def, k)) continue;
    std::string c = KeyCol(k), q = SeqCol(k);
    sql += "ALTER TABLE rec ADD COLUMN " + q + " INTEGER NOT NULL DEFAULT 0;UPDATE rec SET " + q +
           "=pos;DROP INDEX rec_" + c + ";CREATE INDEX rec_" + c + " ON rec(" + c + "," + q + ");";
  }
  sql += "PRAGMA user_version=" + std::to_string(kSchemaSequenced) + ";COMMIT";
  rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
  }
  return SQLITE_ROW;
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
        if (ParseSpec(spec, def, false) != 0) rc = SQLITE_NOTADB;
      }
      sqlite3_finalize(st);
    }
    if (rc == SQLITE_ROW) RemoveStaleJournal(db, host);
    if (rc == SQLITE_ROW) rc = UpgradeLayout(db, def);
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


// The sequence of key k in a result row (0 for a unique key).
std::string SeqExpr(const FileDef& def, int k) { return Sequenced(def, k) ? SeqCol(k) : "0"; }

// The next sequence number of the value bound at param.
std::string NextSeq(const std::string& table, int k, const std::string& param) {
  return "(SELECT coalesce(max(o." + SeqCol(k) + "),0)+1 FROM " + table + " AS o WHERE o." + KeyCol(k) +
         "=" + param + ")";
}

std::string StmtSql(const FileEntry& f, int index) {
  const std::string t = f.alias() + ".rec";
  const FileDef& def = f.def;
  const int nKeys = static_cast<int>(def.keys.size());
  if (index < kSqlFileStmts) {
    std::string cols = "data", vals = "?1", sets = "data=?1", seqs = "pos";
    for (int k = 0; k < nKeys; ++k) {
      std::string c = KeyCol(k), p = "?" + std::to_string(k + 2);
      cols += "," + c;
      vals += "," + p;
      sets += "," + c + "=" + p;
      seqs += "," + SeqExpr(def, k);
      if (Sequenced(def, k)) {
        cols += "," + SeqCol(k);
        vals += "," + NextSeq(t, k, p);
        sets += "," + SeqCol(k) + "=CASE WHEN " + c + "=" + p + " THEN " + SeqCol(k) + " ELSE " +
                NextSeq(t, k, p) + " END";
      }
    }
    switch (index) {
      case kSqlInsert: return "INSERT INTO " + t + "(" + cols + ") VALUES(" + vals + ")";
      case kSqlUpdate: return "UPDATE " + t + " SET " + sets + " WHERE pos=?" + std::to_string(nKeys + 2);
      case kSqlDelete: return "DELETE FROM " + t + " WHERE pos=?1";
      case kSqlByPos: return "SELECT data," + seqs + " FROM " + t + " WHERE pos=?1";
      case kSqlCount: return "SELECT count(*) FROM " + t;
    }
    return "";
  }
  int key = (index - kSqlFileStmts) / kKeyStmts;
  int kind = (index - kSqlFileStmts) % kKeyStmts;
  const std::string c = KeyCol(key);
  const bool seq = Sequenced(def, key);
  const std::string sel = "SELECT pos,data," + SeqExpr(def, key) + " FROM " + t;
  const std::string up = " ORDER BY " + c + (seq ? "," + SeqCol(key) : "") + ",pos LIMIT 1";
  const std::string down =
      " ORDER BY " + c + " DESC" + (seq ? "," + SeqCol(key) + " DESC" : "") + ",pos DESC LIMIT 1";
  // The place of a handle: key value, sequence among its duplicates, position.
  const std::string place = seq ? "(" + c + "," + SeqCol(key) + ",pos)" : "(" + c + ",pos)";
  const std::string here = seq ? "(?1,?2,?3)" : "(?1,?3)";
  switch (kind) {
    case kSqlFirst: return sel + up;
    case kSqlLast: return sel + down;
    case kSqlEqual: return sel + " WHERE " + c + "=?1" + up;
    case kSqlGreaterOrEqual: return sel + " WHERE " + c + ">=?1" + up;
    case kSqlGreater: return sel + " WHERE " + c + ">?1" + up;
    case kSqlLess: return sel + " WHERE " + c + "<?1" + down;
    case kSqlNext: return sel + " WHERE " + place + ">" + here + up;
    case kSqlPrevious: return sel + " WHERE " + place + "<" + here + down;
    case kSqlNextRun: return sel + " WHERE " + place + ">" + here + up.substr(0, up.size() - 1) + "?4";
    case kSqlPreviousRun: return sel + " WHERE " + place + "<" + here + down.substr(0, down.size() - 1) + "?4";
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
  f->remote = OnRemoteDrive(host);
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

namespace {

// Starts the SQLite transaction for a call on f. Attachments cannot change inside it: it takes
// in f and every other open file that fits, the most recently used first, on a connection whose
// main database lies in the folder of one of them.
int StartTransaction(FileEntry& f) {
  StoreState& s = S();
  std::vector<FileEntry*> others;
  for (auto& [id, o] : s.files) {
    if (o.get() != &f && o->handles > 0) others.push_back(o.get());
  }
  std::sort(others.begin(), others.end(), [](FileEntry* a, FileEntry* b) { return a->lastUse > b->lastUse; });
  std::vector<FileEntry*> plan = {&f};
  for (FileEntry* o : others) {
    if (static_cast<int>(plan.size()) >= AttachLimit()) break;
    plan.push_back(o);
  }
  // A super-journal on a workstation's own disk would be out of sight of the others.
  std::string dir = FolderOf(f.host);
  for (FileEntry* p : plan) {
    if (p->remote) {
      dir = FolderOf(p->host);
      break;
    }
  }
  if (dir != s.mainDir) {
    int st = MoveMainDatabase(dir);
    if (st) return st;
  }
  for (auto& [id, o] : s.files) {
    if (o->attached && std::find(plan.begin(), plan.end(), o.get()) == plan.end()) Detach(*o);
  }
  for (FileEntry* p : plan) {
    if (p->attached) continue;
    // Taking a file in reads its schema: one busy with another process's write gives 85 for
    // the call to be made again (the transaction has not begun); one that cannot be taken in at
    // all stays out of the transaction.
    int st = Attach(*p);
    if (st && (p == &f || st == kStatFileLocked)) return st;
  }
  int rc = Exec("BEGIN");
  if (rc != SQLITE_OK) return StatusOf(rc);
  // The transaction takes its files for writing before it reads any of them, as the original
  // record manager's transactions did. A transaction that reads a file first and writes it
  // later would get a busy answer at once when another workstation writes it (SQLite does not
  // wait where waiting could deadlock); taken first, the lock is waited for as usual. Only the
  // record-manager files are taken: the main database stays untouched.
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
  return 0;
}

}  // namespace

int UseFile(FileEntry& f) {
  StoreState& s = S();
  f.lastUse = ++s.clock;
  // SQLite ends a transaction of its own accord on some failures (disk full, I/O errors): what
  // follows must not be committed statement by statement as if it were still one transaction.
  if (s.txnRunning && sqlite3_get_autocommit(s.db)) return kStatIoError;
  if (s.txnPending && !s.txnRunning) return StartTransaction(f);
  if (!f.attached) {
    if (s.txnRunning) return kStatTooManyTxnFiles;
    if (!MakeRoom()) return kStatTooManyTxnFiles;
    int st = Attach(f);
    if (st) return st;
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
  const int nKeys = static_cast<int>(def.keys.size());
  for (int k = 0; k < nKeys; ++k) {
    sql += "," + KeyCol(k) + " BLOB NOT NULL";
    if (Sequenced(def, k)) sql += "," + SeqCol(k) + " INTEGER NOT NULL";
  }
  sql += ");";
  for (int k = 0; k < nKeys; ++k) {
    std::string c = KeyCol(k);
    sql += std::string("CREATE ") + (Sequenced(def, k) ? "" : "UNIQUE ") + "INDEX rec_" + c + " ON rec(" + c +
           (Sequenced(def, k) ? "," + SeqCol(k) : "") + ");";
  }
  sql += "PRAGMA user_version=" + std::to_string(kSchemaSequenced) + ";";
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

bool TransactionActive() { return S().txnRunning || S().txnPending; }

bool SequencedKey(const FileDef& def, int key) { return Sequenced(def, key); }

int InOneTransaction(const std::function<int()>& body) {
  StoreState& s = S();
  if (s.txnRunning) return body();
  int rc = Exec("BEGIN");
  if (rc != SQLITE_OK) return StatusOf(rc);
  int st = body();
  if (st == 0) {
    rc = Exec("COMMIT");
    if (rc != SQLITE_OK) st = StatusOf(rc);
  }
  if (!sqlite3_get_autocommit(s.db)) Exec("ROLLBACK");
  return st;
}

void NoteUse(FileEntry& f) { f.lastUse = ++S().clock; }

namespace {

constexpr size_t kHeaderBytes = 100;

// File systems whose pages another host may change behind this host's cache.
bool SharedAcrossHosts(long type) {
  switch (static_cast<unsigned long>(type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE
    case 0x00C36400:  // Ceph
    case 0x01021997:  // 9P
    case 0x5346414F:  // AFS
    case 0x73757245:  // Coda
    case 0x564C:      // NCP
    case 0x01161970:  // GFS2
    case 0x7461636F:  // OCFS2
    case 0x0BD00BD0:  // Lustre
    case 0x13661366:  // OrangeFS
      return true;
  }
  return false;
}

}  // namespace

HeaderView::~HeaderView() { Forget(); }

void HeaderView::Forget() {
  if (map_) munmap(const_cast<unsigned char*>(map_), kHeaderBytes);
  map_ = nullptr;
  tried_ = true;
}

bool HeaderView::Watch(const std::string& host, dev_t dev, ino_t ino) {
  if (tried_) return map_ != nullptr;
  tried_ = true;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat sb;
  struct statfs fs;
  bool ok = fstat(fd, &sb) == 0 && sb.st_dev == dev && sb.st_ino == ino &&
            sb.st_size >= static_cast<off_t>(kHeaderBytes) && fstatfs(fd, &fs) == 0 && !SharedAcrossHosts(fs.f_type);
  void* p = ok ? mmap(nullptr, kHeaderBytes, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
  CloseWhenSafe(fd);
  if (p == MAP_FAILED) return false;
  map_ = static_cast<const unsigned char*>(p);
  // Bytes 18 and 19 are 1 in the rollback-journal mode, the only one that counts every commit
  // there.
  if (map_[18] != 1 || map_[19] != 1) {
    munmap(p, kHeaderBytes);
    map_ = nullptr;
  }
  return map_ != nullptr;
}

uint32_t HeaderView::ChangeCounter() const {
  // Bytes 24-27, big-endian; one aligned word, read as it stands in the shared page.
  uint32_t raw = __atomic_load_n(reinterpret_cast<const uint32_t*>(map_ + 24), __ATOMIC_ACQUIRE);
  return __builtin_bswap32(raw);
}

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
