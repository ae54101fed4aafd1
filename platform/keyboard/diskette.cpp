// Diskette changes of a key script: the drive's folder of the drive table becomes a link to
// the folder of the diskette put in (no link: no diskette, the drive is not ready).
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <strings.h>

#include "platform/dos/path.h"
#include "platform/keyboard/keyboard.h"

namespace kbd {

// "Disk-a=games" gives drive 'A' and folder "games". "disk-a=" is just long enough and gives an
// empty folder, which ApplyDisketteChange takes as removing the diskette. On false, change is left
// untouched.
bool ParseDisketteWord(const std::string& word, DisketteChange& change) {
  if (word.size() < 7 || strncasecmp(word.c_str(), "disk-", 5) != 0 ||
      !std::isalpha(static_cast<unsigned char>(word[5])) || word[6] != '=')
    return false;
  change.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(word[5])));
  change.folder = word.substr(7);
  return true;
}

bool ApplyDisketteChange(const DisketteChange& change, const std::string& base, std::string& why) {
  const dos::Drive* drive = dos::FindDrive(change.drive);
  if (!drive || drive->floppyKB <= 0) {
    why = std::string("drive ") + change.drive + " is no diskette drive of KELBRY_DRIVES";
    return false;
  }
  const std::string& slot = drive->root;
  struct stat sb;
  // lstat looks at the slot itself, so a real folder is refused rather than replaced. A missing
  // slot passes, being an empty drive.
  if (lstat(slot.c_str(), &sb) == 0 && !S_ISLNK(sb.st_mode)) {
    why = "the folder of drive " + std::string(1, change.drive) + " (" + slot +
          ") is not a link: a script cannot change its diskette";
    return false;
  }
  if (change.folder.empty()) {
    // ENOENT counts as success: the drive was already empty.
    if (unlink(slot.c_str()) != 0 && errno != ENOENT) {
      why = "cannot take the diskette out of " + slot + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  // base is joined as it stands, so it must end in '/' or be empty.
  std::string folder = change.folder[0] == '/' ? change.folder : base + change.folder;
  if (stat(folder.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode)) {
    why = "no diskette folder " + folder;
    return false;
  }
  // The new link is made beside the slot and renamed over it, so the old diskette stays in if
  // making the link fails. symlink refuses an existing name, hence the unlink of a leftover first.
  std::string fresh = slot + ".new";
  unlink(fresh.c_str());
  if (symlink(folder.c_str(), fresh.c_str()) != 0 || rename(fresh.c_str(), slot.c_str()) != 0) {
    why = "cannot put " + folder + " into drive " + std::string(1, change.drive) + ": " + std::strerror(errno);
    unlink(fresh.c_str());
    return false;
  }
  return true;
}

}  // namespace kbd
