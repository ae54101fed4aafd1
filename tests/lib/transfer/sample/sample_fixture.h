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
#include "tests/support/sample_workstation.h"

class TransferSample : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(sample_.Enter());
    ResetAllModules();
    // An unattended run: failures go to the batch exception log instead of waiting for a key.
    SetSysCtlFld(98, "0001", "");
  }
  void TearDown() override {
    ResetAllModules();
    sample_.Leave();
  }
  std::string root() const { return sample_.root(); }
  std::string work() const { return sample_.work(); }
  std::string group() const { return sample_.root() + "/f/QVDATA/ABC/"; }

 private:
  testenv::SampleWorkstation sample_;
};
