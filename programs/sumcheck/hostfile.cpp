/*
 * Maps DOS-style names onto the host's file tree and host failures onto DOS error numbers.
 * FindFile has ResolveName split the name and walk it from the current directory, while MatchEntry
 * supplies the spelling found on disk for each component. Nothing is cached between calls, so a
 * result describes the tree only at the moment of the call.
 */
#include "programs/sumcheck/hostfile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <vector>

namespace sumcheck {
namespace {

const char* const kTexts[] = {
    "",
    "  ++ INVALID FUNCTION NUMBER  ++",
    "  ++ FILE NOT FOUND  ++",
    "  ++ PATH NOT FOUND  ++",
    "  ++ TOO MANY OPEN FILES  ++",
    "  ++ ACCESS DENIED  ++",
    "  ++ INVALID HANDLE  ++",
    "  ++ MEMORY CONTROL BLOCKS DESTROYED  ++",
    "  ++ INSUFFICIENT MEMORY  ++",
    "  ++ INVALID MEMORY BLOCK ADDRESS  ++",
    "  ++ INVALID ENVIRONMENT  ++",
    "  ++ INVALID FORMAT  ++",
    "  ++ INVALID ACCESS CODE  ++",
    "  ++ INVALID DATA  ++",
    "  ++ MESSAGE NOT IN USE  ++",
    "  ++ INVALID DRIVE WAS SPECIFIED  ++",
    "  ++ CANNOT REMOVE CURRENT DIRECTORY  ++",
    "  ++ NOT SAME DEVICE  ++",
    "  ++ FILE NOT FOUND  ++",
    "  ++ NO CRC ENTRY  ++",
};

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

// The entry of dir named like name: the exact name when it exists, else the first entry equal
// to it without regard to case; empty when there is none.
std::string MatchEntry(const std::string& dir, const std::string& name) {
  struct stat st;
  const std::string exact = dir.empty() ? name : dir + "/" + name;
  // lstat accepts a symbolic link whose target is gone as an existing name; FindFile's stat then
  // reports the failure.
  if (lstat(exact.c_str(), &st) == 0) return name;
  std::unique_ptr<DIR, DirCloser> d(opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) return "";
  while (const dirent* e = readdir(d.get())) {
    // Entries arrive in no sorted order, so among names differing only in case the winner is up to
    // the host.
    if (SameIgnoringCase(e->d_name, name)) return e->d_name;
  }
  return "";
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  // ResolveName starts with an empty path, which stands for the current directory.
  return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string DosErrorText(int n) {
  std::string t = n >= 1 && n <= 19 ? kTexts[n] : "  ++ DOS ERROR " + std::to_string(n) + "  ++";
  if (t.size() < 40) t.append(40 - t.size(), ' ');
  return t;
}

int DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return kPathNotFound;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case EACCES: case EPERM: case EISDIR: case EROFS: case ETXTBSY: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kInsufficientMemory;
    case EIO: return kReadFault;
    default: return kGeneralFailure;
  }
}

// With Sub/a.txt on disk, "\sub\A.TXT" splits into "sub" and "A.TXT", and hostPath grows from ""
// to "Sub" to "Sub/a.txt". After an error hostPath may hold the part resolved so far.
int ResolveName(const std::string& dosName, std::string& hostPath, bool* missing) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : dosName) {
    if (c == '\\' || c == '/') {
      // Dropping empty parts makes leading, doubled and trailing separators disappear.
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  if (missing) *missing = false;
  hostPath.clear();
  if (parts.empty()) return kFileNotFound;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // Checked before each lookup, so a plain file in the middle of a name gives path not found.
    if (!IsDirectory(hostPath)) return kPathNotFound;
    std::string found = parts[i] == "." || parts[i] == ".." ? parts[i] : MatchEntry(hostPath, parts[i]);
    if (found.empty()) {
      if (!last) return kPathNotFound;
      // The entry to create keeps the caller's spelling.
      found = parts[i];
      if (missing) *missing = true;
    }
    hostPath = hostPath.empty() ? found : hostPath + "/" + found;
  }
  return 0;
}

int FindFile(const std::string& dosName, std::string& hostPath, uint64_t& size) {
  bool missing = false;
  if (int err = ResolveName(dosName, hostPath, &missing)) return err;
  // ResolveName counts a missing last component as success, so it has to be turned into an error
  // here; size is left untouched on failure.
  if (missing) return kFileNotFound;
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return kFileNotFound;  // a directory search of files skips these
  size = static_cast<uint64_t>(st.st_size);
  return 0;
}

}  // namespace sumcheck
