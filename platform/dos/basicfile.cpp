/*
 * Keeps a process-wide table of numbered files in which a used slot owns one host descriptor.
 * Opening checks and resolves the name, walks to the entry, opens and locks it, and fills the slot
 * last, so a failed open leaves the number free. Input, Random and Binary work at the offset kept
 * in the slot, while Output and Append rely on the descriptor's own offset. Line input and the end
 * test share one read-ahead buffer through PeekByte. ErrorFromDos turns DOS errors, and through
 * ErrorFromErrno host errors, into run-time numbers.
 */
#include "platform/dos/basicfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

#include "platform/device/devices.h"
#include "platform/dos/openpath.h"
#include "platform/dos/path.h"

namespace basic {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

// One open numbered file; the descriptor closes with the object.
struct OpenFile {
  int fd = -1;
  Mode mode = Mode::Input;
  std::string dosName;
  std::string host;
  long recLen = 0;        // Random only
  off_t pos = 0;          // Input/Random/Binary: next byte to read or write
  bool canRead = false;
  bool canWrite = false;
  std::string rbuf;       // Input read-ahead
  // File offset of rbuf[0]; the buffer covers rbufStart up to, but not including, rbufStart +
  // rbuf.size().
  off_t rbufStart = 0;

  OpenFile() = default;
  // A copy would hold the same descriptor, and the second destructor would close a number that may
  // already belong to another file.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

struct BasicFileState {
  // One slot more than the highest number, so a file number indexes directly; slot 0 stays empty
  // because Open refuses it.
  std::array<std::unique_ptr<OpenFile>, kMaxFileNo + 1> files;
};

BasicFileState& State() {
  static BasicFileState s;
  return s;
}

// The pointer is borrowed and dies when the slot is closed. An out-of-range number gives the same
// null as a free one, so callers treat both alike.
OpenFile* Find(int fileNo) {
  if (fileNo < 1 || fileNo > kMaxFileNo) return nullptr;
  return State().files[fileNo].get();
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// The last component of a DOS path must be a name DOS takes (blank padding before the dot is
// no fault; "LPT1:" names its device).
bool ValidFileName(const std::string& dosPath) {
  std::string p = TrimRight(dosPath);
  // A trailing colon goes only when more than a drive letter precedes it: "LPT1:" becomes "LPT1",
  // but "A:" stays whole and leaves an empty name after the cut below.
  if (p.size() > 2 && p.back() == ':') p.pop_back();
  size_t cut = p.find_last_of("\\/:");
  std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
  std::string base, ext;
  return dos::DosName(name, false, base, ext);
}

// The host path of a name, or the device it names; 0 or the run-time error.
int ResolveName(const std::string& dosPath, std::string& host, int& drive, std::string& device) {
  // Checked before resolving, so a malformed name gives 64 whatever the resolver would have said
  // about the path.
  if (!ValidFileName(dosPath)) return kErrBadFileName;
  int rc = dos::Resolve(dosPath, host, drive, device);
  return rc ? ErrorFromDos(rc) : 0;
}

// With at null the bytes go to the descriptor's own offset, as Print needs; otherwise they go to
// *at, which advances with each partial write. The loop goes on after short writes and interrupted
// calls, so 0 means that all n bytes were taken.
int WriteAll(int fd, const char* p, size_t n, off_t* at) {
  while (n > 0) {
    ssize_t w = at ? ::pwrite(fd, p, n, *at) : ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return ErrorFromErrno(errno);
    }
    if (w == 0) return kErrDiskFull;
    p += w;
    n -= static_cast<size_t>(w);
    if (at) *at += w;
  }
  return 0;
}

// Reads up to n bytes at offset; returns the count or -errorNumber.
long ReadAt(int fd, char* p, size_t n, off_t at) {
  // Loops because pread may deliver less than asked; only a zero return counts as the end of the
  // file. An error after some bytes discards the count, and the sign tells the two results apart.
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, p + done, n - done, at + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -ErrorFromErrno(errno);
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<long>(done);
}

// The byte at the read position of an Input file, -1 at the end, or -2 - error on failure.
int PeekByte(OpenFile& f, int& err) {
  err = 0;
  // Reload when pos lies outside the buffered window, which is also the case for a fresh, empty
  // buffer. With a full chunk from offset 0, positions 0 to 65535 come from memory and 65536
  // triggers the next read. Seek therefore only has to change pos.
  if (f.pos < f.rbufStart || f.pos >= f.rbufStart + static_cast<off_t>(f.rbuf.size())) {
    f.rbuf.resize(kReadChunk);
    long got = ReadAt(f.fd, f.rbuf.data(), kReadChunk, f.pos);
    if (got < 0) {
      f.rbuf.clear();
      err = static_cast<int>(-got);
      return -1;
    }
    f.rbuf.resize(static_cast<size_t>(got));
    f.rbufStart = f.pos;
    // The buffer is now empty, so the next call asks the host again and sees data appended in the
    // meantime.
    if (got == 0) return -1;
  }
  // Going through unsigned char keeps byte 255 apart from the -1 that marks the end.
  return static_cast<unsigned char>(f.rbuf[static_cast<size_t>(f.pos - f.rbufStart)]);
}

}  // namespace

int ErrorFromDos(int dosError) {
  // Several DOS errors fold into one number here: access denied, write protect, sharing and lock
  // violations all become 70. A code without its own case becomes 57.
  switch (dosError) {
    case dos::kDosOk: return kOk;
    case dos::kDosFileNotFound: return kErrFileNotFound;
    case dos::kDosPathNotFound: return kErrPathNotFound;
    case dos::kDosTooManyOpen: return kErrTooManyFiles;
    case dos::kDosAccessDenied: return kErrPermissionDenied;
    case dos::kDosInvalidHandle: return kErrBadFileNumber;
    case dos::kDosInvalidAccess: return kErrPathFileAccess;
    case dos::kDosInvalidDrive: return kErrDeviceUnavailable;
    case dos::kDosNotSameDevice: return 74;  // rename across disks
    case dos::kDosWriteProtect: return kErrPermissionDenied;
    case dos::kDosNotReady: return kErrDiskNotReady;
    case dos::kDosSharingViolation: return kErrPermissionDenied;
    case dos::kDosLockViolation: return kErrPermissionDenied;
    case dos::kDosDiskFull: return kErrDiskFull;
    case dos::kDosFileExists: return kErrFileExists;
    default: return kErrDeviceIO;
  }
}

int ErrorFromErrno(int err) {
  // EWOULDBLOCK from a refused lock comes through as a lock violation (70).
  return ErrorFromDos(dos::FromErrno(err));
}

int FreeFile() {
  // Nothing is reserved: until Open fills the slot, a second call returns the same number.
  for (int n = 1; n <= kMaxFileNo; ++n)
    if (!State().files[n]) return n;
  return 0;
}

int Open(const std::string& dosPath, int fileNo, Mode mode, Access access, Share share,
         int recLen) {
  if (fileNo < 1 || fileNo > kMaxFileNo) return kErrBadFileNumber;
  if (State().files[fileNo]) return kErrFileAlreadyOpen;
  std::string host, device;
  int drive = 0;
  if (int rc = ResolveName(dosPath, host, drive, device)) return rc;
  dos::HostEntry entry;
  if (device.empty()) {
    if (int rc = dos::WalkToEntry(host, drive, entry)) return ErrorFromDos(rc);
  }
  struct stat sb;
  // A device has no directory entry, so exists stays false for it and entry is never walked. The
  // link itself is examined, not its target, to match the O_NOFOLLOW opens below.
  bool exists = device.empty() &&
                ::fstatat(entry.dir(), entry.name().c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISDIR(sb.st_mode)) return kErrPathFileAccess;

  // Owned locally until the very end: each early return below destroys it, which closes the
  // descriptor and drops any lock.
  auto f = std::make_unique<OpenFile>();
  f->mode = mode;
  f->dosName = dosPath;
  f->host = host;
  int flags = O_CLOEXEC;
  bool truncate = false;
  bool fallbackToRead = false;
  switch (mode) {
    case Mode::Input:
      flags |= O_RDONLY;
      f->canRead = true;
      break;
    case Mode::Output:
      flags |= O_WRONLY | O_CREAT;
      truncate = true;  // only once the lock is held
      f->canWrite = true;
      break;
    case Mode::Append:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      f->canWrite = true;
      break;
    case Mode::Random:
    case Mode::Binary:
      if (access == Access::Read) {
        flags |= O_RDONLY;
        f->canRead = true;
      } else if (access == Access::Write) {
        flags |= O_WRONLY | O_CREAT;
        f->canWrite = true;
      } else {
        flags |= O_RDWR | O_CREAT;
        f->canRead = f->canWrite = true;
        // Only the default access may settle for reading; an explicit read-write request reports
        // the host's refusal.
        fallbackToRead = access == Access::Default;
      }
      break;
  }
  // Always positive for Random, which SeekPos relies on when it divides by it.
  if (mode == Mode::Random) f->recLen = recLen > 0 ? recLen : kDefaultRecLen;

  if (!device.empty()) {
    // A device is never locked, cut or wound to its end: there is nothing of it to share.
    if (int rc = device::OpenDevice(device, flags & O_ACCMODE, f->fd)) return ErrorFromDos(rc);
    State().files[fileNo] = std::move(f);
    return 0;
  }
  // Along the walked path only: a link put in its place since is refused.
  f->fd = ::openat(entry.dir(), entry.name().c_str(), flags | O_NOFOLLOW, 0666);
  // The file must exist, since a refusal for a missing one concerns its creation and a read-only
  // open could not help. Clearing canWrite afterwards makes Put answer 54.
  if (f->fd < 0 && fallbackToRead && exists && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    f->fd = ::openat(entry.dir(), entry.name().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    f->canWrite = false;
  }
  if (f->fd < 0) return ErrorFromErrno(errno);

  // LOCK_NB makes a conflict fail at once instead of waiting. A flock lock belongs to the open,
  // not the process, so two conflicting opens under different numbers in this program refuse each
  // other too.
  int lockOp = (share == Share::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  while (::flock(f->fd, lockOp) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return kErrPermissionDenied;
    break;  // a file system without flock: sharing is not enforced there
  }
  // O_TRUNC in the open call would have emptied the file before a lock held elsewhere could refuse
  // it.
  if (truncate && ::ftruncate(f->fd, 0) != 0) return ErrorFromErrno(errno);
  // O_APPEND already sends writes to the end; moving the offset as well lets SeekPos report the
  // end before the first Print.
  if (mode == Mode::Append) {
    off_t end = ::lseek(f->fd, 0, SEEK_END);
    if (end < 0) return ErrorFromErrno(errno);
  }
  State().files[fileNo] = std::move(f);
  return 0;
}

int Close(int fileNo) {
  OpenFile* f = Find(fileNo);
  if (!f) return 0;
  // The descriptor is taken out first, so the destructor does not close it and the result of close
  // can be reported. The slot is free even when that close fails.
  int fd = f->fd;
  f->fd = -1;
  State().files[fileNo].reset();
  return ::close(fd) == 0 ? 0 : ErrorFromErrno(errno);
}

void CloseAll() {
  // Free numbers return 0 from Close, and errors are dropped so that one failing file does not
  // keep the rest open.
  for (int n = 1; n <= kMaxFileNo; ++n) Close(n);
}

void ResetBasicFiles() { CloseAll(); }

bool IsOpen(int fileNo) { return Find(fileNo) != nullptr; }

std::vector<int> OpenFileNumbers() {
  std::vector<int> out;
  for (int n = 1; n <= kMaxFileNo; ++n)
    if (State().files[n]) out.push_back(n);
  return out;
}

std::string FileName(int fileNo) {
  OpenFile* f = Find(fileNo);
  return f ? f->dosName : std::string();
}

std::string HostName(int fileNo) {
  OpenFile* f = Find(fileNo);
  return f ? f->host : std::string();
}

Mode FileMode(int fileNo) {
  OpenFile* f = Find(fileNo);
  return f ? f->mode : Mode::Input;
}

// Collects bytes up to a line end and hands them over only on success, so line is untouched on an
// error. From "AB", CR, LF, "CD" the first call gives "AB" and leaves pos at 4; the second gives
// "CD", though no line end follows it.
int LineInput(int fileNo, std::string& line) {
  OpenFile* f = Find(fileNo);
  if (!f) return kErrBadFileNumber;
  if (f->mode != Mode::Input) return kErrBadFileMode;
  std::string out;
  bool any = false;
  int err = 0;
  for (;;) {
    int c = PeekByte(*f, err);
    if (err) return err;
    // Code 26 is not consumed, so later calls stop at the same place and Eof keeps reporting the
    // end.
    if (c < 0 || c == 26) break;
    any = true;
    ++f->pos;
    if (c == '\n') break;
    if (c == '\r') {
      // Peeking may load the next chunk, so a CR LF pair split across two chunks is still taken as
      // one line end.
      int n = PeekByte(*f, err);
      if (err) return err;
      if (n == '\n') ++f->pos;
      break;
    }
    out += static_cast<char>(c);
  }
  // The line end itself sets any, so an empty line returns 0 with empty text and is not mistaken
  // for the end.
  if (!any) return kErrInputPastEnd;
  line = out;
  return 0;
}

int Print(int fileNo, const std::string& text) {
  OpenFile* f = Find(fileNo);
  if (!f) return kErrBadFileNumber;
  if (f->mode != Mode::Output && f->mode != Mode::Append) return kErrBadFileMode;
  return WriteAll(f->fd, text.data(), text.size(), nullptr);
}

int PrintLine(int fileNo, const std::string& text) { return Print(fileNo, text + "\r\n"); }

int Get(int fileNo, long position, std::string& data, long* got) {
  if (got) *got = 0;
  OpenFile* f = Find(fileNo);
  if (!f) return kErrBadFileNumber;
  if (f->mode != Mode::Random && f->mode != Mode::Binary) return kErrBadFileMode;
  if (position < 0) return kErrBadRecordNumber;
  if (!f->canRead) return kErrBadFileMode;
  off_t at = f->pos;
  if (f->mode == Mode::Random) {
    // The record length decides the size here; in Binary mode the size the caller gave data is the
    // request.
    data.resize(static_cast<size_t>(f->recLen));
    if (position > 0) at = static_cast<off_t>(position - 1) * f->recLen;
  } else if (position > 0) {
    at = static_cast<off_t>(position - 1);
  }
  // Read into a scratch buffer so that a short read leaves the tail of data alone: with 10 bytes
  // asked and 4 read, only the first 4 change.
  std::string tmp(data.size(), '\0');
  long n = ReadAt(f->fd, tmp.data(), tmp.size(), at);
  if (n < 0) return static_cast<int>(-n);
  data.replace(0, static_cast<size_t>(n), tmp, 0, static_cast<size_t>(n));
  if (got) *got = n;
  // Moves on by the full request even after a short read, which puts pos past the end, so Eof then
  // reports true.
  f->pos = at + static_cast<off_t>(data.size());
  return 0;
}

int Put(int fileNo, long position, const std::string& data) {
  OpenFile* f = Find(fileNo);
  if (!f) return kErrBadFileNumber;
  if (f->mode != Mode::Random && f->mode != Mode::Binary) return kErrBadFileMode;
  if (position < 0) return kErrBadRecordNumber;
  if (!f->canWrite) return kErrBadFileMode;
  off_t at = f->pos;
  std::string rec = data;
  if (f->mode == Mode::Random) {
    if (static_cast<long>(rec.size()) > f->recLen) return kErrBadRecordLength;
    // With a record length of 128, 5 bytes of data are followed by 123 zeros. Longer data was
    // refused above, so this never cuts any off.
    rec.resize(static_cast<size_t>(f->recLen), '\0');
    if (position > 0) at = static_cast<off_t>(position - 1) * f->recLen;
  } else if (position > 0) {
    at = static_cast<off_t>(position - 1);
  }
  // WriteAll advances this copy, so f->pos keeps its old value when the write fails.
  off_t w = at;
  if (int rc = WriteAll(f->fd, rec.data(), rec.size(), &w)) return rc;
  f->pos = w;
  return 0;
}

int Lof(int fileNo, long& length) {
  OpenFile* f = Find(fileNo);
  if (!f) return kErrBadFileNumber;
  struct stat sb;
  if (::fstat(f->fd, &sb) != 0) return ErrorFromErrno(errno);
  length = static_cast<long>(sb.st_size);
  return 0;
}

int Eof(int fileNo, bool& atEnd) {
  OpenFile* f = Find(fileNo);
  if (!f) return kErrBadFileNumber;
  if (f->mode == Mode::Output || f->mode == Mode::Append) {
    atEnd = true;
    return 0;
  }
  // Peeking does not move pos, so asking for the end never costs the following LineInput a byte.
  if (f->mode == Mode::Input) {
    int err = 0;
    int c = PeekByte(*f, err);
    if (err) return err;
    atEnd = c < 0 || c == 26;
    return 0;
  }
  long len = 0;
  if (int rc = Lof(fileNo, len)) return rc;
  atEnd = f->pos >= len;
  return 0;
}

int Seek(int fileNo, long position) {
  OpenFile* f = Find(fileNo);
  if (!f) return kErrBadFileNumber;
  if (position < 1) return kErrBadRecordNumber;
  // Record 3 with a length of 128 starts at byte 256; in the other modes position 257 names that
  // same byte.
  off_t at = f->mode == Mode::Random ? static_cast<off_t>(position - 1) * f->recLen
                                     : static_cast<off_t>(position - 1);
  // Print writes through the descriptor's offset, so pos would have no effect in these modes.
  if (f->mode == Mode::Output || f->mode == Mode::Append) {
    if (::lseek(f->fd, at, SEEK_SET) < 0) return ErrorFromErrno(errno);
    return 0;
  }
  f->pos = at;
  return 0;
}

int SeekPos(int fileNo, long& position) {
  OpenFile* f = Find(fileNo);
  if (!f) return kErrBadFileNumber;
  off_t at = f->pos;
  if (f->mode == Mode::Output || f->mode == Mode::Append) {
    at = ::lseek(f->fd, 0, SEEK_CUR);
    if (at < 0) return ErrorFromErrno(errno);
  }
  // The reverse of Seek: byte 256 with length 128 gives record 3. An offset inside a record rounds
  // down to that record.
  position = f->mode == Mode::Random ? static_cast<long>(at / f->recLen) + 1
                                     : static_cast<long>(at) + 1;
  return 0;
}

int Kill(const std::string& dosPath) {
  std::string host, device;
  int drive = 0;
  if (int rc = ResolveName(dosPath, host, drive, device)) return rc;
  if (!device.empty()) return kErrPermissionDenied;
  dos::HostEntry entry;
  if (int rc = dos::WalkToEntry(host, drive, entry)) return ErrorFromDos(rc);
  struct stat sb;
  if (::fstatat(entry.dir(), entry.name().c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0)
    return ErrorFromErrno(errno);
  if (S_ISDIR(sb.st_mode)) return kErrPathFileAccess;
  // Compares device and inode rather than names, so a file opened under another spelling or
  // through a hard link is recognised too.
  for (int n = 1; n <= kMaxFileNo; ++n) {
    OpenFile* f = State().files[n].get();
    struct stat ob;
    if (f && ::fstat(f->fd, &ob) == 0 && ob.st_dev == sb.st_dev && ob.st_ino == sb.st_ino)
      return kErrFileAlreadyOpen;
  }
  if (::unlinkat(entry.dir(), entry.name().c_str(), 0) != 0) return ErrorFromErrno(errno);
  return 0;
}

bool FileExists(const std::string& dosPath) {
  std::string host;
  if (dos::Resolve(dosPath, host) != 0) return false;
  struct stat sb;
  // Follows links, so a link to a regular file counts as existing here, though Open refuses a link
  // as the last component.
  return ::stat(host.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

}  // namespace basic
