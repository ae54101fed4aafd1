#include <gtest/gtest.h>

#include "tests/support/testenv.h"

namespace {

// RMSTOP writes nothing and ends with the stop's status, run after run.
TEST(Rmstop, EndsWithTheStopStatusAndWritesNothing) {
  testenv::TempDrives drives;
  for (int run = 0; run < 2; ++run) {
    std::string out;
    EXPECT_EQ(testenv::Run(testenv::BinDir() + "/rmstop", &out), 0) << "run " << run;
    EXPECT_EQ(out, "");
  }
}

}  // namespace
