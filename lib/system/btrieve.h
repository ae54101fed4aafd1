// The record-manager wrapper: the program's table of open record-manager files, the open-mode
// policy, the retry while a file is locked by another workstation, the status convention
// (0 or 19000 + record-manager status) and the record-manager trace lines.
#pragma once
#include <string>

// Operations of BtrieveFar: the record manager's own numbers, as every caller names them.
constexpr int kOpOpen = 0;
constexpr int kOpClose = 1;
constexpr int kOpInsert = 2;
constexpr int kOpUpdate = 3;
constexpr int kOpDelete = 4;
constexpr int kOpGetEqual = 5;
constexpr int kOpGetNext = 6;
constexpr int kOpGetPrevious = 7;
constexpr int kOpGetGreater = 8;
constexpr int kOpGetGreaterOrEqual = 9;
constexpr int kOpGetLess = 10;
constexpr int kOpGetLessOrEqual = 11;
constexpr int kOpGetFirst = 12;
constexpr int kOpGetLast = 13;
constexpr int kOpCreate = 14;
constexpr int kOpStat = 15;
constexpr int kOpBeginTrans = 19;
constexpr int kOpEndTrans = 20;
constexpr int kOpAbortTrans = 21;
constexpr int kOpGetPosition = 22;
constexpr int kOpGetDirect = 23;
constexpr int kOpStop = 25;
constexpr int kOpUnlock = 27;
constexpr int kOpReset = 28;
// Added to a get: key and position only, no data; lock the record waiting while another holds
// it; lock it or fail at once with 84.
constexpr int kKeyOnly = 50;
constexpr int kWaitLock = 100;
constexpr int kNoWaitLock = 200;

// Open modes (the key number of an open).
constexpr int kOpenNormal = 0;
constexpr int kOpenAccelerated = -1;
constexpr int kOpenReadOnly = -2;
constexpr int kOpenVerify = -3;
constexpr int kOpenExclusive = -4;
// The install tool's variant only: a normal open without the drive and BIO rules.
constexpr int kOpenNormalPlain = -10;

// Which open the wrapper makes (wired through lib/system/wiring.h; default the standard one).
// The install tool's variant takes a slot given on an open as the file already open there
// (status 0, no call), looks a name up only when no slot is given, and knows kOpenNormalPlain.
enum BtrieveOpenVariant { kBtvOpenStandard = 0, kBtvOpenInstallTool = 1 };
struct BtrieveHooks {
  BtrieveOpenVariant openVariant = kBtvOpenStandard;
};

// Statuses callers test (19000 + the record manager's own number).
constexpr int kBtvInvalidOp = 19001;
constexpr int kBtvFileNotOpen = 19003;
constexpr int kBtvKeyNotFound = 19004;
constexpr int kBtvDuplicateKey = 19005;
constexpr int kBtvEndOfFile = 19009;
constexpr int kBtvFileNotFound = 19012;
constexpr int kBtvBufferTooShort = 19022;  // accepted by readers of variable-length records
constexpr int kBtvFileExists = 19059;
constexpr int kBtvRecordLocked = 19084;    // also "entity in use"
constexpr int kBtvFileLocked = 19085;
constexpr int kBtvFileTableFull = 19086;   // open with every slot 1..20 taken

// A status that ends a scan (no such key, or past the last record) rather than failing it.
inline bool BtvEndOfScan(int status) {
  return status == kBtvKeyNotFound || status == kBtvEndOfFile;
}

// Slots 0..20; slot 0 is the scratch slot for calls that need no open file.
constexpr int kBtvSlots = 20;

// One record-manager call.
//   op      operation (kOpOpen ... kOpReset above; + kKeyOnly, kWaitLock or kNoWaitLock)
//   slot    in/out: on open 0 = take the highest free slot; 0 after a failed open, a close
//           and every call made on slot 0
//   data    the data buffer (may be null when dataLen is 0)
//   dataLen in/out: the buffer's length; the record manager returns the length it used
//   key     in/out: on open and create the DOS file name; on a get the key value of the record
//           is written into its first bytes (key is grown to the key's length when shorter)
//   keyNum  key number; on open the open mode (0 normal, -1 accelerated, -3 verify)
// Returns 0 or 19000 + the record manager's status.
int BtrieveFar(int op, int& slot, void* data, int& dataLen, std::string& key, int keyNum);

// The file name under which the file of a slot was opened ("" when the slot is free or out of
// range), for the program-exception screen.
std::string BtrieveSlotFileName(int slot);

// Whether a slot holds an open file.
bool BtrieveSlotInUse(int slot);

// Program start-up: every slot free, counters cleared.
void ResetBtrieveState();
