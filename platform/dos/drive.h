// Drive queries: free space and the remote-drive test, through the drive table.
#pragma once
#include <cstdint>

namespace dos {

// Free bytes of a drive (0 = current, 1 = A). A diskette drive counts its files (each rounded
// up to a 512-byte sector) against its capacity; other drives ask the host file system.
// Returns 0, 15 for a drive not in the table, or the DOS error of "not ready" (raised as a
// critical error) for a diskette drive without its folder.
int DiskFree(int drive, std::uint64_t& freeBytes);

// Whether a drive is remote (the drive table's "remote" flag): 0 or 15.
int IsRemote(int drive, bool& remote);

// Bytes a diskette drive's files take (each rounded up to 512); 0 for other drives.
std::uint64_t FloppyUsedBytes(int drive);

}  // namespace dos
