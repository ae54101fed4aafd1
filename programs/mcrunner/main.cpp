// MCRUNNER: the multi-calc runner, started through the flow list once per request handed to
// calculation; leaves its result in field 106 and hands over to the program named in the
// common data.
#include <cstdio>
#include <string>

#include "lib/system/guard.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "programs/mcrunner/runner.h"

int main() {
  StartProgramOrExit(kRunnerModuleName);
  int status = 0;
  if (!TrappedAtModule(kRunnerModuleName, [&] { status = RunnerEntry(); })) {
    // Whatever went wrong inside, the caller still finds a result in field 106.
    status = kErrInternal;
    SetSysCtlFld(kFldLastProgramStatus, NumText(status), "W");
  }
  const std::string next = SysCtl().ReturnProgram;
  if (!next.empty()) {
    std::string message;
    RunProgramInPlace(next, {}, message);
    fprintf(stderr, "mcrunner: cannot run %s: %s\n", next.c_str(), message.c_str());
    return 1;
  }
  return status == 0 ? 0 : 1;
}
