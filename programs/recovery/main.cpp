// RECOVERY: the restore of a backup set into the current group, started with the workstation's
// control record loaded; ends by running the calling manager's driver in its place.
#include <cstdio>
#include <string>

#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/entitylist.h"
#include "lib/system/dosfile.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/wiring.h"
#include "lib/ui/formedit.h"
#include "lib/ui/screen_output.h"
#include "programs/recovery/recovery.h"

namespace {

int NoEntitiesToPrint(ListControl&) { return 0; }

}  // namespace

int main() {
  StartProgramOrExit(kRecoveryModule);
  Wire(FormHooks{.FieldExitHook = RecoveryFieldExit, .FormAcceptHook = RecoveryFormAccept});
  Wire(EntityListHooks{.EtpInit = NoEntitiesToPrint});
  const std::string manager = SysCtlFld(kFldManagerCode).substr(0, 2);
  InitScreen();
  ShowScreenTitle("Restore Group/Entity Data");
  ShowStatusLine(0);

  GetManDrives();
  bool failed = OpenDB() != 0;
  if (!failed) failed = RestoreScreen() != 0;
  CloseDB();
  InitScreen();
  ShowScreenTitle("Restore Group/Entity Data");
  int fileNo = 0, mode = 0, recLen = 0;
  std::string none;
  OpenCloseDOSFile(kDosFileCloseAll, fileNo, none, mode, recLen, 0);
  failed = failed || Recovery().failed;

  std::string driver = EnvText("MP") + manager + "DRVMOD";
  std::string message;
  RunProgramInPlace(driver, {}, message);
  std::fprintf(stderr, "recovery: %s\n", message.c_str());
  return failed ? kProgramFailedExitCode : 0;
}
