/*
 * Gives tests a throwaway environment: scoped objects change variables, folders and the current
 * directory and put them back when destroyed, while free functions handle whole files and shell
 * commands. TempDrives combines the scoped objects and reloads the drive table both after setting
 * its variable and after restoring it. Run folds normal exit and death by signal into one number.
 */
#include "tests/support/testenv.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/dos/path.h"

namespace testenv {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kelbry-XXXXXX").string();
  // mkdtemp writes the final name over the X's in tmpl, so path_ is taken only afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const std::string& name, const std::string& value) : name_(name) {
  // had_ tells a variable that was set but empty from one that was absent, so either comes back as
  // it was.
  if (const char* v = getenv(name.c_str())) { had_ = true; old_ = v; }
  if (value == "\x01") unsetenv(name.c_str());
  else setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_) setenv(name_.c_str(), old_.c_str(), 1);
  else unsetenv(name_.c_str());
}

ScopedCwd::ScopedCwd(const std::string& dir) {
  old_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
  std::error_code ec;
  std::filesystem::current_path(old_, ec);
}

TempDrives::TempDrives() {
  std::filesystem::create_directories(c());
  std::filesystem::create_directories(f());
  env_ = new ScopedEnv("KELBRY_DRIVES", "C=" + c() + ";F=" + f() + ",remote");
  dos::ReloadDriveTable();
  cwd_ = new ScopedCwd(c());
}

TempDrives::~TempDrives() {
  // The folder goes last, with the member dir_ after this body, so the current directory is moved
  // out of it first.
  delete cwd_;
  delete env_;
  dos::ReloadDriveTable();
}

std::string ReadFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string CrLfText(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

void WriteFile(const std::string& hostPath, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out << bytes;
}

int Run(const std::string& command, std::string* out,
        const std::vector<std::pair<std::string, std::string>>& env) {
  std::string cmd;
  for (auto& [k, v] : env) {
    std::string q;
    // A single quote in the value closes the string, adds an escaped quote and reopens it.
    for (char ch : v) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    cmd += k + "='" + q + "' ";
  }
  // exec replaces the shell, so a signal that kills the command shows in the status from pclose:
  // signal 9 returns 128 + 9 = 137.
  cmd += "exec " + command + " 2>&1 </dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf;
  std::string all;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) all.append(buf.data(), n);
  int st = pclose(p);
  if (out) *out = all;
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string BinDir() {
  const char* b = getenv("KELBRY_BIN");
  return b ? b : KELBRY_BIN;
}

std::string SrcDir() {
  const char* s = getenv("KELBRY_SRC");
  return s ? s : KELBRY_SRC;
}

}  // namespace testenv
