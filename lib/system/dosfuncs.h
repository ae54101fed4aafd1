// DOS file and directory functions: directory search, attributes, handles and dates, the
// buffered copy, free space, the current and remote drive, a far memory copy and expanded
// memory. Results: 0, a run-time error number, or 1000 + DOS error.
#pragma once
#include <cstdint>

#include "lib/system/fileattr.h"
#include "lib/system/filecopy.h"
#include "lib/system/filehandle.h"
#include "lib/system/filesearch.h"

// Free bytes of drive (1 = A, 0 = current) as a 32-bit figure: 0 for an invalid drive, and at
// most the largest value the figure holds.
std::int32_t DiskFreeBytes(int drive);

// The current drive, 1 = A (the table's first drive when the working directory lies on none).
int CurrentDrive();

// Non-zero when drive (0 = current, 1 = A) is remote: 1 for every drive when BIO is exactly
// "R"; otherwise 4096 for a remote drive, 0 for a local one or an invalid drive.
int IsRemoteDrive(int drive);

// Copies count bytes from src to dst one at a time from the low addresses up (an overlap
// with dst above src repeats the bytes, as the original copy did).
void FarCopy(const void* src, void* dst, int& count);

// -1 when an expanded-memory manager is there, else 0.
int EmsPresent();

// Unallocated 16 KB pages; without a manager the manager's status in the high byte (256 or
// more).
int EmsUnallocatedPages();
