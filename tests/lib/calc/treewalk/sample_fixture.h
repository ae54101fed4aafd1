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
#include "tests/support/testenv.h"

class SampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/s";
    std::string out;
    ASSERT_EQ(testenv::Run(testenv::BinDir() + "/mksample " + root_, &out), 0) << out;
    const std::vector<std::pair<std::string, std::string>> env = {
        {"KELBRY_DRIVES", "C=" + root_ + "/c;F=" + root_ + "/f,remote"},
        {"WSID", "01"}, {"GID", "F:\\QVDATA\\ABC\\"}, {"QVP", "F:\\QV\\"}, {"MP", "C:\\QV\\"},
        {"KELBRY_COMMON", "\x01"}, {"TESTFLAG", "\x01"},
        {"KELBRY_KEYS", dir_.path() + "/keys"}, {"KELBRY_SCREEN", dir_.path() + "/screen"}};
    testenv::WriteFile(dir_.path() + "/keys", "");
    for (const auto& [k, v] : env) env_.push_back(std::make_unique<testenv::ScopedEnv>(k, v));
    cwd_ = std::make_unique<testenv::ScopedCwd>(work());
    dos::ReloadDriveTable();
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
    env_.clear();
    dos::ReloadDriveTable();
  }
  std::string work() const { return root_ + "/c/QV/WORK/"; }
  std::string printDir() const { return root_ + "/f/QVDATA/ABC/"; }
  std::string home() const { return root_ + "/c/QV/"; }

 private:
  testenv::TempDir dir_;
  std::string root_;
  std::vector<std::unique_ptr<testenv::ScopedEnv>> env_;
  std::unique_ptr<testenv::ScopedCwd> cwd_;
};
