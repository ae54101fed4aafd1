// What the expanded-memory manager answers about itself: whether there is expanded memory
// and how many of its 16 KB pages are free.
//
// The machine's page count is KELBRY_EMS_PAGES (unset, empty, not a number or 0: no expanded
// memory; at most 32767). The named stores themselves live beside this (handles.h); when they
// count their pages, UnallocatedPages() subtracts the pages this workstation's existing stores
// hold. Until then every page counts as free.
#pragma once

namespace ems {

// The machine's 16 KB pages; 0 = no expanded-memory manager.
int TotalPages();

// Pages not held by a store (function 42h's unallocated count).
int UnallocatedPages();

}  // namespace ems
