// The record-manager wrapper: the program's table of open record-manager files, the open-mode
// policy, the retry while a file is locked by another workstation, the status convention
// (0 or 19000 + record-manager status) and the record-manager trace lines.
#pragma once
#include <string>

// Statuses callers test (19000 + the record manager's own number).
constexpr int kBtvFileNotOpen = 19003;
constexpr int kBtvKeyNotFound = 19004;
constexpr int kBtvEndOfFile = 19009;
constexpr int kBtvFileNotFound = 19012;
constexpr int kBtvBufferTooShort = 19022;  // accepted by readers of variable-length records
constexpr int kBtvFileExists = 19059;
constexpr int kBtvRecordLocked = 19084;    // also "entity in use"
constexpr int kBtvFileLocked = 19085;
constexpr int kBtvFileTableFull = 19086;   // open with every slot 1..20 taken

// Slots 0..20; slot 0 is the scratch slot for calls that need no open file.
constexpr int kBtvSlots = 20;

// One record-manager call.
//   op      operation (0 open, 1 close, 2 insert, 3 update, 4 delete, 5 get equal, 6 next,
//           7 previous, 8 greater, 9 greater or equal, 10 less, 11 less or equal, 12 first,
//           13 last, 14 create, 15 stat, 19/20/21 transactions, 22 get position, 23 get
//           direct, 25 stop, 27 unlock, 28 reset; +50 key only, +100 wait lock, +200 no-wait)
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
