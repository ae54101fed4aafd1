// The workstation's system-control record, other managers' control files, the directory
// functions, and the common data a program hands to the program it runs in its place.
#pragma once
#include <cstdint>
#include <string>

constexpr int kSysCtlFields = 300;
constexpr int kSysCtlFieldWidth = 10;
constexpr int kSysCtlRecordLen = kSysCtlFields * kSysCtlFieldWidth;

// Fields of the record that the library and the programs read or set by number. The directory
// functions below compose their paths from further fields, given in their own formulas.
constexpr int kFldRelease = 1;
constexpr int kFldVideoSetting = 2;
constexpr int kFldEntityFedId = 3;
constexpr int kFldCurrentGroup = 4;
constexpr int kFldProductCode = 6;
constexpr int kFldFileSuffix = 7;
constexpr int kFldCurrentEntity = 8;
constexpr int kFldTaxYear = 9;
constexpr int kFldInstallQualifier = 11;
constexpr int kFldDefaultTraceLevel = 12;
constexpr int kFldCurrentState = 17;
constexpr int kFldManagerCode = 18;
constexpr int kFldStationId = 21;
constexpr int kFldDataDrive = 55;
constexpr int kFldBatchRunId = 98;
constexpr int kFldEmsPages = 99;
constexpr int kFldSdVariant = 105;
constexpr int kFldLastProgramStatus = 106;
constexpr int kFldPrintOptions = 108;
constexpr int kFldRunStartFlag = 109;
constexpr int kFldHelpSuffixOB = 126;
constexpr int kFldEntityStatusText = 128;      // characters 1-10 of the current entity's status
constexpr int kFldEntityStatusTextTail = 129;  // and characters 11-13
constexpr int kFldSysDirFlag = 139;
constexpr int kFldProductTitle = 151;          // 151-154
constexpr int kFldFileNameParam = 163;         // 163-167
constexpr int kFldFlowList = 168;              // 168-192
constexpr int kFldTransferSource = 198;
constexpr int kFldRunProgress = 218;
constexpr int kFldRunCounts = 219;
constexpr int kFldSavedUserContext = 234;

// Exit code of a program ended by the control-file failure screen.
constexpr int kSysCtlFailureExitCode = 3;

// The module's program-wide state. The first five members are the common data, in the order
// they are handed over.
struct SysCtlState {
  std::string record = std::string(kSysCtlRecordLen, '\0');  // the loaded record
  int16_t SysCtlFileNo = 0;   // 0 = not loaded from a file
  std::string SysCtlFileName;  // as found in the current directory; empty = none
  std::string ChainFlag;
  std::string ReturnProgram;
  // The one other manager's control file held in memory.
  std::string otherName;
  std::string otherRecord;
};

SysCtlState& SysCtl();
void ResetSysCtlState();

// Field n (1-300) with trailing blanks removed; empty for n outside 1-300. Loads first.
std::string SysCtlFld(int n);
// Field n := value cut or blank-padded to 10; mode "W" (any case) writes the record through
// when a control file was found. n outside 1-300 changes nothing.
void SetSysCtlFld(int n, const std::string& value, const std::string& mode);
// Reads the record once from the first "??FDSC" + WSID file of the current directory; 0.
int LoadSysCtl();

// Fields 151-154 as one text, trailing blanks removed; empty without a control file.
std::string SysCtlHeader();
// -1 when the first character of field 139 is not a blank, else 0.
int SysCtlFlag139();

// Field n of the control file dir + code + "FDSC" + suffix (one such file is cached).
std::string OtherSysCtlFld(const std::string& dir, const std::string& code,
                           const std::string& suffix, int n);
// Sets field n of that file and rewrites the whole file (created when missing).
void SetOtherSysCtlFld(const std::string& dir, const std::string& code, const std::string& suffix,
                       int n, const std::string& value);

// Directory functions; each result ends in "\".
std::string HomeDir();
std::string DataDir();
std::string WorkDir();
std::string SpoolDir();
std::string PrintDir();
std::string SysDir();
std::string TempDir();
std::string SysCtlPath65();
std::string SysCtlPath81();
std::string SysCtlPath68();
std::string SysCtlPath56();
// drive is filled in when empty (WK, else field base + 2).
std::string SysCtlDirAt(std::string& drive, int base);
std::string DataDirSlashed();

// The control-file failure screen and the end of the program (exit code
// kSysCtlFailureExitCode): a run-time error err at line while the workstation control file
// was read or written under file number fileNo.
[[noreturn]] void SysCtlFailure(int fileNo, int err, int line);

// The failure screen's text lines (row 2 on), for the screen and for tests.
std::string SysCtlFailureText(const std::string& fileName, int fileNo, int err, int line);
