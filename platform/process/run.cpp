/*
 * Turns a DOS program path into a host executable and starts it, either over this process or as a
 * child. The functions that take a program path call ResolveProgram first, and the host path it
 * yields serves both as the file to execute and as argv[0]. Children start through posix_spawn
 * with the current environment and must be reaped by Wait, which delivers the exit code; failures
 * to start come back as run-time error numbers instead. The hook held in State is kept between
 * calls, and only RunInPlace runs it.
 */
#include "platform/process/run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/basicfile.h"
#include "platform/dos/path.h"

extern char** environ;

namespace proc {
namespace {

struct ProcessState {
  void (*beforeExec)() = nullptr;
};

ProcessState& State() {
  static ProcessState s;
  return s;
}

// Unwritten stdio buffers vanish when the process image is replaced, so they are flushed here, and
// ahead of the hook, so that pending output precedes whatever the hook does.
void BeforeExec() {
  fflush(nullptr);
  if (State().beforeExec) State().beforeExec();
}

// The order of the tests picks the error: a directory gives 75 before the next test can turn it
// into 70.
int ResolveOne(const std::string& dosPath, std::string& host) {
  int rc = dos::Resolve(dosPath, host);
  if (rc) return basic::ErrorFromDos(rc);
  struct stat sb;
  if (stat(host.c_str(), &sb) != 0) return basic::ErrorFromErrno(errno);
  if (S_ISDIR(sb.st_mode)) return basic::kErrPathFileAccess;
  if (!S_ISREG(sb.st_mode) || access(host.c_str(), X_OK) != 0) return basic::kErrPermissionDenied;
  return 0;
}

// Only the part after the last backslash, slash or colon counts: C:\A.B\PROG has no extension
// although a folder name holds a dot.
bool HasExtension(const std::string& dosPath) {
  size_t cut = dosPath.find_last_of("\\/:");
  std::string name = cut == std::string::npos ? dosPath : dosPath.substr(cut + 1);
  return name.find('.') != std::string::npos;
}

// The pointers lead into the strings of words, which must therefore outlive the array and stay
// unchanged while it is in use.
std::vector<char*> Argv(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return argv;
}

int Wait(pid_t pid, int& exitCode) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal may interrupt the wait while the child still runs, so only other errors end the
    // loop.
    if (errno != EINTR) return basic::kErrDeviceIO;
  }
  // A child killed by signal 9 yields 128 + 9 = 137.
  if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) exitCode = 128 + WTERMSIG(status);
  else exitCode = 1;
  return 0;
}

int Spawn(const std::string& path, std::vector<std::string> words, int& exitCode) {
  fflush(nullptr);
  std::vector<char*> argv = Argv(words);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return basic::kErrDeviceIO;
  return Wait(pid, exitCode);
}

// Within single quotes the shell takes all but the quote literally, so a quote closes the string,
// adds an escaped one and reopens it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

int ResolveProgram(const std::string& dosPath, std::string& host) {
  int rc = ResolveOne(dosPath, host);
  if (rc == basic::kErrFileNotFound && !HasExtension(dosPath)) {
    for (const char* ext : {".EXE", ".COM"}) {
      if (ResolveOne(dosPath + ext, host) == 0) return 0;
    }
  }
  // When neither extension fits, the error of the name as given is returned.
  return rc;
}

void SetBeforeExecHook(void (*hook)()) { State().beforeExec = hook; }

int RunInPlace(const std::string& dosProgram, const std::vector<std::string>& args,
               const CommonData& data, const std::string& wsid, std::string& message) {
  std::string host;
  if (int rc = ResolveProgram(dosProgram, host)) {
    message = "cannot run " + dosProgram;
    return rc;
  }
  std::string path;
  if (CommonFilePath(wsid, path, message)) return -1;
  if (WriteCommonFile(path, data, message)) return -1;
  RemoveStaleCommonFiles(wsid, path);
  std::string old;
  const char* had = getenv(kCommonEnv);
  // Copied, because the setenv below may invalidate the pointer from getenv.
  if (had) old = had;
  setenv(kCommonEnv, path.c_str(), 1);
  std::vector<std::string> words;
  words.push_back(host);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = Argv(words);
  BeforeExec();
  execv(host.c_str(), argv.data());
  // Reached only when execv failed; errno is saved before the clean-up calls can overwrite it.
  int err = errno;
  unlink(path.c_str());
  if (had) setenv(kCommonEnv, old.c_str(), 1);
  else unsetenv(kCommonEnv);
  message = "cannot run " + dosProgram;
  return basic::ErrorFromErrno(err);
}

int RunChild(const std::string& dosProgram, const std::vector<std::string>& args, int& exitCode) {
  std::string host;
  if (int rc = ResolveProgram(dosProgram, host)) return rc;
  std::vector<std::string> words;
  words.push_back(host);
  words.insert(words.end(), args.begin(), args.end());
  return Spawn(host, words, exitCode);
}

int StartChildTo(const std::string& dosProgram, const std::vector<std::string>& args,
                 const std::string& outputFile, int& pid) {
  std::string host;
  if (int rc = ResolveProgram(dosProgram, host)) return rc;
  std::vector<std::string> words{host};
  words.insert(words.end(), args.begin(), args.end());
  fflush(nullptr);
  std::vector<char*> argv = Argv(words);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file is opened in the child, so this process keeps its own standard output.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0666);
  pid_t child = 0;
  int rc = posix_spawn(&child, host.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return basic::kErrDeviceIO;
  pid = static_cast<int>(child);
  return 0;
}

int WaitChild(int pid, int& exitCode) { return Wait(static_cast<pid_t>(pid), exitCode); }

int RunChildTo(const std::string& dosProgram, const std::vector<std::string>& args,
               const std::string& outputFile, int& exitCode) {
  int pid = 0;
  if (int rc = StartChildTo(dosProgram, args, outputFile, pid)) return rc;
  return WaitChild(pid, exitCode);
}

int RunShell(const std::string& commandLine, int& exitCode) {
  size_t b = commandLine.find_first_not_of(' ');
  if (b == std::string::npos) return Spawn("/bin/sh", {"sh"}, exitCode);
  size_t e = commandLine.find_first_of(" \t", b);
  std::string first = commandLine.substr(b, e == std::string::npos ? std::string::npos : e - b);
  // rest keeps its leading separator: a first word resolved to /x/p.exe with " /a" after it gives
  // '/x/p.exe' /a.
  std::string rest = e == std::string::npos ? "" : commandLine.substr(e);
  std::string host;
  std::string line = commandLine;
  if (ResolveProgram(first, host) == 0) line = ShellQuote(host) + rest;
  return Spawn("/bin/sh", {"sh", "-c", line}, exitCode);
}

}  // namespace proc
