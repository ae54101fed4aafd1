#include "platform/dos/path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/device/devices.h"

namespace dos {
namespace {

struct DriveTableState {
  bool loaded = false;
  std::vector<Drive> drives;
};

DriveTableState& State() {
  static DriveTableState s;
  return s;
}

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::string RealPath(const std::string& p) {
  char buf[PATH_MAX];
  if (realpath(p.c_str(), buf)) return buf;
  return p;
}

bool UnderRoot(const std::string& real, const std::string& rootReal) {
  if (rootReal == "/") return true;
  return real == rootReal ||
         (real.size() > rootReal.size() && real.compare(0, rootReal.size(), rootReal) == 0 &&
          real[rootReal.size()] == '/');
}

void Load() {
  auto& st = State();
  st.drives.clear();
  const char* env = getenv("KELBRY_DRIVES");
  std::string spec = env ? env : "";
  size_t pos = 0;
  while (pos <= spec.size()) {
    size_t end = spec.find(';', pos);
    if (end == std::string::npos) end = spec.size();
    std::string item = Trim(spec.substr(pos, end - pos));
    pos = end + 1;
    if (item.size() < 3 || item[1] != '=' || !isalpha(static_cast<unsigned char>(item[0]))) continue;
    Drive d;
    d.letter = static_cast<char>(toupper(static_cast<unsigned char>(item[0])));
    std::string rest = item.substr(2);
    size_t comma = rest.find(',');
    d.root = Trim(rest.substr(0, comma));
    while (comma != std::string::npos) {
      size_t next = rest.find(',', comma + 1);
      std::string opt = Trim(rest.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1));
      if (opt == "remote") d.remote = true;
      else if (opt.rfind("floppy=", 0) == 0) d.floppyKB = atol(opt.c_str() + 7);
      else if (opt == "floppy") d.floppyKB = 1440;
      comma = next;
    }
    while (d.root.size() > 1 && d.root.back() == '/') d.root.pop_back();
    if (d.root.empty() || d.root[0] != '/') continue;
    bool dup = false;
    for (auto& o : st.drives) dup = dup || o.letter == d.letter;
    if (!dup) st.drives.push_back(d);
  }
  st.loaded = true;
}

// Splits name into base and extension, each upper-cased and cut as DOS cut them.
void Split83(const std::string& name, std::string& base, std::string& ext) {
  std::string n = Upper(name);
  size_t dot = n.rfind('.');
  if (n == "." || n == "..") { base = n; ext.clear(); return; }
  if (dot == std::string::npos) { base = n; ext.clear(); }
  else { base = n.substr(0, dot); ext = n.substr(dot + 1); }
  if (base.size() > 8) base.resize(8);
  if (ext.size() > 3) ext.resize(3);
  // DOS kept names blank-padded: blanks at the end of a part were never part of the name.
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
}

// One part of a DOS name (base or extension), cut to width; false when DOS refused it.
bool NamePart(const std::string& raw, size_t width, bool wildcards, std::string& out) {
  out.clear();
  for (char ch : raw) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32 || std::strchr("\"/\\[]:|<>+=;,.", c)) return false;
    if ((c == '*' || c == '?') && !wildcards) return false;
  }
  for (char ch : raw) {
    if (out.size() == width) break;
    if (ch == '*') {
      out.append(width - out.size(), '?');
      break;
    }
    out += static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // A blank inside a part: DOS's own commands could never name such a file again.
  return out.find(' ') == std::string::npos;
}

// A name template part compared as DOS compared it: both blank-padded to width, '?' any.
bool MatchTemplate(const std::string& pat, const std::string& name, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    char p = i < pat.size() ? pat[i] : ' ';
    char n = i < name.size() ? name[i] : ' ';
    if (p != '?' && p != n) return false;
  }
  return name.size() <= width;
}

// Finds the entry of host directory dir whose 8.3 form equals comp (already upper-cased 8.3).
bool FindEntry(const std::string& dir, const std::string& comp, std::string& found) {
  struct stat sb;
  std::string direct = dir + "/" + comp;
  if (lstat(direct.c_str(), &sb) == 0) { found = comp; return true; }
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
  if (!d) return false;
  std::string best;
  while (dirent* e = readdir(d.get())) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (Name83(n) == comp) {
      // Prefer an exact case-insensitive match over one that only matches once cut.
      if (Upper(n) == comp) { found = n; return true; }
      if (best.empty()) best = n;
    }
  }
  if (best.empty()) return false;
  found = best;
  return true;
}

}  // namespace

const std::vector<Drive>& DriveTable() {
  if (!State().loaded) Load();
  return State().drives;
}

void ReloadDriveTable() { Load(); }

const Drive* FindDrive(char letter) {
  char l = static_cast<char>(toupper(static_cast<unsigned char>(letter)));
  for (auto& d : DriveTable())
    if (d.letter == l) return &d;
  return nullptr;
}

namespace {
// The drive holding the host working directory and the DOS directory below its root.
const Drive* CwdDrive(std::string& rel) {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return nullptr;
  std::string cwd = RealPath(buf);
  const Drive* best = nullptr;
  std::string bestRoot;
  for (auto& d : DriveTable()) {
    std::string r = RealPath(d.root);
    if (UnderRoot(cwd, r) && (!best || r.size() > bestRoot.size())) { best = &d; bestRoot = r; }
  }
  if (!best) return nullptr;
  rel = bestRoot == "/" ? cwd : cwd.substr(bestRoot.size());
  return best;
}
}  // namespace

int CurrentDrive() {
  std::string rel;
  const Drive* d = CwdDrive(rel);
  return d ? d->letter - 'A' + 1 : 0;
}

int WorkingDrive() {
  int d = CurrentDrive();
  if (d == 0 && !DriveTable().empty()) d = DriveTable().front().letter - 'A' + 1;
  return d;
}

std::string CurrentDir() {
  std::string rel;
  const Drive* d = CwdDrive(rel);
  if (!d) return "";
  std::string out = std::string(1, d->letter) + ":";
  if (rel.empty()) return out + "\\";
  for (auto& c : rel) if (c == '/') c = '\\';
  return out + Upper(rel);
}

int Resolve(const std::string& dosPath, std::string& host) {
  int drive = 0;
  return Resolve(dosPath, host, drive);
}

int Resolve(const std::string& dosPath, std::string& host, int& drive) {
  std::string device;
  int rc = Resolve(dosPath, host, drive, device);
  if (rc == 0 && !device.empty()) return kDosAccessDenied;
  return rc;
}

namespace {

// A path on its way through Resolve: its drive, the host path walked so far with its length
// before each component (so that ".." steps back), and the device its last name names.
struct Walk {
  const Drive* drive = nullptr;
  std::string cur;
  std::vector<size_t> lens;
  std::string device;
};

// The non-empty names between the separators of path.
std::vector<std::string> SplitNames(const std::string& path, const char* separators) {
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t e = path.find_first_of(separators, pos);
    if (e == std::string::npos) e = path.size();
    if (e > pos) names.push_back(path.substr(pos, e - pos));
    pos = e + 1;
  }
  return names;
}

// The drive the path lies on (its letter taken off p) and where the walk starts: the drive's
// root for an absolute path, else the working directory when it lies on that drive.
int StartWalk(std::string& p, Walk& w) {
  bool absolute = false;
  if (p.size() >= 2 && p[1] == ':') {
    w.drive = FindDrive(p[0]);
    if (!w.drive) return kDosInvalidDrive;
    p = p.substr(2);
  }
  if (!p.empty() && (p[0] == '\\' || p[0] == '/')) absolute = true;

  std::string cwdRel;
  const Drive* cwdDrive = CwdDrive(cwdRel);
  if (!w.drive) {
    w.drive = cwdDrive;
    if (!w.drive) {
      // The working directory lies outside every drive: only an absolute path on the first
      // drive can be meant.
      if (DriveTable().empty()) return kDosInvalidDrive;
      w.drive = &DriveTable().front();
      absolute = true;
    }
  }
  struct stat sb;
  if (stat(w.drive->root.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode))
    return w.drive->floppyKB > 0 ? kDosNotReady : kDosPathNotFound;

  w.cur = w.drive->root;
  if (!absolute && w.drive == cwdDrive) {
    for (auto& hp : SplitNames(cwdRel, "/")) {  // host names, kept as they are
      w.lens.push_back(w.cur.size());
      w.cur += "/" + hp;
    }
  }
  return 0;
}

// One name of the path: ".", "..", a device (last only) or an entry of the directory walked so
// far (matched through its 8.3 form; a last name not there yet is its 8.3 form).
int StepInto(Walk& w, std::string c, bool last) {
  if (c == ".") return 0;
  if (c == "..") {
    if (w.lens.empty()) return kDosPathNotFound;
    w.cur.resize(w.lens.back());
    w.lens.pop_back();
    return 0;
  }
  // "LPT1:" named the device with the colon DOS allowed after a device name.
  if (last && c.size() > 1 && c.back() == ':' &&
      !device::DeviceOfName(Upper(c.substr(0, c.size() - 1))).empty())
    c.pop_back();
  std::string base, ext;
  if (!DosName(c, false, base, ext)) return kDosPathNotFound;
  std::string dev = device::DeviceOfName(base);
  if (!dev.empty()) {
    // Devices were in every directory, but a directory could not be one.
    if (!last) return kDosPathNotFound;
    w.device = dev;
    return 0;
  }
  std::string n83 = ext.empty() ? base : base + "." + ext;
  std::string found;
  if (!FindEntry(w.cur, n83, found)) {
    if (!last) return kDosPathNotFound;
    found = n83;
  } else if (!last) {
    struct stat ds;
    if (stat((w.cur + "/" + found).c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode))
      return kDosPathNotFound;
  }
  w.lens.push_back(w.cur.size());
  w.cur += "/" + found;
  return 0;
}

// A link must not lead out of the drive's folder. A link whose target is missing is refused
// as well: creating through it would make the file wherever it points.
int CheckInsideDrive(Walk& w) {
  std::string rootReal = RealPath(w.drive->root);
  std::string check = w.cur;
  struct stat sb;
  if (w.device.empty() && lstat(check.c_str(), &sb) != 0) {
    size_t slash = check.rfind('/');
    check = slash == 0 ? "/" : check.substr(0, slash);
  }
  char resolved[PATH_MAX];
  if (!realpath(check.c_str(), resolved)) return kDosPathNotFound;
  if (!UnderRoot(resolved, rootReal)) {
    w.device.clear();
    return kDosPathNotFound;
  }
  return 0;
}

}  // namespace

int Resolve(const std::string& dosPathIn, std::string& host, int& driveOut, std::string& device) {
  device.clear();
  std::string p = dosPathIn;
  while (!p.empty() && (p.back() == ' ' || p.back() == '\0')) p.pop_back();
  if (p.empty()) return kDosPathNotFound;
  if (p.find('\0') != std::string::npos) return kDosPathNotFound;

  Walk w;
  if (int rc = StartWalk(p, w)) return rc;
  std::vector<std::string> comps = SplitNames(p, "\\/");
  for (size_t i = 0; i < comps.size() && w.device.empty(); ++i) {
    if (int rc = StepInto(w, comps[i], i + 1 == comps.size())) return rc;
  }
  int rc = CheckInsideDrive(w);
  device = w.device;
  if (rc != 0) return rc;

  driveOut = w.drive->letter - 'A' + 1;
  if (device.empty()) host = w.cur;
  return 0;
}

bool DosName(const std::string& name, bool wildcards, std::string& base, std::string& ext) {
  size_t dot = name.find('.');
  std::string b, e;
  if (!NamePart(name.substr(0, dot), 8, wildcards, b)) return false;
  if (dot != std::string::npos && !NamePart(name.substr(dot + 1), 3, wildcards, e)) return false;
  if (b.empty()) return false;
  base = b;
  ext = e;
  return true;
}

bool NameTemplate(const std::string& pattern, std::string& tmpl) {
  std::string base, ext;
  if (pattern == "." || pattern == "..") {
    base = pattern;
  } else if (!DosName(pattern, true, base, ext)) {
    return false;
  }
  base.resize(8, ' ');
  ext.resize(3, ' ');
  tmpl = base + ext;
  return true;
}

bool DosCanName(const std::string& hostName) {
  std::string n83 = Name83(hostName), base, ext;
  return DosName(n83, false, base, ext) && device::DeviceOfName(base).empty();
}

std::string Name83(const std::string& name) {
  std::string base, ext;
  Split83(name, base, ext);
  if (base == "." || base == "..") return base;
  return ext.empty() ? base : base + "." + ext;
}

bool WildMatch(const std::string& pattern, const std::string& name) {
  std::string tmpl, nb, ne;
  if (!NameTemplate(pattern, tmpl)) return false;
  Split83(name, nb, ne);
  return MatchTemplate(tmpl.substr(0, 8), nb, 8) && MatchTemplate(tmpl.substr(8), ne, 3);
}

bool IsValidNamePart(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    if (c < 33 || c == 127) return false;
    if (strchr("*?\\/:<>|\"+=;,[].", c)) return false;
  }
  return true;
}

int FromErrno(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return kDosPathNotFound;
    case EMFILE: case ENFILE: return kDosTooManyOpen;
    // DOS answers "access denied" for a directory where a file is meant and for a directory
    // that is not empty.
    case EACCES: case EPERM: case EISDIR: case ENOTEMPTY: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    case ENOMEM: return kDosInsufficientMemory;
    case EINVAL: return kDosInvalidData;
    case EXDEV: return kDosNotSameDevice;
    case ESPIPE: return kDosSeekError;
    case ENOSPC: case EDQUOT: case EFBIG: return kDosDiskFull;
    case EROFS: return kDosWriteProtect;
    case EIO: return kDosReadFault;
    case EAGAIN: case EDEADLK: return kDosLockViolation;
    case EBUSY: case ETXTBSY: return kDosSharingViolation;
    case ENODEV: case ENXIO: case ENOMEDIUM: return kDosNotReady;
    case EEXIST: return kDosFileExists;
    default: return kDosGeneralFailure;
  }
}

}  // namespace dos
