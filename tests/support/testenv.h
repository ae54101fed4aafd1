// Test fixtures shared by the unit and end-to-end tests.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace testenv {

// A temporary folder removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
 private:
  std::string path_;
};

// Sets an environment variable for the life of the object and restores it after.
class ScopedEnv {
 public:
  ScopedEnv(const std::string& name, const std::string& value);  // value "\x01" = unset
  ~ScopedEnv();
 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// Changes the working directory for the life of the object.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir);
  ~ScopedCwd();
 private:
  std::string old_;
};

// A temporary installation with drives C (local) and F (remote) under one TempDir; the drive
// table setting points at them and the platform's drive table is reloaded. The working
// directory becomes ROOT/c.
class TempDrives {
 public:
  TempDrives();
  ~TempDrives();
  std::string root() const { return dir_.path(); }
  std::string c() const { return dir_.path() + "/c"; }
  std::string f() const { return dir_.path() + "/f"; }
 private:
  TempDir dir_;
  ScopedEnv* env_ = nullptr;
  ScopedCwd* cwd_ = nullptr;
};

std::string ReadFile(const std::string& hostPath);
// Lines joined as a DOS text file holds them: each ends in CR LF.
std::string CrLfText(const std::vector<std::string>& lines);
void WriteFile(const std::string& hostPath, const std::string& bytes);  // creates folders

// Runs a command line through /bin/sh with extra environment settings; returns the exit code
// and fills out with standard output and standard error.
int Run(const std::string& command, std::string* out = nullptr,
        const std::vector<std::pair<std::string, std::string>>& env = {});

// s quoted for /bin/sh: in single quotes, with every single quote spelt out.
std::string ShellQuote(const std::string& s);

// Folder of the built programs and tools.
std::string BinDir();
// The source tree.
std::string SrcDir();

}  // namespace testenv
