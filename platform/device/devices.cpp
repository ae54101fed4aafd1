#include "platform/device/devices.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/device/critical_error.h"

namespace device {
namespace {

// DOS errors this file reports (the platform's DOS layer builds on this one, not the reverse).
constexpr int kFileNotFound = 2;
constexpr int kTooManyOpen = 4;
constexpr int kAccessDenied = 5;

// A command a port writes into: the child and the write end handed to the file layer. The
// file layer closes that end with its file number; the child is waited for once it is closed
// (its descriptor no longer names the pipe), so that what the command does with the last
// bytes is done before the program goes on.
struct PortChild {
  pid_t pid = -1;
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string port;
  bool exited = false;
};

struct PipeState {
  std::vector<PortChild> children;
  ~PipeState() {
    // The program ends: whatever is still open ends here, and its commands finish.
    for (auto& c : children) {
      if (StillOpen(c)) ::close(c.fd);
      if (!c.exited) Wait(c, 0);
    }
  }
  static bool StillOpen(const PortChild& c) {
    struct stat sb;
    return ::fstat(c.fd, &sb) == 0 && sb.st_dev == c.dev && sb.st_ino == c.ino;
  }
  static void Wait(PortChild& c, int flags) {
    int status = 0;
    pid_t r;
    do r = ::waitpid(c.pid, &status, flags); while (r < 0 && errno == EINTR);
    if (r == c.pid || (r < 0 && errno == ECHILD)) c.exited = true;
  }
};

PipeState& Pipes() {
  static PipeState s;
  return s;
}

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

// Starts command through /bin/sh with the read end of a pipe as its input; fd := the write end.
// A command the shell cannot start still runs the shell, which ends at once: its port then
// reports a write fault on the first write, as a printer that went away did.
int StartPortCommand(const std::string& dev, const std::string& command, int& fd) {
  // A reader that went away must come back as a failed write, not end the program.
  ::signal(SIGPIPE, SIG_IGN);
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return OpenFailure(errno, dev, true);
  bool quiet = ::isatty(STDOUT_FILENO);
  pid_t pid = ::fork();
  if (pid < 0) {
    int err = errno;
    ::close(p[0]);
    ::close(p[1]);
    return OpenFailure(err, dev, true);
  }
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(p[0], STDIN_FILENO);
    if (quiet) {
      // The screen is the program's: a queue's chatter must not write over it.
      int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
      }
    }
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(p[0]);
  struct stat sb;
  ::fstat(p[1], &sb);
  PortChild c;
  c.pid = pid;
  c.fd = p[1];
  c.dev = sb.st_dev;
  c.ino = sb.st_ino;
  c.port = dev;
  Pipes().children.push_back(c);
  fd = p[1];
  return 0;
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
    if (!setting || !*setting) return NotReady(dev);
    ReapPortCommands();
    if (setting[0] == '|') {
      if (access != O_WRONLY) return kAccessDenied;  // a command gives nothing back
      std::string command(setting + 1);
      if (command.find_first_not_of(' ') == std::string::npos) return NotReady(dev);
      return StartPortCommand(dev, command, fd);
    }
    if (setting[0] != '/') return NotReady(dev);
    got = open(setting, access | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
  } else {
    return kFileNotFound;
  }
  if (got < 0) return OpenFailure(errno, dev, writing);
  fd = got;
  return 0;
}

int PortFault(const std::string& dev) {
  const char* setting = std::getenv(("KELBRY_" + dev).c_str());
  if (!setting || !*setting) return kCritNotReady;
  for (auto& c : Pipes().children) {
    if (c.port != dev || !PipeState::StillOpen(c)) continue;
    // A pipe whose reader has gone reports an error condition on its write end.
    struct pollfd p = {c.fd, POLLOUT, 0};
    if (::poll(&p, 1, 0) == 1 && (p.revents & POLLERR)) return kCritWriteFault;
  }
  return -1;
}

void ReapPortCommands() {
  auto& kids = Pipes().children;
  for (auto& c : kids) {
    if (!c.exited && !PipeState::StillOpen(c)) PipeState::Wait(c, 0);
  }
  std::erase_if(kids, [](const PortChild& c) { return c.exited && !PipeState::StillOpen(c); });
}

}  // namespace device
