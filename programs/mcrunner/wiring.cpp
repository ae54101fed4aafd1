// The runner's connections to the library's program hooks. The runner selects no entities to
// print, so the print-selection hook has nothing to do.
#include "lib/entitydb/entitylist.h"

namespace {
int RunnerEtpInit(ListControl&) { return 0; }
}  // namespace

int EtpInit(ListControl& lc) { return RunnerEtpInit(lc); }
