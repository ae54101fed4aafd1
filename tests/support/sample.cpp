#include "tests/support/sample.h"

#include "platform/dos/path.h"
#include "tests/support/testenv.h"

namespace testenv {

int BuildSample(const std::string& root, std::string* out) {
  return Run(ShellQuote(BinDir() + "/mksample") + " " + ShellQuote(root), out);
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
