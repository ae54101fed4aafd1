// What the host knows of a file beyond what DOS showed: its identity (device and inode), size and
// modification time to the nanosecond, and the plain listing of the working directory. For the
// few library modules that must tell two names of one file apart or notice a changed file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dos {

struct HostFileInfo {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  bool regular = false;  // a regular file (links followed)
};

// The host's information on the file a DOS path names; false when the path does not resolve or
// the host cannot tell.
bool HostFileInfoOf(const std::string& dosPath, HostFileInfo& info);

// Whether two DOS paths name one host file (both must exist).
bool SameHostFile(const std::string& dosPathA, const std::string& dosPathB);

// The host names of the regular files (links followed) of the host working directory, in the
// host's order; empty when it cannot be read.
std::vector<std::string> WorkingDirFiles();

}  // namespace dos
