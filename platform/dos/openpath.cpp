/*
 * Turns a resolved host path into an open directory and one final name. The walk keeps a stack of
 * open directories, starting at the drive's folder, and a queue of names still to visit. A
 * directory is pushed, ".." pops one, and a link puts its target's names at the front of the
 * queue. On success the top descriptor passes to the HostEntry; the others close with the stack.
 */
#include "platform/dos/openpath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

#include "platform/dos/path.h"

namespace dos {
namespace {

constexpr int kMaxLinks = 40;  // as the host's own limit on links in one path

// An owned descriptor.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    // The old descriptor moves to o and closes when o is destroyed.
    std::swap(fd_, o.fd_);
    return *this;
  }
  int get() const { return fd_; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }

 private:
  int fd_;
};

std::deque<std::string> Split(const std::string& path) {
  std::deque<std::string> out;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t e = path.find('/', pos);
    if (e == std::string::npos) e = path.size();
    // Empty names are dropped, so "a//b/" gives a and b.
    if (e > pos) out.push_back(path.substr(pos, e - pos));
    pos = e + 1;
  }
  return out;
}

// The part of an absolute path below root; false when it is not below root.
bool Below(const std::string& path, const std::string& root, std::string& rel) {
  if (root == "/") {
    rel = path.substr(1);
    return true;
  }
  if (path == root) {
    rel.clear();
    return true;
  }
  // The slash test keeps root "/srv/c" from matching "/srv/cd/x".
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
      path[root.size()] == '/') {
    rel = path.substr(root.size() + 1);
    return true;
  }
  return false;
}

// A missing name here is a path error (3), where FromErrno would give file not found (2).
int WalkFailure(int err) {
  return err == ENOENT || err == ENOTDIR || err == ELOOP ? kDosPathNotFound : FromErrno(err);
}

}  // namespace

HostEntry::~HostEntry() {
  if (dir_ >= 0) ::close(dir_);
}

// Takes ownership of dir and closes the one held before.
void HostEntry::Set(int dir, std::string name) {
  if (dir_ >= 0) ::close(dir_);
  dir_ = dir;
  name_ = std::move(name);
}

int WalkToEntry(const std::string& host, int drive, HostEntry& entry) {
  const Drive* d = drive >= 1 && drive <= 26 ? FindDrive(static_cast<char>('A' + drive - 1)) : nullptr;
  std::string rel;
  if (!d || !Below(host, d->root, rel)) return kDosPathNotFound;
  char real[PATH_MAX];
  // Absolute link targets may spell the root either way, so both forms are kept for comparison.
  std::string rootReal = realpath(d->root.c_str(), real) ? real : d->root;

  std::vector<Fd> dirs;  // dirs[0] is the drive's folder; never left above it
  dirs.emplace_back(::open(d->root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dirs[0].get() < 0) return WalkFailure(errno);

  std::deque<std::string> todo = Split(rel);
  bool lastFromLink = false;  // the last name came out of a link: it must exist
  int links = 0;
  while (!todo.empty()) {
    std::string c = std::move(todo.front());
    todo.pop_front();
    bool last = todo.empty();
    if (c == ".") continue;
    if (c == "..") {
      // The stack never becomes empty, so dirs.back() stays valid.
      if (dirs.size() == 1) return kDosPathNotFound;
      dirs.pop_back();
      continue;
    }
    // With O_PATH, O_NOFOLLOW opens a link itself instead of failing, so the fstat below can
    // recognise it.
    Fd fd(::openat(dirs.back().get(), c.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
      int err = errno;
      if (err == ENOENT && last && !lastFromLink) {
        entry.Set(dirs.back().release(), c);
        return 0;
      }
      return WalkFailure(err);
    }
    struct stat sb;
    if (::fstat(fd.get(), &sb) != 0) return WalkFailure(errno);
    if (S_ISLNK(sb.st_mode)) {
      if (++links > kMaxLinks) return kDosPathNotFound;
      char buf[PATH_MAX];
      // The empty name reads the very link that fd holds, even if the directory entry has changed
      // since.
      ssize_t n = ::readlinkat(fd.get(), "", buf, sizeof buf);
      // A completely filled buffer may hold a cut-off target, so it is refused.
      if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return kDosPathNotFound;
      std::string target(buf, static_cast<size_t>(n));
      if (target[0] == '/') {
        std::string below;
        if (!Below(target, rootReal, below) && !Below(target, d->root, below)) return kDosPathNotFound;
        // An absolute target starts again from the drive's folder; a relative one continues from
        // the link's own directory.
        dirs.resize(1);
        target = below;
      }
      std::deque<std::string> parts = Split(target);
      // With b still queued, a link to "x/y" makes the queue x, y, b.
      todo.insert(todo.begin(), parts.begin(), parts.end());
      if (last) lastFromLink = true;
      continue;
    }
    if (last) {
      entry.Set(dirs.back().release(), c);
      return 0;
    }
    if (!S_ISDIR(sb.st_mode)) return kDosPathNotFound;
    dirs.push_back(std::move(fd));
  }
  // The path ends in the folder itself.
  entry.Set(dirs.back().release(), ".");
  return 0;
}

}  // namespace dos
