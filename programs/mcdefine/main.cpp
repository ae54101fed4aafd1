// MCDEFINE: defines the multi-calc groups of the manager in field 18 and starts a run through
// the flow list; ends by running the program named in the common data.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/calc/batchtable.h"
#include "lib/entitydb/entity_files.h"
#include "lib/system/guard.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"
#include "programs/mcdefine/mcmain.h"
#include "programs/mcdefine/mcstate.h"
#include "programs/mcdefine/wiring.h"

namespace {

// However the program ends (a key script that runs out, a failure), the group it holds is
// given back, so that no other station finds it in use.
void ReleaseAtExit() { GiveGroupBack(); }

}  // namespace

int main() {
  StartProgramOrExit(kMcDefineModule);
  WireMcDefine();
  McDefineState& s = McDefine();
  s.groupDir = EnvText("GID");
  s.manager = SysCtlFld(kFldManagerCode);
  s.state = SysCtlFld(kFldCurrentState);
  s.product = EnvText("QVP");
  InitScreen();

  int st = OpenEntityFiles();
  if (st == 0) st = OpenBatchTable(s.batchSlot);
  if (st != 0) {
    ProgramException("Error opening database.", st, kMcDefineModule);
    s.failed = true;
  } else {
    std::atexit(ReleaseAtExit);
    if (!TrappedAtModule(kMcDefineModule, [] { MultiCalcMain(); })) s.failed = true;
    GiveGroupBack();
    int dst = CloseEntityFiles();
    if (dst != 0) ProgramException("Error closing database.", dst, kMcDefineModule);
    int cst = CloseBatchFile(s.batchSlot);
    if (cst != 0) ProgramException("Error Closing Multi-Calc File", cst, kMcDefineModule);
  }

  const std::string next = SysCtl().ReturnProgram;
  if (!next.empty()) {
    std::string message;
    RunProgramInPlace(next, {}, message);
    fprintf(stderr, "mcdefine: cannot run %s: %s\n", next.c_str(), message.c_str());
    return 1;
  }
  return s.failed ? 1 : 0;
}
