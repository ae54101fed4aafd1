/*
 * Drives the sample installation through shell command lines and holds groups of environment
 * settings in force for a scope, reading the drive table again whenever such a group comes or
 * goes.
 */
#include "tests/support/sample.h"

#include "platform/dos/path.h"
#include "tests/support/testenv.h"

namespace testenv {

int BuildSample(const std::string& root, std::string* out) {
  return Run(ShellQuote(BinDir() + "/mksample") + " " + ShellQuote(root), out);
}

int RunInstalled(const std::string& root, const std::string& exe, const std::string& keys,
                 const std::string& keyFile, const std::string& screenFile, std::string* out) {
  WriteFile(keyFile, keys);
  WriteFile(screenFile, "");
  const std::string program = ShellQuote(root + "/f/QV/" + exe);
  // Run puts exec in front of its command, and exec takes a single program, so the chain of
  // env.sh, cd and program needs a shell of its own.
  return Run("sh -c " + ShellQuote(OnSample(root, program)), out,
             {{"KELBRY_KEYS", keyFile},
              {"KELBRY_SCREEN", screenFile},
              {"KELBRY_COMMON", ""},
              {"TESTFLAG", ""}});
}

ScopedSettings::ScopedSettings(const Settings& settings) {
  for (const auto& [name, value] : settings) env_.push_back(std::make_unique<ScopedEnv>(name, value));
  dos::ReloadDriveTable();
}

ScopedSettings::~ScopedSettings() {
  // Restored in the reverse order, so that a name given twice ends as it was.
  while (!env_.empty()) env_.pop_back();
  dos::ReloadDriveTable();
}

}  // namespace testenv
