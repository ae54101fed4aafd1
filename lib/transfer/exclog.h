// The data-transfer exception log (the print file GID + entity + state + "XA_.QVP"), the list
// of states a transfer may post to, and the end of a transfer program.
#pragma once
#include <string>
#include <vector>

// Modes of TransformErrorLog.
constexpr int kLogCreate = 1;
constexpr int kLogEntry = 2;
constexpr int kLogSummary = 3;
constexpr int kLogAppend = 4;
// Severities of an entry (any other value is a warning).
constexpr int kLogFatal = 1;
constexpr int kLogWarning = 2;

constexpr int kMaxInstalledStates = 60;

// The writer's state for the run.
struct ExceptionLogState {
  int fileNo = 0;
  int lineCount = 0;  // lines of the current page
  int page = 0;
  int errors = 0;     // fatal entries
  int warnings = 0;
};
ExceptionLogState& ExceptionLog();
void ResetExceptionLogState();

// The log's name: GID + field 8 + field 17 + "XA_.QVP".
std::string ExceptionLogName();

// Mode 1 creates the log (replacing one), 4 continues an existing one after a form feed, 2
// writes one entry (severity 1 fatal, otherwise a warning) and sets field 106, 3 writes the
// summary and closes the log. Returns 0 or a run-time error number.
int TransformErrorLog(int mode, int severity, int code, const std::string& message,
                      const std::string& record);

// The page header's seven lines and an entry's five (date "MM-DD-YYYY", time "HH:MM:SS").
std::vector<std::string> ExceptionLogHeader(const std::string& date, const std::string& time,
                                            int page);
std::vector<std::string> ExceptionLogEntry(int severity, int code, const std::string& message,
                                           const std::string& record);
std::vector<std::string> ExceptionLogSummary(int errors, int warnings);

// The group's states other than "FD" (at most 60), read with the entity files opened and
// closed again. The first failure of the read, else that of the close.
int LoadInstalledStates(std::vector<std::string>& states);

// Closes every DOS file, resets the record manager (every file of the program closed), then
// runs the return program of the common data when one is named, else ends the program. The
// exit code follows field 106: 0 blank, 1 after warnings, 2 after an error.
[[noreturn]] void EndTransfer();
