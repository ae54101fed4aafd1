// The DOS-file table: files opened by name through OpenCloseDOSFile are opened once, can be
// closed or deleted by number, looked up for the program-exception screen and closed together
// at the end of a program.
#pragma once
#include <string>

constexpr int kDosFileEntries = 20;

// Actions of OpenCloseDOSFile.
constexpr int kDosFileOpen = 0;
constexpr int kDosFileClose = 1;
constexpr int kDosFileCloseDelete = 2;
constexpr int kDosFileCloseAll = 3;
constexpr int kDosFileLookUp = 4;

// Flags of the open action.
constexpr int kDosFileMustExist = 1;
constexpr int kDosFileRewind = 2;
constexpr int kDosFileToEnd = 4;  // binary files only

// Open-mode word: low byte the kind of access, high byte access (low nibble) and sharing
// (high nibble).
constexpr int kModeInput = 0x01;
constexpr int kModeOutput = 0x02;
constexpr int kModeRandom = 0x04;
constexpr int kModeAppend = 0x08;
constexpr int kModeBinary = 0x20;

struct DosFileEntry {
  std::string name;  // as the caller gave it; empty = free
  int fileNo = 0;
  int mode = 0;
  int recLen = 0;
};

// action 0 open (or find) name; 1 close fileNo; 2 close fileNo and delete its file; 3 close
// every file of the program; 4 look up fileNo. Returns 0, -1 (action 4: not found) or a
// run-time error number (then fileNo = 0, LastDosError/LastDosFile set).
int OpenCloseDOSFile(int action, int& fileNo, std::string& name, int& mode, int& recLen,
                     int flags);

// Entry i (1-20) of the table.
const DosFileEntry& DosFileTableEntry(int i);

// Program start-up: an empty table.
void ResetDosFileState();
