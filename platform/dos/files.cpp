/*
 * Carries out handle-based and name-based DOS file calls on host files. Names pass through
 * ResolveForCall, and most changes then go through WalkToEntry and act relative to the directory
 * it reached. Open files live in one process-wide table whose index gives the handle, and reads,
 * writes and timestamps work on the stored descriptor. Read-only on a file is the host's owner
 * write permission, while hidden, system and archive bits sit in a one-byte extended attribute.
 * Host errors either become DOS codes or, through HostFailure, critical errors.
 */
#include "platform/dos/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/device/critical_error.h"
#include "platform/device/devices.h"
#include "platform/dos/drive.h"
#include "platform/dos/openpath.h"
#include "platform/dos/path.h"

namespace dos {
namespace {

constexpr int kFirstHandle = 5;  // 0-4 were the standard devices
constexpr char kAttrXattr[] = "user.dos.attrib";
constexpr int kStoredBits = kAttrHidden | kAttrSystem | kAttrArchive;
// A directory's read-only bit said nothing to DOS; taking the host's write permission for it
// would lock the folder, so it is kept beside like the others.
constexpr int kStoredDirBits = kStoredBits | kAttrReadOnly;

// One open handle; owns its host descriptor.
struct OpenFile {
  int fd = -1;
  std::string host;
  std::string dosName;
  int drive = 0;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

struct HandleState {
  // Closed slots stay in the vector as null; erasing one would renumber the handles after it.
  std::vector<std::unique_ptr<OpenFile>> files;  // index = handle - kFirstHandle; null = free
};

HandleState& State() {
  static HandleState s;
  return s;
}

OpenFile* Find(int handle) {
  auto& fs = State().files;
  // Handles 0 to 4 have no slot here and give null, as do closed ones and those past the end. The
  // pointer returned is borrowed until the handle is closed.
  if (handle < kFirstHandle || handle - kFirstHandle >= static_cast<int>(fs.size())) return nullptr;
  return fs[handle - kFirstHandle].get();
}

int Store(std::unique_ptr<OpenFile> f) {
  auto& fs = State().files;
  // The lowest free slot is reused first: with the second of three slots empty, the new handle is
  // 1 + 5 = 6. The table grows only when no slot is free.
  for (size_t i = 0; i < fs.size(); ++i)
    if (!fs[i]) { fs[i] = std::move(f); return static_cast<int>(i) + kFirstHandle; }
  fs.push_back(std::move(f));
  return static_cast<int>(fs.size()) - 1 + kFirstHandle;
}

std::string DriveName(int drive) {
  return drive > 0 ? std::string(1, static_cast<char>('A' + drive - 1)) + ":" : "";
}

std::string DriveOfName(const std::string& dosName) {
  // A letter in the name wins over the working drive, so a critical error names the drive the
  // caller addressed.
  if (dosName.size() >= 2 && dosName[1] == ':')
    return std::string(1, static_cast<char>(toupper(static_cast<unsigned char>(dosName[0])))) + ":";
  return DriveName(WorkingDrive());
}

bool IsDir(const std::string& host) {
  struct stat sb;
  return ::stat(host.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

// A name with wildcards names no one file: DOS found none to open and made none.
bool HasWildcards(const std::string& dosPath) {
  return dosPath.find_first_of("*?") != std::string::npos;
}

int StoredBits(const std::string& host) {
  unsigned char b = 0;
  ssize_t n = ::getxattr(host.c_str(), kAttrXattr, &b, 1);
  // Anything but exactly one byte, such as a missing attribute or a file system without them,
  // reads as no bits. The mask drops bits that do not belong to this kind of entry.
  return n == 1 ? (b & (IsDir(host) ? kStoredDirBits : kStoredBits)) : 0;
}

// Keeps the bits on the entry at path (no link); a file system without extended attributes
// keeps none of them.
int StoreBits(const std::string& path, int bits, bool dir) {
  // On a file the read-only bit is masked out here, because the host's permission carries it. The
  // result is 0 or an errno value, not a DOS error.
  unsigned char b = static_cast<unsigned char>(bits & (dir ? kStoredDirBits : kStoredBits));
  if (b == 0) {
    // No bits are kept as no attribute at all, so removing one that is not there counts as
    // success.
    if (::lremovexattr(path.c_str(), kAttrXattr) != 0 && errno != ENODATA && errno != ENOTSUP)
      return errno;
    return 0;
  }
  if (::lsetxattr(path.c_str(), kAttrXattr, &b, 1, 0) != 0 && errno != ENOTSUP) return errno;
  return 0;
}

// The walked entry as a path the host takes through the directory the walk holds, so that a
// link swapped in on the way since cannot redirect it; the host path where there is no /proc.
std::string EntryPath(const HostEntry& e, const std::string& host) {
  if (::access("/proc/self/fd", X_OK) != 0) return host;
  // The extended attribute calls take a path and no directory descriptor. With descriptor 7 this
  // gives "/proc/self/fd/7/NAME", which holds only while that descriptor stays open.
  return "/proc/self/fd/" + std::to_string(e.dir()) + "/" + e.name();
}

}  // namespace

int HostFailure(int err, const std::string& dosName, bool writing) {
  // A negative code marks an ordinary error, which is translated and returned. Otherwise a
  // critical error is raised, and whatever it answers is the result of the call.
  int code = device::CriticalCodeFromErrno(err, writing);
  if (code < 0) return FromErrno(err);
  device::CriticalError ce;
  ce.code = code;
  ce.device = DriveOfName(dosName);
  return device::RaiseCriticalError(ce);
}

int ResolveForCall(const std::string& dosPath, std::string& host, int& drive) {
  std::string device;
  int rc = ResolveForCall(dosPath, host, drive, device);
  // For calls that cannot work on a device: a name that resolves to one is refused with access
  // denied.
  if (rc == 0 && !device.empty()) return kDosAccessDenied;
  return rc;
}

int ResolveForCall(const std::string& dosPath, std::string& host, int& drive, std::string& device) {
  int rc = Resolve(dosPath, host, drive, device);
  // Only "not ready" is raised as a critical error; the other resolver errors go back unchanged.
  if (rc == kDosNotReady) {
    device::CriticalError ce;
    ce.code = device::kCritNotReady;
    ce.device = DriveOfName(dosPath);
    return device::RaiseCriticalError(ce);
  }
  return rc;
}

int HostAttributes(const std::string& hostPath, int& attr) {
  struct stat sb;
  if (::stat(hostPath.c_str(), &sb) != 0) return FromErrno(errno);
  int a = StoredBits(hostPath);
  if (S_ISDIR(sb.st_mode)) a |= kAttrDirectory;
  else if (!(sb.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  attr = a;
  return 0;
}

namespace {
int OpenHost(const std::string& dosPath, int flags, bool create, int attr, int& handle) {
  // The same bad name gives "path not found" when creating and "file not found" when opening.
  if (HasWildcards(dosPath)) return create ? kDosPathNotFound : kDosFileNotFound;
  std::string host, dev;
  int drive = 0;
  int rc = ResolveForCall(dosPath, host, drive, dev);
  if (rc) return rc;
  if (!dev.empty()) {
    auto f = std::make_unique<OpenFile>();
    if (int err = device::OpenDevice(dev, flags, f->fd)) return err;
    // host stays empty and drive stays 0 for a device, so HandlePath returns an empty string for
    // its handle.
    f->dosName = dosPath;
    handle = Store(std::move(f));
    return 0;
  }
  HostEntry entry;
  if (int err = WalkToEntry(host, drive, entry)) return err;
  struct stat sb;
  bool exists = ::fstatat(entry.dir(), entry.name().c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && !create) return FromErrno(errno);
  // These checks must come before the open: CreateHandle passes O_TRUNC, so a refusal after it
  // would come too late to save the old content.
  if (exists) {
    if (S_ISDIR(sb.st_mode)) return kDosAccessDenied;
    // DOS does not create over a hidden or system file.
    if (create && (StoredBits(host) & (kAttrHidden | kAttrSystem))) return kDosAccessDenied;
    // DOS refuses to write a read-only file whoever asks (the host would let root).
    if ((flags & O_ACCMODE) != O_RDONLY && !(sb.st_mode & S_IWUSR)) return kDosAccessDenied;
  }
  int fd = ::openat(entry.dir(), entry.name().c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return HostFailure(errno, dosPath, flags & (O_WRONLY | O_RDWR));
  auto f = std::make_unique<OpenFile>();
  f->fd = fd;
  f->host = host;
  f->dosName = dosPath;
  f->drive = drive;
  if (create) {
    // Through the descriptor: the name could lead elsewhere by now.
    unsigned char b = static_cast<unsigned char>(attr & kStoredBits);
    // Also clears bits left by an earlier file of this name, since creating over it keeps the same
    // host file.
    if (b) ::fsetxattr(fd, kAttrXattr, &b, 1, 0);
    else ::fremovexattr(fd, kAttrXattr);
    // Done after the open: the host checks permission only when opening, so this handle can still
    // write to the file it has just made read-only. Mode 0644 becomes 0444.
    if ((attr & kAttrReadOnly) && ::fstat(fd, &sb) == 0)
      ::fchmod(fd, sb.st_mode & 07777 & ~static_cast<mode_t>(0222));
  }
  handle = Store(std::move(f));
  return 0;
}
}  // namespace

int OpenHandle(const std::string& dosPath, int mode, int& handle) {
  int flags;
  // Only the low three bits choose the access, and higher bits are ignored: 66 & 7 is 2, read and
  // write. Values 3 to 7 are refused.
  switch (mode & 7) {
    case 0: flags = O_RDONLY; break;
    case 1: flags = O_WRONLY; break;
    case 2: flags = O_RDWR; break;
    default: return kDosInvalidAccess;
  }
  return OpenHost(dosPath, flags, false, 0, handle);
}

int CreateHandle(const std::string& dosPath, int attr, int& handle) {
  if (attr & (kAttrVolume | kAttrDirectory)) return kDosAccessDenied;
  return OpenHost(dosPath, O_RDWR | O_CREAT | O_TRUNC, true, attr, handle);
}

int CloseHandle(int handle) {
  OpenFile* f = Find(handle);
  if (!f) return kDosInvalidHandle;
  // Leaving the slot first frees the handle even when the close fails, while owned keeps the name
  // for the error report.
  std::unique_ptr<OpenFile> owned = std::move(State().files[handle - kFirstHandle]);
  int fd = owned->fd;
  owned->fd = -1;
  // An interrupted close has already released the descriptor on Linux, and trying again could
  // close someone else's.
  if (::close(fd) != 0 && errno != EINTR) return HostFailure(errno, owned->dosName, true);
  return 0;
}

int ReadHandle(int handle, char* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  OpenFile* f = Find(handle);
  if (!f) return kDosInvalidHandle;
  // Keeps reading until count is reached or the file ends, so a short result with return 0 means
  // the end. On an error got still tells how much had arrived.
  while (got < count) {
    ssize_t n = ::read(f->fd, buffer + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return HostFailure(errno, f->dosName, false);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

int WriteHandle(int handle, const char* buffer, std::size_t count, std::size_t& put) {
  put = 0;
  OpenFile* f = Find(handle);
  if (!f) return kDosInvalidHandle;
  const Drive* d = FindDrive(static_cast<char>('A' + f->drive - 1));
  if (d && d->floppyKB > 0) {
    // The diskette holds what its capacity holds: the file may grow into the free sectors.
    struct stat sb;
    off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    if (pos >= 0 && ::fstat(f->fd, &sb) == 0) {
      std::uint64_t cap = static_cast<std::uint64_t>(d->floppyKB) * 1024;
      std::uint64_t mine = (static_cast<std::uint64_t>(sb.st_size) + 511) / 512 * 512;
      std::uint64_t used = FloppyUsedBytes(f->drive);
      // The file's own sectors are taken out of the used total, because overwriting them needs no
      // new space.
      std::uint64_t others = used > mine ? used - mine : 0;
      // The furthest offset the file may reach, in whole sectors. Example for 360 KB: capacity
      // 368640, used 360448, this file 1000 bytes or 1024 in sectors. The others hold 359424, so
      // maxEnd is 9216.
      std::uint64_t maxEnd = cap > others ? (cap - others) / 512 * 512 : 0;
      std::uint64_t end = static_cast<std::uint64_t>(pos) + count;
      if (end > maxEnd) {
        // Continuing the example, 500 bytes at position 9000 would end at 9500, so count is cut to
        // 216. A position at or past maxEnd leaves no room, and the call returns 0 with put at 0.
        std::uint64_t room = maxEnd > static_cast<std::uint64_t>(pos) ? maxEnd - pos : 0;
        if (room < count) count = static_cast<std::size_t>(room);
      }
    }
  }
  while (put < count) {
    ssize_t n = ::write(f->fd, buffer + put, count - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full disk shows as a short write, as it did under DOS.
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
      return HostFailure(errno, f->dosName, true);
    }
    if (n == 0) break;
    put += static_cast<std::size_t>(n);
  }
  return 0;
}

int GetHandleDateTime(int handle, std::uint16_t& date, std::uint16_t& time) {
  OpenFile* f = Find(handle);
  if (!f) return kDosInvalidHandle;
  struct stat sb;
  if (::fstat(f->fd, &sb) != 0) return HostFailure(errno, f->dosName, false);
  ToDosDateTime(sb.st_mtime, date, time);
  return 0;
}

int SetHandleDateTime(int handle, std::uint16_t date, std::uint16_t time) {
  OpenFile* f = Find(handle);
  if (!f) return kDosInvalidHandle;
  struct timespec ts[2];
  // UTIME_OMIT leaves the access time as it is; only the modification time is set.
  ts[0].tv_sec = 0;
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_sec = static_cast<time_t>(FromDosDateTime(date, time));
  ts[1].tv_nsec = 0;
  if (::futimens(f->fd, ts) != 0) return HostFailure(errno, f->dosName, true);
  return 0;
}

std::string HandlePath(int handle) {
  OpenFile* f = Find(handle);
  return f ? f->host : "";
}

namespace {
// The host path of one named file (no wildcards) for a call on it, or its device; 0 or the DOS
// error.
int ResolveOneFile(const std::string& dosPath, std::string& host, int& drive, std::string& device) {
  if (HasWildcards(dosPath)) return kDosFileNotFound;
  return ResolveForCall(dosPath, host, drive, device);
}
}  // namespace

int DeleteFile(const std::string& dosPath) {
  std::string host, dev;
  int drive = 0;
  if (int rc = ResolveOneFile(dosPath, host, drive, dev)) return rc;
  if (!dev.empty()) return kDosAccessDenied;
  HostEntry entry;
  if (int err = WalkToEntry(host, drive, entry)) return err;
  struct stat sb;
  if (::fstatat(entry.dir(), entry.name().c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0)
    return FromErrno(errno);
  // The host decides deletion by the directory's permissions, so a read-only file has to be
  // refused here.
  if (S_ISDIR(sb.st_mode) || (S_ISREG(sb.st_mode) && !(sb.st_mode & S_IWUSR))) return kDosAccessDenied;
  if (::unlinkat(entry.dir(), entry.name().c_str(), 0) != 0) return HostFailure(errno, dosPath, true);
  return 0;
}

// Writes the bytes to a temporary file in the same directory and renames it over the target, so a
// reader finds either the old content or the new. Until the rename the old file is untouched, and
// a failure removes the temporary one.
int ReplaceFileContent(const std::string& dosPath, const std::string& bytes) {
  std::string host, dev;
  int drive = 0;
  if (int rc = ResolveOneFile(dosPath, host, drive, dev)) return rc;
  if (!dev.empty()) return kDosAccessDenied;
  HostEntry entry;
  if (int err = WalkToEntry(host, drive, entry)) return err;
  struct stat sb;
  bool existed = ::fstatat(entry.dir(), entry.name().c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0;
  // sb holds valid data only when existed is true, which is why existed is tested first here and
  // below.
  if (existed && (!S_ISREG(sb.st_mode) || !(sb.st_mode & S_IWUSR))) return kDosAccessDenied;
  int oldAttr = 0;
  if (existed) HostAttributes(host, oldAttr);
  // The new file's name is no DOS name, so no directory search of the folder ever lists it.
  std::string tmp;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    tmp = ".~" + entry.name() + "." + std::to_string(::getpid()) + "." + std::to_string(tries);
    // O_EXCL refuses a name already present, and the loop then tries the next number. Other errors
    // end it at once, as another name would not help.
    fd = ::openat(entry.dir(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  existed ? (sb.st_mode & 07777) : 0666);
    if (fd < 0 && errno != EEXIST) return HostFailure(errno, dosPath, true);
  }
  if (fd < 0) return kDosAccessDenied;
  size_t off = 0;
  int err = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing is treated as a full disk, which also keeps the loop from
      // spinning.
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    off += static_cast<size_t>(n);
  }
  if (err == 0 && existed && (oldAttr & kStoredBits)) {
    // The stored attribute bits move to the new file with its name.
    char v = static_cast<char>(oldAttr & kStoredBits);
    ::fsetxattr(fd, kAttrXattr, &v, 1, 0);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // incomplete content.
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  // Closes on failure too, but an earlier error is kept, since it names the real cause.
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err == 0 && ::renameat(entry.dir(), tmp.c_str(), entry.dir(), entry.name().c_str()) != 0)
    err = errno;
  if (err != 0) {
    ::unlinkat(entry.dir(), tmp.c_str(), 0);
    // A full disk is returned directly as a DOS error and does not pass through HostFailure.
    return err == ENOSPC ? kDosDiskFull : HostFailure(err, dosPath, true);
  }
  return 0;
}

int GetAttributes(const std::string& dosPath, int& attr) {
  std::string host, dev;
  int drive = 0;
  if (int rc = ResolveOneFile(dosPath, host, drive, dev)) return rc;
  if (!dev.empty()) {
    // A device has no host file to ask, so the device bit is the whole answer.
    attr = kAttrDevice;
    return 0;
  }
  struct stat sb;
  if (::stat(host.c_str(), &sb) != 0) return FromErrno(errno);
  return HostAttributes(host, attr);
}

int SetAttributes(const std::string& dosPath, int attr) {
  std::string host, dev;
  int drive = 0;
  if (int rc = ResolveOneFile(dosPath, host, drive, dev)) return rc;
  if (!dev.empty()) return kDosAccessDenied;
  HostEntry entry;
  if (int rc = WalkToEntry(host, drive, entry)) return rc;
  struct stat sb;
  if (::fstatat(entry.dir(), entry.name().c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0)
    return FromErrno(errno);
  const bool dir = S_ISDIR(sb.st_mode);
  // The directory bit cannot turn a file into a directory; it is accepted only on an entry that
  // already is one.
  if ((attr & kAttrVolume) || ((attr & kAttrDirectory) && !dir)) return kDosAccessDenied;
  // Before the permission change: the host asks for write permission on the file to set such an
  // attribute, and making it read-only first would take that away.
  int err = StoreBits(EntryPath(entry, host), attr, dir);
  if (err == 0 && !dir) {
    mode_t mode = sb.st_mode & 07777;
    // Setting read-only clears all three write bits, while clearing it gives back only the
    // owner's: 0664 becomes 0444 and then 0644.
    mode_t want = (attr & kAttrReadOnly) ? mode & ~static_cast<mode_t>(0222) : mode | S_IWUSR;
    if (want != mode && ::fchmodat(entry.dir(), entry.name().c_str(), want, AT_SYMLINK_NOFOLLOW) != 0)
      err = errno;
  }
  return err ? HostFailure(err, dosPath, true) : 0;
}

void ToDosDateTime(std::int64_t unixTime, std::uint16_t& date, std::uint16_t& time) {
  time_t t = static_cast<time_t>(unixTime);
  struct tm tm {};
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900;
  // The seven year bits count from 1980 and reach 2107. Earlier times become 1 January 1980,
  // 00:00, and later ones 31 December 2107, 23:59:58.
  if (year < 1980) {
    date = (1 << 5) | 1;
    time = 0;
    return;
  }
  if (year > 2107) {
    date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
    time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  // Year, month and day take 7, 4 and 5 bits: 15 March 2024 is 44, 3 and 15, packed as 0x586F.
  date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  // Seconds are kept in steps of two, so an odd second is lost: 13:45:31 packs as 0x6DAF and reads
  // back as 13:45:30.
  time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

std::int64_t FromDosDateTime(std::uint16_t date, std::uint16_t time) {
  struct tm tm {};
  // tm_year counts from 1900, hence 80 for 1980.
  tm.tm_year = 80 + (date >> 9);
  tm.tm_mon = ((date >> 5) & 15) - 1;
  tm.tm_mday = date & 31;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 63;
  tm.tm_sec = (time & 31) * 2;
  // Lets mktime decide whether summer time applied on that date. It also normalises fields out of
  // range, so a date of 0 becomes 30 November 1979.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(mktime(&tm));
}

// Destroying the entries closes their descriptors without reporting errors, and numbering starts
// again at 5.
void ResetHandles() { State().files.clear(); }

}  // namespace dos
