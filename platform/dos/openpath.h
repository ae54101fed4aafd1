// Opening along a resolved path: Resolve checks a path and gives its host name, but a link
// swapped into a shared drive folder after that check would lead the open elsewhere. So the
// file calls walk the path again from the drive's folder, one name at a time without following
// links; a link on the way is followed only when its target stays in the drive's folder.
#pragma once
#include <string>

namespace dos {

// An open directory and the name of one entry in it; the descriptor closes with the object.
class HostEntry {
 public:
  HostEntry() = default;
  ~HostEntry();
  HostEntry(const HostEntry&) = delete;
  HostEntry& operator=(const HostEntry&) = delete;
  int dir() const { return dir_; }              // a directory descriptor for the *at calls
  const std::string& name() const { return name_; }  // never a link; "." for the folder itself
  void Set(int dir, std::string name);

 private:
  int dir_ = -1;
  std::string name_;
};

// Walks host, a path Resolve gave for drive (1 = A), from that drive's folder. On success entry
// holds the directory the last name lies in and that name, which is no link (it may be missing:
// a file to create). Open it with openat and O_NOFOLLOW, so that a link put there after the
// walk is refused. Returns 0, or 3 for a missing directory, a link that leads out of the drive
// or to nothing, and a path that is not on that drive; other host failures as FromErrno.
int WalkToEntry(const std::string& host, int drive, HostEntry& entry);

}  // namespace dos
