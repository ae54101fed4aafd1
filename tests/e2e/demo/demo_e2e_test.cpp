// The demo scripts of scripts/demo/, each run on a fresh sample installation in a folder of the
// test's as scripts/demo.sh runs them: each must end with exit code 0, so that the demo cannot
// rot while the programs it shows move on.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

class DemoScript : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoScript, RunsToTheEndOnAFreshSample) {
  testenv::TempDir dir;
  const std::string root = dir.path() + "/sample";
  std::string out;
  ASSERT_EQ(testenv::BuildSample(root, &out), 0) << out;
  const std::string script = testenv::SrcDir() + "/scripts/demo/" + GetParam() + ".sh";
  const int rc = testenv::Run("timeout 120 bash " + testenv::ShellQuote(script) + " " +
                                  testenv::ShellQuote(root) + " " +
                                  testenv::ShellQuote(testenv::BinDir()) + " 2>&1",
                              &out, {{"KELBRY_COMMON", ""}, {"TESTFLAG", ""}});
  EXPECT_EQ(rc, 0) << out;
}

INSTANTIATE_TEST_SUITE_P(Scripts, DemoScript,
                         ::testing::Values("structed", "backup", "diagnose", "multientity"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.param);
                         });

}  // namespace
