// The installation log INSTALL.LOG in the product directory (QVP): one fixed-width line of
// 107 bytes per manager of the family, in the order the managers were first recorded.
#pragma once
#include <string>
#include <vector>

constexpr char kInstallLogModule[] = "PNMGRINS";
constexpr char kInstallLogName[] = "INSTALL.LOG";
constexpr int kInstallLogRecordLen = 107;
constexpr int kInstallLogEntries = 10;  // what a reader's list holds

struct InstallLogRecord {
  std::string code;      // 2: QV, HN, HW, KB, YC, JR, JW, KG, HY
  std::string location;  // 65: drive + ":\" + directory + "\"
  std::string taxYear;   // 2: field 9 when written
  std::string command;   // 20: start-up command
  std::string field11;   // 4: field 11 when written
  std::string filler = std::string(12, '*');
};

// The 107 bytes of a line (fields blank-padded and cut to their widths, CR LF at the end).
std::string PackInstallLogRecord(const InstallLogRecord& r);
InstallLogRecord UnpackInstallLogRecord(const std::string& line);

// QVP + "INSTALL.LOG".
std::string InstallLogPath();

// Reads the log into records (at most capacity entries; count := how many). 53 when the log
// does not exist (count 0); otherwise 0, also after a read error, which is traced and skipped.
int LoadInstallLog(std::vector<InstallLogRecord>& records, int& count,
                   int capacity = kInstallLogEntries);

// Writes one entry: the entry of rec's code takes rec's values, or rec is appended. The log is
// written whole to a new file that then takes the old one's place, so a failure or a kill on
// the way leaves the old log as it was; it ends read-only. 0 or a run-time error.
int UpdateInstallLog(const InstallLogRecord& rec);

// The drives of the federal (HN) and state (JR) return managers as the log records them ("" when
// not installed) and the product directory's drive: what the backup and the restore read of the
// log. A log that cannot be read shows the exception screen; its status is returned.
struct ManagerDrives {
  std::string hendrel, jorvath, product;
};
int GetManDrives(ManagerDrives& drives);

// Sets the DOS attribute byte of a file; a failure is only recorded (LastDosError).
void SetFileAttrib(const std::string& fileName, int attr);
