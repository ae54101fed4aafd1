// Error trace and trace levels: the program-wide error state and the handler convention.
#pragma once
#include <string>

// Program-wide error and trace state (one per running program; not carried across a chain).
struct TraceState {
  int TraceLevel = 0;
  std::string ProcTraceName;
  std::string ModuleTraceName;
  std::string ErrorProcName;
  int ErrorNumber = 0;
  int ErrorLine = 0;
  int LastRunTimeError = 0;
  int LastDosError = 0;
  std::string LastDosFile;
  int LastBtrieveError = 0;
  std::string LastBtrieveFile;
};

TraceState& Trace();
void ResetTraceState();

// What a local error handler does with a trapped run-time error: status := err, records
// ErrorNumber/ErrorLine/ErrorProcName, writes the error-trace line at level 1000 or more.
void TrapError(const std::string& procTraceName, int err, int line, int& status);
