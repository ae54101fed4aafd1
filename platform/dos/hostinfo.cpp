/*
 * Answers questions about host files: a DOS path goes through Resolve, and one stat of the
 * resulting host name fills the record. The identity test runs that query on both paths. The
 * directory listing stats host names directly and involves no drive.
 */
#include "platform/dos/hostinfo.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "platform/dos/path.h"

namespace dos {

namespace {

// stat follows links, so the record describes the target; info stays untouched on failure.
bool HostStat(const std::string& host, HostFileInfo& info) {
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return false;
  info.device = static_cast<uint64_t>(st.st_dev);
  info.inode = static_cast<uint64_t>(st.st_ino);
  info.size = static_cast<int64_t>(st.st_size);
  info.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  info.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
  info.regular = S_ISREG(st.st_mode);
  return true;
}

}  // namespace

bool HostFileInfoOf(const std::string& dosPath, HostFileInfo& info) {
  std::string host;
  return Resolve(dosPath, host) == 0 && HostStat(host, info);
}

bool SameHostFile(const std::string& dosPathA, const std::string& dosPathB) {
  HostFileInfo a, b;
  // An inode number is unique only within one device, so both must match.
  return HostFileInfoOf(dosPathA, a) && HostFileInfoOf(dosPathB, b) && a.device == b.device &&
         a.inode == b.inode;
}

std::vector<std::string> WorkingDirFiles() {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir("."), closedir);
  if (!d) return names;
  while (dirent* e = readdir(d.get())) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    HostFileInfo info;
    // A link to nothing fails the stat and is left out.
    if (HostStat(n, info) && info.regular) names.push_back(n);
  }
  return names;
}

}  // namespace dos
