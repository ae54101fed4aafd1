// A sample installation for the transfer modules: built by mksample in a temporary folder, with
// the workstation's settings, the work directory as the current directory and the library's
// states reset.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/entitydb/entity_files.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/taxdata/taxdata.h"
#include "tests/support/sample.h"
#include "tests/support/testenv.h"

class TransferSample : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/s";
    std::string out;
    ASSERT_EQ(testenv::BuildSample(root_, &out), 0) << out;
    testenv::Settings env = testenv::SampleSettings(root_);
    env.insert(env.end(), {{"KELBRY_COMMON", "\x01"}, {"TESTFLAG", "\x01"},
                           {"KELBRY_KEYS", dir_.path() + "/keys"},
                           {"KELBRY_SCREEN", dir_.path() + "/screen"}});
    testenv::WriteFile(dir_.path() + "/keys", "");
    settings_ = std::make_unique<testenv::ScopedSettings>(env);
    cwd_ = std::make_unique<testenv::ScopedCwd>(work());
    ResetAllModules();
    // An unattended run: failures go to the batch exception log instead of waiting for a key.
    SetSysCtlFld(98, "0001", "");
  }
  void TearDown() override {
    ResetAllModules();
    cwd_.reset();
    settings_.reset();
  }
  std::string root() const { return root_; }
  std::string work() const { return root_ + "/c/QV/WORK/"; }
  std::string group() const { return root_ + "/f/QVDATA/ABC/"; }

 private:
  testenv::TempDir dir_;
  std::string root_;
  std::unique_ptr<testenv::ScopedSettings> settings_;
  std::unique_ptr<testenv::ScopedCwd> cwd_;
};
