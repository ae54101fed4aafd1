// What the expanded-memory manager answers about itself: whether there is expanded memory
// and how many of its 16 KB pages are free.
//
// The machine's page count is the one the handle calls use (handles.h: KELBRY_EMS_PAGES, 0 = no
// expanded memory). UnallocatedPages() subtracts the pages the stores of this user and
// installation hold.
#pragma once

namespace ems {

// The machine's 16 KB pages; 0 = no expanded-memory manager.
int TotalPages();

// Pages not held by a store (function 42h's unallocated count).
int UnallocatedPages();

}  // namespace ems
