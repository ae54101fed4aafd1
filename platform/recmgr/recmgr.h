// The record manager: keyed record files on SQLite, one database per file at the path the drive
// table resolves. Positions, record locks between processes, and transactions that span every
// file the process touches. Callers keep a 128-byte position block per open file.
//
// Each process has its own record manager (there is no resident one): its files are attached to
// one SQLite connection, so a transaction commits in all of them or in none, also when the
// process is killed. One connection holds at most 10 files: outside a transaction the files
// take turns; a transaction takes in the files open when its first call runs (up to 10), and a
// call in it on any other file is refused with 40. Record locks are single-record locks of the
// position block; they go with an update, a delete, an unlock, the next locked read, a close, a
// reset and the end of the process. Open modes other than read-only (-2) open normally.
//
// Duplicates of a key come back in the order they joined its value (a record whose key changes
// joins the end of its new value's). A run of plain get next or get previous calls outside a
// transaction reads ahead and answers from what it read while the file's change counter shows
// no commit since, by any process.
#pragma once
#include <string>

namespace recmgr {

constexpr int kPosBlockSize = 128;

// Operations.
enum Op {
  kOpOpen = 0, kOpClose = 1, kOpInsert = 2, kOpUpdate = 3, kOpDelete = 4,
  kOpGetEqual = 5, kOpGetNext = 6, kOpGetPrevious = 7, kOpGetGreater = 8,
  kOpGetGreaterOrEqual = 9, kOpGetLess = 10, kOpGetLessOrEqual = 11,
  kOpGetFirst = 12, kOpGetLast = 13, kOpCreate = 14, kOpStat = 15,
  kOpBeginTransaction = 19, kOpEndTransaction = 20, kOpAbortTransaction = 21,
  kOpGetPosition = 22, kOpGetDirect = 23, kOpStop = 25, kOpUnlock = 27, kOpReset = 28,
};
constexpr int kKeyOnly = 50;     // + a get: key and position only, no data
constexpr int kWaitLock = 100;   // + a get: lock the record, waiting while another holds it
constexpr int kNoWaitLock = 200; // + a get: lock the record, 84 at once when another holds it

// Open modes (key number of an open).
constexpr int kModeNormal = 0;
constexpr int kModeAccelerated = -1;
constexpr int kModeReadOnly = -2;
constexpr int kModeVerify = -3;
constexpr int kModeExclusive = -4;

// Statuses.
enum Status {
  kStatOk = 0,
  kStatInvalidOp = 1,
  kStatIoError = 2,
  kStatNotOpen = 3,
  kStatKeyNotFound = 4,
  kStatDuplicateKey = 5,
  kStatInvalidKeyNumber = 6,
  kStatDifferentKeyNumber = 7,
  kStatInvalidPositioning = 8,
  kStatEndOfFile = 9,
  kStatNotModifiable = 10,
  kStatInvalidFileName = 11,
  kStatFileNotFound = 12,
  kStatDiskFull = 18,
  kStatInactive = 20,
  kStatBufferLength = 22,
  kStatPageSize = 24,
  kStatCreateError = 25,
  kStatKeyCount = 26,
  kStatKeyPosition = 27,
  kStatRecordLength = 28,
  kStatKeyLength = 29,
  kStatNotRecMgrFile = 30,
  kStatTransactionActive = 37,
  kStatNoTransaction = 39,
  kStatTooManyTxnFiles = 40,
  kStatInvalidAddress = 43,
  kStatInvalidKeyFlags = 45,
  kStatAccessDenied = 46,
  kStatInvalidKeyType = 49,
  kStatFileExists = 59,
  kStatRecordLocked = 84,
  kStatFileLocked = 85,
};

// One call. op: the operation with its key-only or lock bias. posBlock: the caller's
// 128 bytes for the file (filled by open, read by every call on that file). data/dataLen:
// the data buffer and its length (in/out). key: the key buffer (in/out; on open and create the
// file name, which ends at the first blank or zero byte). keyNum: the key number, or the open
// mode on open, or -1 on a create that must not replace an existing file.
// Returns the record manager's status.
int RecMgrCall(int op, char* posBlock, void* data, int& dataLen, std::string& key, int keyNum);

// Closes every file of this process, drops its locks and its transaction (program start-up,
// tests).
void ResetRecMgrState();

// The wait for a file busy with another process's write, in milliseconds.
constexpr int kBusyWaitMs = 40;

}  // namespace recmgr
