// The SQLite side of the record manager: one connection per process with the open files
// attached to it (so that one transaction spans them, its super-journal beside its data files),
// the prepared statements of each file, file creation and the process-wide transaction.
#pragma once
#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/recmgr/keyspec.h"

namespace recmgr {

// Statements of a file: those of the whole file, then kKeyStmts per key.
enum FileStmt { kSqlInsert, kSqlUpdate, kSqlDelete, kSqlByPos, kSqlCount, kSqlFileStmts };
enum KeyStmt {
  kSqlFirst, kSqlLast, kSqlEqual, kSqlGreaterOrEqual, kSqlGreater, kSqlLess,
  kSqlNext, kSqlPrevious, kSqlDistinct, kSqlMax,
  kSqlNextRun, kSqlPreviousRun,  // as next and previous, up to ?4 records
  kKeyStmts
};
inline int KeyStmtIndex(int key, int kind) { return kSqlFileStmts + key * kKeyStmts + kind; }

// The first bytes of a database file mapped for reading without a lock: the file change
// counter there changes with every commit to the file, by any process.
class HeaderView {
 public:
  HeaderView() = default;
  ~HeaderView();
  HeaderView(const HeaderView&) = delete;
  HeaderView& operator=(const HeaderView&) = delete;
  // Maps the file's header once; false when the file cannot be watched so (a network file
  // system, where a read without a lock may see old bytes, or a journal mode other than rollback).
  bool Watch(const std::string& host, dev_t dev, ino_t ino);
  uint32_t ChangeCounter() const;
  // Stops watching for good (the file under the name is another one).
  void Forget();

 private:
  const unsigned char* map_ = nullptr;
  bool tried_ = false;
};

// One record-manager file known to this process (shared by every handle on it).
struct FileEntry {
  int id = 0;
  std::string host;
  dev_t dev = 0;
  ino_t ino = 0;
  FileDef def;
  bool remote = false;           // on a network drive of the drive table
  bool attached = false;
  bool touched = false;          // part of the running transaction
  uint64_t lastUse = 0;
  int handles = 0;
  std::unordered_map<int, sqlite3_stmt*> stmts;
  HeaderView header;
  std::string alias() const { return "f" + std::to_string(id); }
};
using FilePtr = std::shared_ptr<FileEntry>;

// The entry of an existing record-manager file, counted as one more handle.
// Returns 0, 12 (not found), 30 (not a record-manager file), 85 (busy) or 2.
int AcquireFile(const std::string& host, FilePtr& file);
// One handle fewer; the file leaves the connection when none is left.
void ReleaseFile(const FilePtr& file);

// Makes the file usable for the next statement: attached, and part of the transaction when
// one runs. Returns 0, 40 (a transaction already spans as many files as one connection holds)
// or a status of the failing step.
int UseFile(FileEntry& file);

// A prepared statement of the file (reset, bindings cleared); null when it cannot be prepared.
sqlite3_stmt* Stmt(FileEntry& file, int index);

// The record manager's status for an SQLite result code.
int StatusOf(int rc);

// Creates a file from its definition (a new file, or one that replaces the existing file).
int CreateRecMgrFile(const std::string& host, const FileDef& def);

// The process-wide transaction.
int BeginTransaction();
int EndTransaction();
int AbortTransaction();
bool TransactionRunning();
// A transaction begun by the caller, whether or not its first call has come.
bool TransactionActive();
// Runs body inside an SQLite transaction of its own unless the caller's runs (so that what it
// reads after its write is what it wrote): committed when body gives 0, rolled back otherwise.
// Returns body's status or the commit's.
int InOneTransaction(const std::function<int()>& body);
// Whether key k keeps its duplicates in a sequence of their own (their place is more than the
// position).
bool SequencedKey(const FileDef& def, int key);
// Counts a call on the file that needed no statement (for the choice of a file to detach).
void NoteUse(FileEntry& file);

// Closes a descriptor of a database file once SQLite can hold no lock on that file (closing
// any descriptor of a file drops the process's POSIX locks on it).
void CloseWhenSafe(int fd);

// Drops the connection and every entry (program start-up, reset, stop).
void ResetStore();
// In a child made by fork: drops the parent's connection and entries without using them.
void ForgetInheritedStore();

}  // namespace recmgr
