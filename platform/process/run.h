// Running programs: a DOS program path resolved through the drive table to an executable,
// run in place of this one (with the common data) or as a child; command lines for the
// command shell through /bin/sh -c with their first word resolved the same way.
#pragma once
#include <string>
#include <vector>

#include "platform/process/common_data.h"

namespace proc {

// A DOS program path (C:\QV\TREEWALK.EXE) to the host executable. Without an extension the
// name is also tried with .EXE and .COM. Returns 0 or a run-time error: 53 not found, 76 path
// not found, 68 unknown drive, 75 a directory, 70 not executable.
int ResolveProgram(const std::string& dosPath, std::string& host);

// Called just before this process is replaced by RunInPlace (the screen back end restores
// the terminal there). One hook; nullptr clears it. Children leave the screen as it is.
void SetBeforeExecHook(void (*hook)());

// Runs dosProgram in place of this program: writes the common data to the workstation's
// hand-over file, names it in KELBRY_COMMON and replaces the process. Returns only on failure:
// a run-time error number (the hand-over file is then removed again) or -1 with message.
int RunInPlace(const std::string& dosProgram, const std::vector<std::string>& args,
               const CommonData& data, const std::string& wsid, std::string& message);

// Runs dosProgram as a child and waits. exitCode: its exit code, or 128 + signal.
// Returns 0 or a run-time error number (resolution, or 57 when it could not be started).
int RunChild(const std::string& dosProgram, const std::vector<std::string>& args, int& exitCode);

// RunChild with the child's standard output written to outputFile (a host path, created anew,
// as a command line's ">file" gave it).
int RunChildTo(const std::string& dosProgram, const std::vector<std::string>& args,
               const std::string& outputFile, int& exitCode);
// The same in two steps: the child is started (pid) and waited for later, so that the caller
// works meanwhile. Every started child must be waited for.
int StartChildTo(const std::string& dosProgram, const std::vector<std::string>& args,
                 const std::string& outputFile, int& pid);
int WaitChild(int pid, int& exitCode);
// Runs a command line through /bin/sh -c; a first word that resolves to a program through the
// drive table is replaced by that program's host path, other words stay as given. An empty
// line starts an interactive shell. Returns 0 or 57; exitCode as for RunChild.
int RunShell(const std::string& commandLine, int& exitCode);

}  // namespace proc
