// MGRSETUP: the manager configuration; ends by running the menu program QVP + "QVMENU.EXE".
#include <cstdio>
#include <string>

#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/wiring.h"
#include "programs/mgrsetup/mgrsetup.h"

int main() {
  StartProgramOrExit(kMgrSetupModule);
  // The hooks must be in place before MgrSetupMain, whose form fills in and locks fields through
  // them.
  Wire(FormHooks{.FieldEnterHook = MgrFieldEnter, .FieldExitHook = MgrFieldExit});
  int status = MgrSetupMain();
  SysCtl().ChainFlag.assign(1, '1');
  std::string menu = EnvText("QVP");
  menu.append("QVMENU.EXE");
  std::string message;
  // The menu is started whatever status holds; the lines below run only when this call comes back.
  RunProgramInPlace(menu, {}, message);
  std::fprintf(stderr, "mgrsetup: %s\n", message.c_str());
  return status != 0 ? kProgramFailedExitCode : 0;
}
