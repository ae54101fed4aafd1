// SAFEKEEP: the backup of the current group, started with the workstation's control record
// loaded; ends by running the calling manager's driver in its place.
#include <cstdio>
#include <string>

#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/entitylist.h"
#include "lib/system/dosfile.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/wiring.h"
#include "lib/ui/codelist.h"
#include "lib/ui/formedit.h"
#include "lib/ui/screen_output.h"
#include "programs/safekeep/safekeep.h"

namespace {

int NoEntitiesToPrint(ListControl&) { return 0; }

}  // namespace

int main() {
  StartProgramOrExit(kSafekeepModule);
  // The hooks are set before the first screen, so that forms and lists find them from the start.
  Wire(FormHooks{.FieldExitHook = SafekeepFieldExit, .FormAcceptHook = SafekeepFormAccept});
  Wire(EntityListHooks{.EtpInit = NoEntitiesToPrint});
  Wire(CodeListHooks{.store = kCodeListRecordManager});
  // Read before the backup runs and kept as a copy, because it names the program started at the
  // end.
  const std::string manager = SysCtlFld(kFldManagerCode).substr(0, 2);
  InitScreen();
  ShowScreenTitle("Backup Group/Entity Data");
  ShowStatusLine(0);

  GetManDrives();
  bool failed = OpenDB() != 0;
  // The screen runs only when the database opened. CloseDB is called in both cases.
  if (!failed) failed = BackupScreen() != 0;
  CloseDB();
  int fileNo = 0, mode = 0, recLen = 0;
  std::string none;
  // Closes the DOS files still open before another program takes this one's place.
  OpenCloseDOSFile(kDosFileCloseAll, fileNo, none, mode, recLen, 0);

  std::string driver = EnvText("MP") + manager + "DRVMOD";
  std::string message;
  // Returns only when the driver could not be started, so the lines below handle that case. The
  // driver is tried even after a failed backup, and the exit code tells how the backup went.
  RunProgramInPlace(driver, {}, message);
  std::fprintf(stderr, "safekeep: %s\n", message.c_str());
  return failed ? kProgramFailedExitCode : 0;
}
