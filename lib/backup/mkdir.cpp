/*
 * Walks a path from the drive down, tries to create each level in turn and stops at the first
 * error. Creating a level that exists fails as well, so errors 75 and 76 are settled by
 * ProbeLevel, which writes and removes a small file: if that works, the level is usable and the
 * walk goes on. DirErrorFromDos and SearchError turn the results of creating and searching into
 * the run-time errors that MakeDirectory compares and returns.
 */
#include "lib/backup/mkdir.h"

#include "lib/system/dosfuncs.h"
#include "lib/system/guard.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "platform/dos/basicfile.h"
#include "platform/dos/dirs.h"
#include "platform/dos/path.h"

int DirErrorFromDos(int dosError) {
  if (dosError == dos::kDosAccessDenied) return basic::kErrPathFileAccess;
  return basic::ErrorFromDos(dosError);
}

int SearchError(int findStatus) {
  if (findStatus == 0 || findStatus == 1000 + dos::kDosNoMoreFiles ||
      findStatus == 1000 + dos::kDosFileNotFound)
    return 0;
  // 1003 becomes the run-time error of DOS error 3; values up to 1000 are passed on as they are.
  if (findStatus > 1000) return basic::ErrorFromDos(findStatus - 1000);
  return findStatus;
}

namespace {

// Whether the level can take a file: the probe file is made and removed again. The error
// after the probe (0 when it worked).
int ProbeLevel(const std::string& level, int show) {
  std::string probe = level + "\\WKMDIR" + EnvText("WSID") + ".TMP";
  int fileNo = basic::FreeFile();
  int err = basic::Open(probe, fileNo, basic::Mode::Binary, basic::Access::ReadWrite,
                        basic::Share::Shared);
  if (err != 0) {
    if (show) ShowMessage("Error " + std::to_string(err) + " checking directory:|" + level + "|Disk Full?");
    return err;
  }
  basic::Close(fileNo);
  int found = FindFirst(probe, 0);
  if (found == 0) {
    basic::Kill(probe);
    return 0;
  }
  err = SearchError(found);
  // A clean search that did not find the probe must still fail, or 0 would report the level as
  // usable.
  if (err == 0) err = basic::kErrFileNotFound;
  if (show) ShowMessage("Error" + NumText(err) + " finding dir check file:|" + probe + "|Disk Full?");
  return err;
}

}  // namespace

int MakeDirectory(const std::string& pathIn, int show) {
  int err = 0;
  int status = Guarded(kMakeDirModule, [&](int& st) {
    std::string path = pathIn;
    if (!path.empty() && path.back() == '\\') path.pop_back();
    if (FindFirst(path + "\\*.*", 0) == 0) return;
    // For A:\VORNEX\BACKUP the search starts behind index 2 and finds the backslash at 9, so the
    // levels are A:\VORNEX and then the whole path.
    std::size_t position = 2;  // 0-based: the "\" after the drive
    bool more = true;
    while (more) {
      std::size_t next = path.find('\\', position + 1);
      more = next != std::string::npos;
      std::string level = more ? path.substr(0, next) : path;
      position = more ? next : path.size();
      for (;;) {
        err = DirErrorFromDos(dos::MakeDir(level));
        if (err == basic::kErrPathNotFound) {
          // Looks for the cause behind a path not found: a drive that is not ready can show up
          // here, which leads to the retry question.
          int s = SearchError(FindFirst(level + "\\*.*", 0));
          if (s != 0) err = s;
        }
        if (err != basic::kErrDiskNotReady) break;
        std::string drive = level.substr(0, 1);
        if (AskYesNo("Drive " + drive + " not ready when making directory.  Retry?", "YN", "Y") != "Y")
          break;
      }
      auto stop = [&](const std::string& text) {
        if (show) ShowMessage(text + level);
      };
      switch (err) {
        case 0: break;
        case 25: stop("Device Fault Error (25) creating directory:|"); break;
        case 57: stop("Device I/O Error (57) creating directory:|"); break;
        case 61: stop("Disk full Error (61) creating directory:|"); break;
        case 68: stop("Invalid Drive Error (68) creating directory:|"); break;
        case 70: stop("Disk Write-protected or Insufficient Rights to create directory:|"); break;
        // No message, as the user has just declined the retry.
        case 71: break;
        case 72: stop("Disk Media Error (72) creating directory:|"); break;
        case 75:
        case 76: err = ProbeLevel(level, show); break;
        default: stop("Error (" + NumText(err) + ") creating directory:|"); break;
      }
      if (err != 0) break;
    }
    st = err;
  });
  return status;
}
