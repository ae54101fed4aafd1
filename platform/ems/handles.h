// The expanded-memory manager's handle calls, standing in for the LIM driver: named one-page
// handles that outlive the program, the page frame and word access into the mapped page.
//
// A handle's page is a 16 KB POSIX shared-memory object named after the handle, so a later
// program of the same workstation finds it by name. Objects are kept per user and per
// installation (the drive table), created readable and writable by their owner only, and an
// object that is not the caller's own, or that others could read, is not taken. The page count
// of the machine is KELBRY_EMS_PAGES (unset or 0: no expanded memory).
#pragma once
#include <string>

constexpr int kEmsPageSize = 16384;
constexpr int kEmsStampSize = 64;  // beside the page, for a store's own bookkeeping

// Number of 16 KB pages the machine has (KELBRY_EMS_PAGES; 0 = no expanded memory).
int EmsPageCount();

// Pages held by the stores of this user and installation (named or merely allocated).
int EmsPagesInUse();

// Segment of the page frame; 0 when there is no expanded memory.
int PageFrameSegment();

// Handle of the page named name (exactly), -1 when none exists or it is not ours.
int FindNamedHandle(const std::string& name);

// Allocates one page; handle := -1 when no page is free. The page is private until named.
void AllocateStorePage(int& handle);

// Names an allocated handle; status 0, or -1 when the handle is unknown, already named or the
// name is taken.
void SetHandleName(int handle, const std::string& name, int& status);

// Maps the handle's page into the page frame: 0 or -1.
int MapStorePage(int handle);

// 16-bit words at segment:offset; only the page frame is reachable. Writes outside the mapped
// page are dropped, reads there give 0.
void StoreFarWord(int segment, int offset, int value);
int ReadFarWord(int segment, int offset);

// Byte blocks in the mapped page (same rules as the word calls; a block that would leave the
// page is not copied and reads as empty).
void StoreFarBytes(int segment, int offset, const std::string& bytes);
std::string ReadFarBytes(int segment, int offset, int length);

// The stamp kept beside a handle's page (kEmsStampSize bytes); "" for an unknown handle.
std::string HandleStamp(int handle);
void SetHandleStamp(int handle, const std::string& stamp);

// Program start-up: forgets the handles this program knew (the pages stay).
void ResetEmsHandles();

// Frees every page of this user and installation, as a restart of the memory manager would.
// The system never calls it; tests and the sample builder do.
void ReleaseAllEmsPages();
