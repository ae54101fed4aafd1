// The sample installation (tools/sample) for the tests that run on it: built by mksample in a
// folder of the test's, and the settings of its workstation. The settings are inline so that
// the timed drivers in bench/ can use them without linking the test library.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/testenv.h"

namespace testenv {

using Settings = std::vector<std::pair<std::string, std::string>>;

// The drive table of the sample at root: C local, F the file server.
inline std::string SampleDriveTable(const std::string& root) {
  return "C=" + root + "/c;F=" + root + "/f,remote";
}
// Its work directory C:\QV\WORK\ on the host.
inline std::string SampleWorkDir(const std::string& root) { return root + "/c/QV/WORK"; }

// What a program on the sample's group needs: its drives, the group and the product directory.
inline Settings SampleGroupSettings(const std::string& root) {
  return {{"KELBRY_DRIVES", SampleDriveTable(root)},
          {"GID", "F:\\QVDATA\\ABC\\"},
          {"QVP", "F:\\QV\\"}};
}
// The whole workstation: the group's settings, workstation 01 and the home directory.
inline Settings SampleSettings(const std::string& root) {
  Settings s = SampleGroupSettings(root);
  s.insert(s.begin() + 1, {"WSID", "01"});
  s.push_back({"MP", "C:\\QV\\"});
  return s;
}

// A shell command line that runs command on the sample workstation at root: the settings of
// its env.sh loaded and its work directory the current one.
inline std::string OnSample(const std::string& root, const std::string& command) {
  return ". " + ShellQuote(root + "/env.sh") + " && cd \"$KELBRY_WORKDIR\" && " + command;
}

// Builds the sample installation at root: mksample's exit status; its output in *out.
int BuildSample(const std::string& root, std::string* out = nullptr);

// Runs the sample's installed program exe (a file of F:\QV\, "MCRUNNER.EXE") on the workstation
// at root, headless: keys, written afresh to keyFile, answer it and its screen goes to
// screenFile (emptied first); no common data, no test flag. Its exit status; its output in *out.
int RunInstalled(const std::string& root, const std::string& exe, const std::string& keys,
                 const std::string& keyFile, const std::string& screenFile, std::string* out);

// Settings for the life of the object (value "\x01" = unset), with the platform's drive table
// reloaded on the way in and on the way out.
class ScopedSettings {
 public:
  explicit ScopedSettings(const Settings& settings);
  ~ScopedSettings();
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;

 private:
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace testenv
