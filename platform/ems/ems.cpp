/*
 * Works out page totals from the handle calls, storing nothing itself.
 */
#include "platform/ems/ems.h"

#include "platform/ems/handles.h"

namespace ems {

int TotalPages() { return EmsPageCount(); }

int UnallocatedPages() {
  const int free = TotalPages() - EmsPagesInUse();
  // Named pages outlive a lowered setting: 2 in total with 3 in use gives 0.
  return free > 0 ? free : 0;
}

}  // namespace ems
