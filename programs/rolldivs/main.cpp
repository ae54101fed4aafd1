// ROLLDIVS: rolls the tax data of the current entity's divisions up into totals and hands
// control back through the end of the transfer.
#include "lib/entitydb/entity_files.h"
#include "lib/system/startup.h"
#include "lib/taxdata/taxdata.h"
#include "lib/ui/screen_output.h"
#include "programs/rolldivs/rollup.h"

int main() {
  StartProgramOrExit(kRollupTraceName);
  ResetEntityDbState();
  ResetTaxDataState();
  try {
    InitScreen();
    RunRollup();
  } catch (...) {
    // Whatever broke inside, the log, field 106 and the exit code still tell.
    EndRollupAfterError(51);
  }
}
