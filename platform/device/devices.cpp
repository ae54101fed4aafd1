#include "platform/device/devices.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/device/critical_error.h"

namespace device {
namespace {

// DOS errors this file reports (the platform's DOS layer builds on this one, not the reverse).
constexpr int kFileNotFound = 2;
constexpr int kTooManyOpen = 4;
constexpr int kAccessDenied = 5;

int NotReady(const std::string& dev) {
  CriticalError ce;
  ce.code = kCritNotReady;
  ce.device = dev;
  return RaiseCriticalError(ce);
}

int OpenFailure(int err, const std::string& dev, bool writing) {
  int code = CriticalCodeFromErrno(err, writing);
  if (code >= 0) {
    CriticalError ce;
    ce.code = code;
    ce.device = dev;
    return RaiseCriticalError(ce);
  }
  if (err == EMFILE || err == ENFILE) return kTooManyOpen;
  if (err == ENOENT) return kFileNotFound;
  return kAccessDenied;
}

}  // namespace

std::string DeviceOfName(const std::string& base) {
  if (base == "NUL" || base == "CON") return base;
  if (base == "PRN") return "LPT1";
  if (base == "AUX") return "COM1";
  if (base.size() == 4 && (base.compare(0, 3, "LPT") == 0 || base.compare(0, 3, "COM") == 0)) {
    char n = base[3];
    if (n >= '1' && n <= (base[0] == 'L' ? '3' : '4')) return base;
  }
  return "";
}

int OpenDevice(const std::string& dev, int flags, int& fd) {
  const int access = flags & O_ACCMODE;
  const bool writing = access != O_RDONLY;
  int got = -1;
  if (dev == "NUL") {
    got = open("/dev/null", access | O_CLOEXEC);
  } else if (dev == "CON") {
    // Both directions at once are the keyboard's: DOS read CON's input through such a handle.
    got = fcntl(access == O_WRONLY ? STDOUT_FILENO : STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  } else if (dev.compare(0, 3, "LPT") == 0 || dev.compare(0, 3, "COM") == 0) {
    if (dev[0] == 'L' && !writing) return kAccessDenied;
    const char* setting = std::getenv(("KELBRY_" + dev).c_str());
    if (!setting || !*setting || setting[0] != '/') return NotReady(dev);
    got = open(setting, access | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
  } else {
    return kFileNotFound;
  }
  if (got < 0) return OpenFailure(errno, dev, writing);
  fd = got;
  return 0;
}

}  // namespace device
