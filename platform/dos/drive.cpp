/*
 * Answers drive queries from the drive table and the host folder behind a drive. DiskFree
 * separates diskettes, whose free space is their nominal capacity less the files found by
 * FloppyUsedBytes, from other drives, which ask the host file system.
 */
#include "platform/dos/drive.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/device/critical_error.h"
#include "platform/dos/path.h"

namespace dos {
namespace {

const Drive* DriveOf(int drive) {
  // Number 0 means the working drive; after that 1 is A and 3 is C.
  if (drive == 0) drive = WorkingDrive();
  if (drive < 1 || drive > 26) return nullptr;
  return FindDrive(static_cast<char>('A' + drive - 1));
}

bool FolderThere(const Drive& d) {
  struct stat sb;
  return ::stat(d.root.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

int NotReady(const Drive& d) {
  device::CriticalError ce;
  ce.code = device::kCritNotReady;
  ce.device = std::string(1, d.letter) + ":";
  return device::RaiseCriticalError(ce);
}

}  // namespace

std::uint64_t FloppyUsedBytes(int drive) {
  const Drive* d = DriveOf(drive);
  if (!d || d->floppyKB <= 0 || !FolderThere(*d)) return 0;
  std::uint64_t used = 0;
  // Error codes instead of exceptions: a failure of the walk ends it and returns the sum so far,
  // while sec confines a failure on one file to that file.
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(d->root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code sec;
    if (it->is_regular_file(sec)) {
      auto size = it->file_size(sec);
      // Rounds up to whole sectors: 1 byte counts as 512, 513 as 1024 and an empty file as 0.
      // Directories add nothing.
      if (!sec) used += (size + 511) / 512 * 512;
    }
  }
  return used;
}

int DiskFree(int drive, std::uint64_t& freeBytes) {
  freeBytes = 0;
  const Drive* d = DriveOf(drive);
  if (!d) return kDosInvalidDrive;
  // A missing folder means an absent diskette on a diskette drive, but an invalid drive elsewhere.
  if (!FolderThere(*d)) return d->floppyKB > 0 ? NotReady(*d) : kDosInvalidDrive;
  if (d->floppyKB > 0) {
    std::uint64_t cap = static_cast<std::uint64_t>(d->floppyKB) * 1024;
    std::uint64_t used = FloppyUsedBytes(drive == 0 ? d->letter - 'A' + 1 : drive);
    // The values are unsigned, so a folder holding more than the capacity must be caught before
    // subtracting.
    freeBytes = used < cap ? cap - used : 0;
    return 0;
  }
  struct statvfs vs;
  if (::statvfs(d->root.c_str(), &vs) != 0) return FromErrno(errno);
  // f_bavail counts blocks open to ordinary users, in units of f_frsize; widening first keeps the
  // product in 64 bits.
  freeBytes = static_cast<std::uint64_t>(vs.f_bavail) * vs.f_frsize;
  return 0;
}

int IsRemote(int drive, bool& remote) {
  remote = false;
  const Drive* d = DriveOf(drive);
  if (!d) return kDosInvalidDrive;
  remote = d->remote;
  return 0;
}

}  // namespace dos
