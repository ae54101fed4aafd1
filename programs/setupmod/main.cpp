// SETUPMOD: run by the installer, once per step, with one comma-separated operation list; ends
// with the exit code the installer tests (0, 95 failed, 99 bad command line, a drive number for
// "G" and a location query of "I", the attribute status for "-R").
#include <string>

#include "lib/system/btrieve.h"
#include "lib/system/startup.h"
#include "lib/system/wiring.h"
#include "lib/ui/screen_output.h"
#include "platform/screen/screen.h"
#include "programs/setupmod/setupops.h"
#include "programs/setupmod/tables.h"

int main(int argc, char** argv) {
  // The help viewer reads its files through the install tool's own open policy.
  Wire(BtrieveHooks{.openVariant = kBtvOpenInstallTool});
  StartProgramOrExit(kSetupTraceName);
  ResetSetupState();
  ResetSetupTables();
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  int rc = kSetupFailed;
  try {
    InitScreen();
    rc = RunSetupCommand(line);
  } catch (...) {
    rc = kSetupFailed;
  }
  scr::Close();
  // DOS passes on the low byte (a blank drive field's -32 arrives as 224).
  return rc & 0xFF;
}
