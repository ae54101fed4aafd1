// MCLISTER: the listing of multi-calc groups, started from outside the system; leaves its
// result in field 106 and hands over to the program named in the common data.
#include <cstdio>
#include <string>

#include "lib/system/guard.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/ui/screen_output.h"
#include "programs/mclister/listing.h"

int main() {
  StartProgramOrExit(kListerModuleName);
  if (!TrappedAtModule(kListerModuleName, [] {
        InitScreen();
        PrintBatchRpt();
      })) {
    // Whatever went wrong inside, the caller still finds a result in field 106.
    SetSysCtlFld(kFldLastProgramStatus, "1", "W");
  }
  const std::string next = SysCtl().ReturnProgram;
  if (!next.empty()) {
    std::string message;
    RunProgramInPlace(next, {}, message);
    fprintf(stderr, "mclister: cannot run %s: %s\n", next.c_str(), message.c_str());
    return 1;
  }
  return SysCtlFld(kFldLastProgramStatus) == "0" ? 0 : 1;
}
