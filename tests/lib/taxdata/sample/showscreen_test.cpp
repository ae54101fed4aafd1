// The sample installation's tax data read back through the engine by the showscreen tool.
#include <gtest/gtest.h>

#include "platform/ems/handles.h"
#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

// Each test gets a freshly built sample installation in its own temporary directory. Show runs the
// showscreen program as a separate process on it, so whatever one run hands to the next has to
// outlive the process.
class SampleScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(testenv::BuildSample(dir_.path()), 0);
  }
  void TearDown() override {
    // The drive table has to be set while ReleaseAllEmsPages runs. The ScopedEnv lives to the end
    // of TearDown, and dir_, being a member, is removed only afterwards.
    testenv::ScopedEnv drives("KELBRY_DRIVES", testenv::SampleDriveTable(dir_.path()));
    ReleaseAllEmsPages();
  }
  // The text from OnSample is itself a shell command, so it is quoted as one argument of sh -c.
  // The env pairs go to Run for that call only.
  int Show(const std::string& args, std::string& out,
           const std::vector<std::pair<std::string, std::string>>& env = {}) {
    return testenv::Run(
        "sh -c " + testenv::ShellQuote(testenv::OnSample(
                       dir_.path(), testenv::BinDir() + "/showscreen " + args)),
        &out, env);
  }
  testenv::TempDir dir_;
};

TEST_F(SampleScreens, PrintsTheScreenWithItsValues) {
  struct Case {
    std::string args;
    std::string expected;
  } cases[] = {
      {"2",
       "Entity 100 (federal id 123456789), state FD\n"
       "Screen 2: INCOME\n"
       "\n"
       "Guide 1: AP index 2, sub-number 0, sequence 0, type \" \", AP value 202\n"
       "  FORM 1120 INCOME / INCOME\n"
       "    1  amount  1250000\n"
       "    2  amount  -25000\n"
       "    3  amount  612345.67\n"
       "    4  number  1875.5\n"
       "    5  amount  431.25\n"
       "    6  amount  15000\n"
       "  + 1  text    REVIEWED\n"
       "  Screen total: 1240000.00\n"},
      {"1 CA",
       "Entity 100 (federal id 123456789), state CA\n"
       "Screen 1: CALIFORNIA ADJUSTMENTS\n"
       "\n"
       "Guide 1: AP index 1, sub-number 0, sequence 0, type \" \", AP value 301\n"
       "  FORM 100 ADJUSTMENTS / CALIFORNIA ADJUSTMENTS\n"
       "    1  amount  3400\n"
       "    2  amount  -1200\n"
       "    3  text    STATE DIFFERENCES\n"
       "  Screen total: 2200.00\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Show(c.args, out), 0) << out;
    EXPECT_EQ(out, c.expected);
  }
  std::string out;
  EXPECT_EQ(Show("3", out), 0);
  EXPECT_NE(out.find("Guide 2: AP index 4, sub-number 1, sequence 2, type \"B\""), std::string::npos)
      << out;
  EXPECT_NE(Show("9", out), 0);
}

TEST_F(SampleScreens, SecondProgramReadsTheSameFromExpandedMemory) {
  // The workstation with expanded-memory stores (field 99) and pages for them.
  const std::string controlFile = testenv::SampleWorkDir(dir_.path()) + "/QVFDSC01";
  std::string control = testenv::ReadFile(controlFile);
  // Control fields are ten characters wide, so field 99 starts at (99 - 1) * 10 = 980. The padded
  // "4" keeps the later fields in place.
  control.replace(980, 10, "4         ");
  testenv::WriteFile(controlFile, control);
  std::string plain, first, second;
  // This run has no KELBRY_EMS_PAGES and is the reference for the two that follow.
  ASSERT_EQ(Show("3", plain), 0);
  ASSERT_EQ(Show("3", first, {{"KELBRY_EMS_PAGES", "4"}}), 0);
  ASSERT_EQ(Show("3", second, {{"KELBRY_EMS_PAGES", "4"}}), 0);
  EXPECT_EQ(first, plain);
  EXPECT_EQ(second, plain);
  testenv::ScopedEnv drives("KELBRY_DRIVES", testenv::SampleDriveTable(dir_.path()));
  testenv::ScopedEnv pages("KELBRY_EMS_PAGES", "4");
  ResetEmsHandles();
  // The length is given because the name's eighth character is a NUL, which a plain C string would
  // lose.
  EXPECT_GT(FindNamedHandle(std::string("LWSDF01\0", 8)), 0);  // left for the next program
}

}  // namespace
