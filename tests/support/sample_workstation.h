// The sample installation (sample.h) built in a temporary folder and entered as its
// workstation: its settings, with key and screen files of the test's own (no keys), no common
// data and no test flag, and the work directory as the current directory.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace testenv {

class SampleWorkstation {
 public:
  // Builds and enters it, with extra settings on top; a failure is fatal to the test (call it
  // under ASSERT_NO_FATAL_FAILURE).
  void Enter(const Settings& extra = {}) {
    root_ = dir_.path() + "/s";
    std::string out;
    ASSERT_EQ(BuildSample(root_, &out), 0) << out;
    Settings env = SampleSettings(root_);
    env.insert(env.end(), {{"KELBRY_COMMON", "\x01"}, {"TESTFLAG", "\x01"}});
    env.insert(env.end(), extra.begin(), extra.end());
    env.insert(env.end(), {{"KELBRY_KEYS", dir_.path() + "/keys"},
                           {"KELBRY_SCREEN", dir_.path() + "/screen"}});
    WriteFile(dir_.path() + "/keys", "");
    settings_ = std::make_unique<ScopedSettings>(env);
    cwd_ = std::make_unique<ScopedCwd>(work());
  }
  // Back to the current directory and the settings from before.
  void Leave() {
    cwd_.reset();
    settings_.reset();
  }
  // The test's temporary folder (the key and screen files) and the sample's root in it.
  std::string dir() const { return dir_.path(); }
  std::string root() const { return root_; }
  std::string work() const { return root_ + "/c/QV/WORK/"; }

 private:
  TempDir dir_;
  std::string root_;
  std::unique_ptr<ScopedSettings> settings_;
  std::unique_ptr<ScopedCwd> cwd_;
};

}  // namespace testenv
