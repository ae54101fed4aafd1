// The install tool's operations on one manager's files: its master control file (dir + code +
// "FDSCTL."), update control file ("FDSCNW"), state/module list file ("FDDC" + suffix),
// checksum lists and the module registration list. Every rewritten file goes through a new
// file renamed over the old one.
#pragma once
#include <string>

constexpr char kSetupTraceName[] = "SETUPMOD";
constexpr int kSetupFailed = 95;
constexpr int kSetupBadCommandLine = 99;

// The program-wide state: the last run-time error the program's own handler trapped.
struct SetupState {
  int ToolError = 0;
};
SetupState& Setup();
void ResetSetupState();

int InstallModule(const std::string& code, const std::string& id, const std::string& kind,
                  const std::string& type, const std::string& dir, const std::string& flag);
int UnInstallModule(const std::string& code, const std::string& id, const std::string& dir);
int MergeCRCFiles(const std::string& code, const std::string& id, const std::string& selector,
                  const std::string& dir);
int UpdateDC(const std::string& dir, const std::string& code, const std::string& id);
int GetSCDrive(const std::string& dir, const std::string& code, const std::string& n);
int SetSCDrive(const std::string& dir, const std::string& code, const std::string& n,
               const std::string& value);
// op "-R" clears read-only, "+R" sets it, "-H" clears hidden, "+H" sets it (anything else: "-R")
// on every file matching fileSpec; 53 when none matches.
int DoAttribs(const std::string& op, const std::string& fileSpec);

// One run: the raw command line (as DOS passed it) to the exit code (before its low byte).
int RunSetupCommand(const std::string& rawLine);
