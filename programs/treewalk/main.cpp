// TREEWALK: calculation control of the current entity (field 8) in the current state
// (field 17), started through the flow list; leaves its result in field 106 and hands over to
// the program named in the common data (run alone, a failure is also its exit code 1).
#include <cstdio>
#include <string>

#include "lib/calc/calcerror.h"
#include "lib/calc/treewalk.h"
#include "lib/entitydb/entity_files.h"
#include "lib/system/guard.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/taxdata/taxdata.h"
#include "programs/treewalk/calcinit.h"

int main() {
  StartProgramOrExit(kCalcInitModuleName);
  ResetEntityDbState();
  ResetTaxDataState();
  ResetTreeWalkState();
  ResetCalcErrorState();

  int result = 0;
  if (!TrappedAtModule(kCalcInitModuleName, [&] {
        result = CalcInit(SysCtlFld(kFldCurrentState), SysCtlFld(kFldCurrentEntity));
      })) {
    // Whatever went wrong inside, the caller still finds a result in field 106.
    result = kErrInternal;
  }
  SetSysCtlFld(kFldLastProgramStatus, NumText(result), "");
  SetSysCtlFld(107, "0", "");
  SetSysCtlFld(112, "0", "W");

  return EndProgram("treewalk", result != 0);
}
