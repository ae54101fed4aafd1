/*
 * Answers questions about drives and expanded memory from the platform layer and reduces the
 * answers to plain integers.
 */
#include "lib/system/dosfuncs.h"

#include <cstdlib>

#include "lib/system/text.h"
#include "platform/dos/drive.h"
#include "platform/dos/path.h"
#include "platform/ems/ems.h"

namespace {
constexpr int kRemoteBit = 0x1000;  // bit 12 of the device attribute word
// The status an absent manager gives: "internal error" in the high byte.
constexpr int kEmsNoManager = 0x80 << 8;
}  // namespace

std::int32_t DiskFreeBytes(int drive) {
  std::uint64_t bytes = 0;
  if (dos::DiskFree(drive, bytes) != 0) return 0;
  // A drive with 3 GB free reports 2147483647, since a larger figure would turn negative.
  return bytes > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(bytes);
}

int CurrentDrive() { return dos::WorkingDrive(); }

int IsRemoteDrive(int drive) {
  // The environment setting is tested first, so even an invalid drive then counts as remote.
  if (EnvText("BIO") == "R") return 1;
  bool remote = false;
  if (dos::IsRemote(drive, remote) != 0) return 0;
  return remote ? kRemoteBit : 0;
}

void FarCopy(const void* src, void* dst, int& count) {
  const unsigned char* s = static_cast<const unsigned char*>(src);
  unsigned char* d = static_cast<unsigned char*>(dst);
  // With dst one byte above src, copying 3 bytes of "abc" leaves "aaaa"; memmove would not.
  for (int i = 0; i < count; ++i) d[i] = s[i];
}

int EmsPresent() { return ems::TotalPages() > 0 ? -1 : 0; }

int EmsUnallocatedPages() {
  if (ems::TotalPages() <= 0) return kEmsNoManager;
  return ems::UnallocatedPages();
}
