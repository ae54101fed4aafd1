/*
 * Runs a directory search as a snapshot. First splits the spec into directory and pattern,
 * resolves the directory, collects the matching host entries in entries_ and sorts them; Next
 * hands out one stored entry per call, and First itself returns the first one through it. Fill
 * builds the record from the entry and from the drive, template and mask that First stored. Files
 * created or deleted after First therefore don't change what Next returns, and Next without an
 * earlier First gives 18.
 */
#include "platform/dos/search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>

#include "platform/device/devices.h"
#include "platform/dos/files.h"
#include "platform/dos/path.h"

namespace dos {
namespace {

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Least significant byte first: 0x1234 in 2 bytes is stored as 34 12. r must already reach at +
// bytes.
void PutLE(std::string& r, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) r[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

int DirSearch::First(const std::string& specIn, int attrMask, std::string& record) {
  entries_.clear();
  next_ = 0;
  mask_ = attrMask & 0xFF;
  std::string spec = specIn.substr(0, specIn.find('\0'));
  size_t cut = spec.find_last_of("\\/");
  std::string dir, pattern;
  if (cut != std::string::npos) {
    // The separator stays with the directory, so "C:\*.DAT" gives "C:\" and not a bare "C:".
    dir = spec.substr(0, cut + 1);
    pattern = spec.substr(cut + 1);
  } else if (spec.size() >= 2 && spec[1] == ':') {
    dir = spec.substr(0, 2);
    pattern = spec.substr(2);
  } else {
    pattern = spec;
  }
  // "LPT1:" names its device with the colon DOS allowed after one.
  if (pattern.size() > 1 && pattern.back() == ':') {
    std::string up;
    for (size_t i = 0; i + 1 < pattern.size(); ++i)
      up += static_cast<char>(toupper(static_cast<unsigned char>(pattern[i])));
    // Only a device name loses its colon; in another pattern it stays and NameTemplate refuses it.
    if (!device::DeviceOfName(up).empty()) pattern.pop_back();
  }
  if (pattern.empty() || !NameTemplate(pattern, template_)) return kDosPathNotFound;

  std::string host, dirDevice;
  int drive = 0;
  int rc = ResolveForCall(dir.empty() ? "." : dir, host, drive, dirDevice);
  if (rc) return rc;
  if (!dirDevice.empty()) return kDosPathNotFound;  // a device is no directory
  drive_ = drive;

  // A device name is found in every directory there is (how "IF EXIST DIR\NUL" asked for a
  // directory): once, under its own name, with the device bit.
  std::string base, ext;
  // Only the base is compared, so "LPT1.TXT" is found as LPT1, whatever the attribute mask.
  if (!HasWildcards(pattern) && DosName(pattern, false, base, ext) &&
      !device::DeviceOfName(base).empty()) {
    struct stat ds;
    if (::stat(host.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode)) return kDosPathNotFound;
    Entry en;
    en.name = base;
    en.attr = kAttrDevice;
    ToDosDateTime(static_cast<std::int64_t>(std::time(nullptr)), en.date, en.time);
    entries_.push_back(en);
    return Next(record);
  }
  struct stat ds;
  // A resolved path alone proves nothing: Resolve also gives one for a last name that does not
  // exist yet.
  if (::stat(host.c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode)) return kDosPathNotFound;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(host.c_str()), closedir);
  if (!d) return HostFailure(errno, dir, false);

  const Drive* drv = FindDrive(static_cast<char>('A' + drive - 1));
  bool atRoot = drv && host == drv->root;
  std::string dosDir = dir.empty() ? "" : dir;
  // A bare "C:" gets no '\', which would turn the drive's current directory into its root.
  if (!dosDir.empty() && dosDir.back() != '\\' && dosDir.back() != '/' && dosDir.back() != ':')
    dosDir += '\\';

  std::vector<Entry> found;
  std::vector<Entry> dots;
  while (dirent* e = readdir(d.get())) {
    std::string n = e->d_name;
    std::string full = host + "/" + n;
    if (n == "." || n == "..") {
      if (atRoot || !(mask_ & kAttrDirectory) || !WildMatch(pattern, n)) continue;
      struct stat sb;
      if (::stat(full.c_str(), &sb) != 0) continue;
      Entry en;
      en.name = n;
      en.attr = kAttrDirectory;
      ToDosDateTime(sb.st_mtime, en.date, en.time);
      dots.push_back(en);
      continue;
    }
    if (n[0] == '.') continue;
    // What DOS could not name (two dots, reserved characters, a device's name) it never listed.
    if (!DosCanName(n)) continue;
    std::string n83 = Name83(n);
    if (!WildMatch(pattern, n83)) continue;
    struct stat lsb, sb;
    if (::lstat(full.c_str(), &lsb) != 0) continue;
    if (S_ISLNK(lsb.st_mode)) {
      std::string check;
      if (Resolve(dosDir + n83, check) != 0) continue;  // leads out of the drive
    }
    // stat follows links, so a dangling one drops out here at the latest.
    if (::stat(full.c_str(), &sb) != 0) continue;
    if (!S_ISREG(sb.st_mode) && !S_ISDIR(sb.st_mode)) continue;
    Entry en;
    en.name = n83;
    if (HostAttributes(full, en.attr) != 0) continue;
    // Leaves the special bits the mask did not ask for: a hidden file is skipped under mask 0 and
    // listed once the mask has the hidden bit. A read-only bit never excludes an entry.
    if (en.attr & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~mask_) continue;
    ToDosDateTime(sb.st_mtime, en.date, en.time);
    // The record has 32 bits for the size, so larger files show 0xFFFFFFFF instead of wrapping.
    en.size = S_ISDIR(sb.st_mode) ? 0
              : static_cast<std::uint32_t>(std::min<std::uint64_t>(sb.st_size, 0xFFFFFFFFu));
    found.push_back(en);
  }
  // readdir gives no useful order; the sort provides the name order that callers see.
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  std::sort(dots.begin(), dots.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  entries_ = dots;
  entries_.insert(entries_.end(), found.begin(), found.end());
  // A volume label alone is never found: the host has none.
  if (mask_ == kAttrVolume) entries_.clear();
  if (entries_.empty()) return HasWildcards(pattern) ? kDosNoMoreFiles : kDosFileNotFound;
  return Next(record);
}

int DirSearch::Next(std::string& record) {
  if (next_ >= entries_.size()) return kDosNoMoreFiles;
  // next_ moves on before Fill runs, so the record holds the index of the following entry, 1 after
  // the first file.
  Fill(entries_[next_++], record);
  return 0;
}

void DirSearch::Fill(const Entry& e, std::string& record) const {
  // Zeroing the whole record removes a longer name from an earlier call and leaves the name's
  // closing zero byte.
  record.assign(kFindDataSize, '\0');
  record[0] = static_cast<char>(drive_);
  record.replace(1, 11, template_);
  record[12] = static_cast<char>(mask_);
  PutLE(record, 13, static_cast<std::uint32_t>(next_), 2);
  record[kFindAttrOffset] = static_cast<char>(e.attr);
  PutLE(record, kFindTimeOffset, e.time, 2);
  PutLE(record, kFindDateOffset, e.date, 2);
  PutLE(record, kFindSizeOffset, e.size, 4);
  record.replace(kFindNameOffset, e.name.size(), e.name);
}

}  // namespace dos
