// The option screens run in MCDEFINE, which keeps its pick lists in the record-manager store;
// this test binary does the same.
#include "lib/system/wiring.h"
#include "lib/ui/codelist.h"

namespace {
const ScopedWiring<CodeListHooks> kStore(CodeListHooks{.store = kCodeListRecordManager});
}  // namespace
