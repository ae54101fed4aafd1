/*
 * Makes and removes directories and renames one file over another on the host. Each call resolves
 * its DOS paths, walks to the entries and then acts relative to the directory found, so the path
 * is not looked up afresh by name. Errors with a fixed DOS meaning are mapped on the spot; the
 * others go to HostFailure, which may raise a critical error.
 */
#include "platform/dos/dirs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/files.h"
#include "platform/dos/openpath.h"
#include "platform/dos/path.h"

namespace dos {

int MakeDir(const std::string& dosPath) {
  std::string host;
  int drive = 0;
  if (int rc = ResolveForCall(dosPath, host, drive)) return rc;
  HostEntry entry;
  if (int err = WalkToEntry(host, drive, entry)) return err;
  // "." is the walked directory itself, so it already exists and counts as a taken name.
  if (entry.name() == ".") return kDosAccessDenied;
  if (::mkdirat(entry.dir(), entry.name().c_str(), 0777) == 0) return 0;
  if (errno == EEXIST) return kDosAccessDenied;
  return HostFailure(errno, dosPath, true);
}

int RemoveDir(const std::string& dosPath) {
  std::string host;
  int drive = 0;
  if (int rc = ResolveForCall(dosPath, host, drive)) return rc;
  HostEntry entry;
  if (int err = WalkToEntry(host, drive, entry)) return err;
  if (entry.name() == ".") return kDosAccessDenied;
  // AT_REMOVEDIR makes this a directory removal that the host refuses unless the directory is
  // empty.
  if (::unlinkat(entry.dir(), entry.name().c_str(), AT_REMOVEDIR) == 0) return 0;
  if (errno == ENOENT) return kDosPathNotFound;
  // Hosts may report a directory that is not empty with either of the first two codes.
  if (errno == ENOTEMPTY || errno == EEXIST || errno == ENOTDIR) return kDosAccessDenied;
  return HostFailure(errno, dosPath, true);
}

}  // namespace dos

namespace dos {

int ReplaceFile(const std::string& from, const std::string& to) {
  std::string hostFrom, hostTo;
  int driveFrom = 0, driveTo = 0;
  if (int rc = ResolveForCall(from, hostFrom, driveFrom)) return rc;
  if (int rc = ResolveForCall(to, hostTo, driveTo)) return rc;
  // Drives are compared by number before any walk, so a cross-drive request touches neither file.
  if (driveFrom != driveTo) return kDosNotSameDevice;
  HostEntry a, b;
  if (int err = WalkToEntry(hostFrom, driveFrom, a)) return err;
  if (int err = WalkToEntry(hostTo, driveTo, b)) return err;
  if (::renameat(a.dir(), a.name().c_str(), b.dir(), b.name().c_str()) == 0) return 0;
  if (errno == ENOENT) return kDosFileNotFound;
  if (errno == EISDIR || errno == ENOTDIR) return kDosAccessDenied;
  return HostFailure(errno, to, true);
}

}  // namespace dos
