// STRUCTED: consolidation structure maintenance of the current group's structure named by
// field 17, with every entity of it locked; hands back to the calling manager's driver.
#include "lib/system/startup.h"
#include "lib/system/trace.h"
#include "programs/structed/consolmaint.h"
#include "programs/structed/structure.h"
#include "programs/structed/wiring.h"

int main() {
  WireStructed();
  StartProgramOrExit(kStructedTrace);
  try {
    return ConsolMaint();
  } catch (...) {
    // Run-time errors outside the procedures are traced and the program ends through the
    // release of its locks (registered at exit).
    TrapModuleError(kStructedTrace, 51, 0);
  }
  return 1;
}
