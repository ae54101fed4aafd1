/*
 * Keeps the paged text log of a data transfer, and also supplies the transfer's list of states and
 * its exit. TransformErrorLog is the way in: its mode opens the log, adds an entry or closes it
 * with totals. The shared ExceptionLogState carries the file number, page position and counts
 * between calls, so an open has to come before entries and the summary. Entries leave their
 * severity in field 106, from which EndTransfer chooses the exit code.
 */
#include "lib/transfer/exclog.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/records.h"
#include "lib/entitydb/states.h"
#include "lib/system/btrieve.h"
#include "lib/system/dosfile.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/ui/exception.h"
#include "platform/dos/basicfile.h"

namespace {

const char kModuleName[] = "PNTFXLog";
constexpr int kPageLines = 56;
// Has to match the number of lines ExceptionLogEntry returns, or the page breaks drift.
constexpr int kEntryLines = 5;
constexpr int kHeaderLines = 9;

const std::string kRule(80, '-');

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A number as PRINT # writes it: a blank (or the sign) before it and a blank after it.
std::string PrintNumber(long n) { return NumText(n) + " "; }

std::string CodeText(int code) {
  switch (code) {
    case 52: return " - Bad File Name";
    case 61: return " - Disk Full";
    case 68: return " - Disk Not Available";
    case 70: return " - Permission Denied";
    case 71: return " - Disk Not Ready";
    case 75: return " - File Access Error";
    case 76: return " - Invalid Path Name";
    default: return "";
  }
}

int WriteLines(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    if (int rc = basic::PrintLine(ExceptionLog().fileNo, l)) return rc;
  return 0;
}

int WriteExceptionLogHeader() {
  ExceptionLogState& s = ExceptionLog();
  // The page number is 0 until the first header, so no form feed goes ahead of page 1; OpenLog
  // writes its own when it continues an existing file.
  if (s.page > 0)
    if (int rc = basic::Print(s.fileNo, "\f")) return rc;
  ++s.page;
  s.lineCount = kHeaderLines;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char d[16], t[16];
  std::strftime(d, sizeof d, "%m-%d-%Y", &tm);
  std::strftime(t, sizeof t, "%H:%M:%S", &tm);
  return WriteLines(ExceptionLogHeader(d, t, s.page));
}

int OpenLog(int mode) {
  ExceptionLogState& s = ExceptionLog();
  std::string name = ExceptionLogName();
  int no = basic::FreeFile();
  int rc = no == 0 ? basic::kErrTooManyFiles
                   : basic::Open(name, no, mode == kLogCreate ? basic::Mode::Output
                                                              : basic::Mode::Append);
  if (rc == 0) {
    s.fileNo = no;
    if (mode == kLogAppend) rc = basic::Print(no, "\f");
  }
  if (rc != 0) {
    ProgramException("Error opening error log file", rc, "TransformErrorLog");
    return rc;
  }
  // The totals start again so that the summary covers this log alone.
  s.errors = 0;
  s.warnings = 0;
  return WriteExceptionLogHeader();
}

int WriteEntry(int severity, int code, const std::string& message, const std::string& record) {
  ExceptionLogState& s = ExceptionLog();
  // A header sets the count to 9 and each entry adds 5, so the tenth entry starts at 54 and the
  // eleventh, at 59, goes to a new page.
  if (s.lineCount == 1 || s.lineCount > kPageLines)
    if (int rc = WriteExceptionLogHeader()) return rc;
  int rc = WriteLines(ExceptionLogEntry(severity, code, message, record));
  // Counting and field 106 go ahead even when the entry's lines could not be written, so the exit
  // code still shows the problem.
  if (severity == kLogFatal) {
    ++s.errors;
    SetSysCtlFld(106, "2", "W");
  } else {
    ++s.warnings;
    // A warning after an error must not lower the result from 2 to 1.
    if (SysCtlFld(106) != "2") SetSysCtlFld(106, "1", "W");
  }
  s.lineCount += kEntryLines;
  return rc;
}

int WriteSummary() {
  ExceptionLogState& s = ExceptionLog();
  int rc = WriteLines(ExceptionLogSummary(s.errors, s.warnings));
  // The file is closed even after a failed write, and the write's error is then the one returned.
  const int crc = basic::Close(s.fileNo);
  s.fileNo = 0;
  return rc ? rc : crc;
}

}  // namespace

// Built at the first call, so it is there even for code that runs during static initialisation.
ExceptionLogState& ExceptionLog() {
  static ExceptionLogState s;
  return s;
}

void ResetExceptionLogState() { ExceptionLog() = ExceptionLogState(); }

namespace {
const StartupReset kStartupReset(ResetExceptionLogState);
}  // namespace

std::string ExceptionLogName() { return Env("GID") + SysCtlFld(8) + SysCtlFld(17) + "XA_.QVP"; }

std::vector<std::string> ExceptionLogHeader(const std::string& date, const std::string& time,
                                            int page) {
  std::string names;
  // Held by reference, so that it shows the record as loaded by the next statement; a copy made
  // here would keep the content from before the load.
  const std::string& rec = SysCtl().record;
  SysCtlFld(1);  // loads the record
  // Each name takes 10 characters: field 163 starts at offset 1620 and field 167 at 1660. A record
  // shorter than 1660 characters would make substr throw.
  for (int f = 163; f <= 167; ++f) names += rec.substr(static_cast<size_t>(f - 1) * 10, 10);
  return {"",
          "DATE: " + date + "          DATA TRANSFER EXCEPTION LOG                ENTITY: " +
              SysCtlFld(8),
          "TIME: " + time + std::string(54, ' ') + "GROUP: " + SysCtlFld(4),
          "WSID: " + Env("WSID") + "/" + SysCtlFld(21),
          std::string(71, ' ') + "PAGE " + PrintNumber(page),
          "File Name: " + names,
          kRule};
}

std::vector<std::string> ExceptionLogEntry(int severity, int code, const std::string& message,
                                           const std::string& record) {
  std::vector<std::string> lines;
  if (severity == kLogFatal) {
    lines.push_back("FATAL ERROR DURING DATA TRANSFER: " + message);
    lines.push_back("Fatal error code: " + PrintNumber(code) + CodeText(code));
  } else {
    lines.push_back("WARNING IN DATA TRANSFER: " + message);
    lines.push_back("Warning code    : " + PrintNumber(code));
  }
  lines.push_back("Record          : " + record);
  lines.push_back("Module occurence: " + PrintNumber(0));
  lines.push_back(kRule);
  return lines;
}

std::vector<std::string> ExceptionLogSummary(int errors, int warnings) {
  // Warnings alone still count as success; one fatal entry changes this line.
  return {errors == 0 ? "Data transfer completed successfully" : "Data transfer terminated abnormally",
          "Total number of warnings: " + PrintNumber(warnings),
          "Total number of errors  : " + PrintNumber(errors)};
}

int TransformErrorLog(int mode, int severity, int code, const std::string& message,
                      const std::string& record) {
  int rc = 0;
  switch (mode) {
    case kLogCreate:
    case kLogAppend: rc = OpenLog(mode); break;
    case kLogEntry: rc = WriteEntry(severity, code, message, record); break;
    case kLogSummary: rc = WriteSummary(); break;
    // An unknown mode writes nothing and gives 0.
    default: break;
  }
  if (rc > 0) WriteErrorTrace(kModuleName, 0, rc);
  return rc;
}

int LoadInstalledStates(std::vector<std::string>& states) {
  states.clear();
  int status = OpenEntityFiles();
  if (status != 0) return status;
  std::string rec;
  int read = GetFirstState(rec, 2);
  while (read == 0) {
    const std::string code = rec.substr(0, 2);
    // States past the limit are read but not kept, so the scan still runs to its end.
    if (code != "FD" && states.size() < static_cast<size_t>(kMaxInstalledStates))
      states.push_back(code);
    read = GetNextState(rec, 2);
  }
  // Reaching the end is the normal finish and counts as success.
  if (read == kBtvEndOfFile) read = 0;
  const int closed = CloseEntityFiles();
  return read != 0 ? read : closed;
}

void EndTransfer() {
  int fileNo = 0, mode = 0, recLen = 0;
  std::string none;
  OpenCloseDOSFile(kDosFileCloseAll, fileNo, none, mode, recLen, 0);
  int slot = 0, len = 0;
  std::string key;
  BtrieveFar(28, slot, nullptr, len, key, 0);
  const std::string result = SysCtlFld(106);
  const int code = result == "2" ? 2 : result == "1" ? 1 : 0;
  const std::string next = SysCtl().ReturnProgram;
  if (!next.empty()) {
    std::string message;
    // A return from this call is treated as a failed start. The exit code is then at least 1, so
    // that the caller does not take a failed hand-over for success.
    RunProgramInPlace(next, {}, message);
    fprintf(stderr, "cannot run %s: %s\n", next.c_str(), message.c_str());
    std::exit(code == 0 ? 1 : code);
  }
  std::exit(code);
}
