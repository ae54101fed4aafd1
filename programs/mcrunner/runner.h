// MCRUNNER's entry: one start of the multi-calc runner. It writes the outcome of the request
// handed to calculation at the previous entry to the audit trail, takes the next request,
// checks it and skips it with an audit line when a check fails, or makes it current, writes
// its options to the calculation control file and queues the calculation steps. With no
// request left it closes the audit trail, restores the user's entity and state and clears the
// run's fields. All that lasts between entries is in fields 218, 219 and 234 and the files.
#pragma once
#include <string>

inline constexpr char kRunnerModuleName[] = "MCRUNNER";

// The final status of the entry (0 = good), also left in field 106 and written through.
int RunnerEntry();

// The exception screen with message, error and procName; returns error and sets it to 0.
int ReportFileError(const std::string& message, int& error, const std::string& procName);
