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
#include "tests/support/sample_workstation.h"

class SampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(sample_.Enter());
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
    sample_.Leave();
  }
  std::string work() const { return sample_.work(); }
  std::string printDir() const { return sample_.root() + "/f/QVDATA/ABC/"; }
  std::string home() const { return sample_.root() + "/c/QV/"; }

 private:
  testenv::SampleWorkstation sample_;
};
