// A sample installation for the calculation-control modules: built by mksample in a temporary
// folder, with the workstation's settings, the work directory as the current directory, the
// library's states reset and the entity database open.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lib/calc/calcerror.h"
#include "lib/calc/treewalk.h"
#include "lib/entitydb/entity_files.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/taxdata/taxdata.h"
#include "platform/dos/path.h"
#include "tests/support/sample.h"
#include "tests/support/testenv.h"

class SampleTest : public ::testing::Test {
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
    ResetSystemModules();
    ResetEntityDbState();
    ResetTaxDataState();
    ResetTreeWalkState();
    ResetCalcErrorState();
    // An unattended run: failures go to the batch exception log instead of waiting for a key.
    SetSysCtlFld(98, "0001", "");
    ASSERT_EQ(OpenDB(), 0);
  }
  void TearDown() override {
    CloseDB();
    ResetSystemModules();
    cwd_.reset();
    settings_.reset();
  }
  std::string work() const { return root_ + "/c/QV/WORK/"; }
  std::string printDir() const { return root_ + "/f/QVDATA/ABC/"; }
  std::string home() const { return root_ + "/c/QV/"; }

 private:
  testenv::TempDir dir_;
  std::string root_;
  std::unique_ptr<testenv::ScopedSettings> settings_;
  std::unique_ptr<testenv::ScopedCwd> cwd_;
};
