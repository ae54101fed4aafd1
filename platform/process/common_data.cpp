/*
 * Hands common data from one program to the next through a file in a runtime folder private to the
 * user. WriteCommonFile encodes the data and renames a finished temporary file to the path that
 * CommonFilePath builds. TakeCommonFile checks the file, decodes it and removes it before giving
 * out the data. RemoveStaleCommonFiles clears away files whose process has ended.
 */
#include "platform/process/common_data.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/dos/path.h"

namespace proc {
namespace {

constexpr char kMagic[] = "KELBRYCD";  // 8 bytes
constexpr char kVersion = '1';
// TakeCommonFile also limits the whole file, to four times this size.
constexpr size_t kMaxItem = 1 << 20;    // no item of the common data comes near this

// Closes the descriptor on every return path. Copying is deleted because two owners would close
// the same number twice; -1 from a failed open is held and left alone.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// The common reflected CRC-32, for which "123456789" gives 0xCBF43926. The table is built once, at
// the first call.
uint32_t Crc32(const std::string& s) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Writes the low byte first whatever the host's byte order: 300 becomes 2C 01 00 00.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool GetU32(const std::string& in, size_t& pos, uint32_t& v) {
  // pos must not lie beyond the end, or the unsigned difference wraps round. It moves only on
  // success.
  if (in.size() - pos < 4) return false;
  v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[pos + i])) << (8 * i);
  pos += 4;
  return true;
}

void PutText(std::string& out, const std::string& s) {
  PutU32(out, static_cast<uint32_t>(s.size()));
  out += s;
}

bool GetText(const std::string& in, size_t& pos, std::string& s) {
  uint32_t n = 0;
  // The length comes from the file, so it is checked against the limit and the bytes left before
  // use. On failure pos may already be past the length, so the caller must stop.
  if (!GetU32(in, pos, n) || n > kMaxItem || in.size() - pos < n) return false;
  s = in.substr(pos, n);
  pos += n;
  return true;
}

bool PrivateTo(const struct stat& sb) {
  // No permission bit for group or others may be set: 0600 passes, 0640 does not.
  return sb.st_uid == geteuid() && (sb.st_mode & 077) == 0;
}

}  // namespace

int RuntimeDir(std::string& dir, std::string& message) {
  const char* xdg = getenv("XDG_RUNTIME_DIR");
  // A relative or empty value is ignored, and the folder in /tmp with the user id in its name is
  // used.
  if (xdg && xdg[0] == '/') dir = std::string(xdg) + "/kelbry";
  else dir = "/tmp/kelbry-" + std::to_string(geteuid());
  // A folder that already exists is accepted here, which is why owner and mode are checked below.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    message = "cannot create the runtime folder " + dir + ": " + strerror(errno);
    return -1;
  }
  struct stat sb;
  // lstat does not follow a symbolic link, so a link in the folder's place fails the S_ISDIR test.
  if (lstat(dir.c_str(), &sb) != 0) {
    message = "cannot use the runtime folder " + dir + ": " + strerror(errno);
    return -1;
  }
  if (!S_ISDIR(sb.st_mode) || sb.st_uid != geteuid()) {
    message = "the runtime folder " + dir + " is not a folder of this user; refused";
    return -1;
  }
  if ((sb.st_mode & 077) != 0) {
    message = "the runtime folder " + dir + " is open to other users; refused";
    return -1;
  }
  return 0;
}

int CommonFilePath(const std::string& wsid, std::string& path, std::string& message) {
  if (!wsid.empty() && !dos::IsValidNamePart(wsid)) {
    message = "the workstation id \"" + wsid + "\" cannot be part of a file name";
    return -1;
  }
  std::string dir;
  if (RuntimeDir(dir, message)) return -1;
  // The process id keeps hand-overs of one workstation id apart when several run at once
  // (parallel test runs); the next program finds the file through KELBRY_COMMON anyway.
  path = dir + "/common-" + wsid + "-" + std::to_string(getpid()) + ".dat";
  return 0;
}

namespace {
// The process id of a hand-over file name of wsid ("common-01-1234.dat", or its temporary
// "common-01-1234.dat.AbC123"); 0 when the name is not one.
pid_t PidOfCommonFile(const std::string& name, const std::string& wsid) {
  const std::string prefix = "common-" + wsid + "-";
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  size_t end = prefix.size();
  while (end < name.size() && isdigit(static_cast<unsigned char>(name[end]))) ++end;
  // Nine digits at most keep the number within a 32-bit pid_t.
  if (end == prefix.size() || end - prefix.size() > 9) return 0;
  std::string rest = name.substr(end);
  // 11 is the five characters of ".dat." plus the six that mkstemp puts in place of XXXXXX.
  if (rest != ".dat" && !(rest.size() == 11 && rest.compare(0, 5, ".dat.") == 0)) return 0;
  return static_cast<pid_t>(std::stol(name.substr(prefix.size(), end - prefix.size())));
}

// Signal 0 sends nothing and only tests for the process. EPERM means that it exists under another
// user, so only ESRCH counts as gone.
bool ProcessGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }
}  // namespace

int RemoveStaleCommonFiles(const std::string& wsid, const std::string& current) {
  std::string dir, message;
  // Cleaning up is optional work: a folder that cannot be used counts as nothing removed, and the
  // message is dropped.
  if (RuntimeDir(dir, message)) return 0;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = readdir(d.get())) {
    std::string name = e->d_name;
    pid_t pid = PidOfCommonFile(name, wsid);
    // Names of other files give 0 and must be skipped before kill, where 0 means the caller's own
    // process group. The current file is kept even if its writer has ended.
    if (pid <= 0 || dir + "/" + name == current || !ProcessGone(pid)) continue;
    if (unlinkat(dirfd(d.get()), name.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

std::string EncodeCommonData(const CommonData& data) {
  std::string out(kMagic, 8);
  out += kVersion;
  PutText(out, data.record);
  uint16_t no = static_cast<uint16_t>(data.fileNo);
  out += static_cast<char>(no & 0xFF);
  out += static_cast<char>(no >> 8);
  PutText(out, data.fileName);
  PutText(out, data.chainFlag);
  PutText(out, data.returnProgram);
  // The checksum covers everything before it, and is computed before PutU32 appends to out.
  // DecodeCommonData must read the fields in this same order.
  PutU32(out, Crc32(out));
  return out;
}

int DecodeCommonData(const std::string& bytes, CommonData& data, std::string& message) {
  message = "the handed-over common data is damaged";
  // 13 is 8 bytes of magic, 1 of version and 4 of checksum, so the subtraction of 4 below cannot
  // wrap.
  if (bytes.size() < 13 || bytes.compare(0, 8, kMagic) != 0 || bytes[8] != kVersion) {
    message += " (not a common-data file of this version)";
    return -1;
  }
  std::string body = bytes.substr(0, bytes.size() - 4);
  size_t crcPos = bytes.size() - 4;
  uint32_t crc = 0;
  GetU32(bytes, crcPos, crc);
  if (crc != Crc32(body)) {
    message += " (checksum)";
    return -1;
  }
  CommonData d;
  size_t pos = 9;
  bool ok = GetText(body, pos, d.record);
  if (ok && body.size() - pos >= 2) {
    uint16_t no = static_cast<uint16_t>(static_cast<unsigned char>(body[pos]) |
                                        (static_cast<unsigned char>(body[pos + 1]) << 8));
    // Going through int16_t brings back the sign: -1 is stored as FF FF and read as -1, not 65535.
    d.fileNo = static_cast<int16_t>(no);
    pos += 2;
  } else {
    ok = false;
  }
  // The last test refuses bytes left over after the final text.
  ok = ok && GetText(body, pos, d.fileName) && GetText(body, pos, d.chainFlag) &&
       GetText(body, pos, d.returnProgram) && pos == body.size();
  if (!ok) {
    message += " (layout)";
    return -1;
  }
  data = std::move(d);
  message.clear();
  return 0;
}

int WriteCommonFile(const std::string& path, const CommonData& data, std::string& message) {
  // The temporary file lies in the same folder because rename works only within one file system.
  // It replaces the target in one step, so a reader never sees half the data.
  std::string tmp = path + ".XXXXXX";
  int raw = mkstemp(tmp.data());  // mode 0600
  if (raw < 0) {
    message = "cannot write the common data " + path + ": " + strerror(errno);
    return -1;
  }
  Fd fd(raw);
  fcntl(fd.fd, F_SETFD, FD_CLOEXEC);
  std::string bytes = EncodeCommonData(data);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t w = write(fd.fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      message = "cannot write the common data " + path + ": " + strerror(errno ? errno : EIO);
      unlink(tmp.c_str());
      return -1;
    }
    p += w;
    left -= static_cast<size_t>(w);
  }
  if (fchmod(fd.fd, 0600) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
    message = "cannot write the common data " + path + ": " + strerror(errno);
    unlink(tmp.c_str());
    return -1;
  }
  return 0;
}

int TakeCommonFile(const std::string& path, CommonData& data, std::string& message) {
  // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps open from waiting on a pipe. The
  // checks below use the open descriptor, so they hold for the very file that is read.
  Fd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (fd.fd < 0) {
    message = "cannot read the handed-over common data " + path + ": " + strerror(errno);
    return -1;
  }
  struct stat sb;
  if (fstat(fd.fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    message = "the handed-over common data " + path + " is not a plain file; refused";
    return -1;
  }
  if (!PrivateTo(sb)) {
    message = "the handed-over common data " + path +
              " is not private to this user (owner and mode 0600); refused";
    return -1;
  }
  if (static_cast<size_t>(sb.st_size) > 4 * kMaxItem) {
    message = "the handed-over common data " + path + " is damaged (too large)";
    return -1;
  }
  std::string bytes;
  char buf[8192];
  for (;;) {
    ssize_t r = read(fd.fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      message = "cannot read the handed-over common data " + path + ": " + strerror(errno);
      return -1;
    }
    if (r == 0) break;
    bytes.append(buf, static_cast<size_t>(r));
    // The file may grow after the size check, so the amount read is limited again.
    if (bytes.size() > 4 * kMaxItem) break;
  }
  CommonData d;
  if (DecodeCommonData(bytes, d, message)) {
    message += ": " + path;
    return -1;
  }
  // Removed only after decoding, so a damaged file stays in place. If removal fails, data is left
  // unchanged.
  if (unlink(path.c_str()) != 0) {
    message = "cannot remove the handed-over common data " + path + ": " + strerror(errno);
    return -1;
  }
  data = std::move(d);
  return 0;
}

}  // namespace proc
