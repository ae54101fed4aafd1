#include "platform/ems/ems.h"

#include "platform/ems/handles.h"

namespace ems {

int TotalPages() { return EmsPageCount(); }

int UnallocatedPages() { return TotalPages(); }

}  // namespace ems
