// Program start-up and the hand-over to the program run in place of this one.
#pragma once
#include <string>
#include <vector>

#include "lib/system/wiring.h"  // StartupReset

// Exit code of a program whose start-up was refused (bad WSID, refused common data).
constexpr int kStartRefusedExitCode = 2;
// Exit code of a program that ends after a failure with no return program to hand over to (it
// ran alone), or whose return program cannot be run.
constexpr int kProgramFailedExitCode = 1;

// Whether a WSID value can stand in file names and in the control-file pattern: no wildcard,
// separator, blank, control or other character DOS refuses in a name (an empty value is
// allowed). 0, or -1 with message.
int CheckWsid(const std::string& wsid, std::string& message);

// Start of every program: checks WSID before anything is touched; resets the library's
// program-wide states; takes over the common data handed over through KELBRY_COMMON; sets the
// trace level (TESTFLAG, else field 12) and ProcTraceName := traceName.
// Returns 0, or -1 with message when the start is refused (nothing half-loaded).
int StartProgram(const std::string& traceName, std::string& message);

// StartProgram, and on refusal the message on standard error and exit code
// kStartRefusedExitCode.
void StartProgramOrExit(const std::string& traceName);

// Every lib/system module state (and the platform states below them) back to its start.
void ResetSystemModules();

// ResetSystemModules and every registered reset (StartupReset, lib/system/wiring.h).
void ResetAllModules();

// Runs dosProgram in place of this program, handing over the common data. Returns only on
// failure: a run-time error number or -1, with message.
int RunProgramInPlace(const std::string& dosProgram, const std::vector<std::string>& args,
                      std::string& message);

// End of a program: runs the return program of the common data in place of this one. A program
// that runs alone (no return program) gets the exit code for whoever started it: 0, or
// kProgramFailedExitCode after a failure, so that scripts and users see it. Returns that code;
// also kProgramFailedExitCode, with a message on standard error, when the return program cannot
// be run.
int EndProgram(const std::string& programName, bool failed);
