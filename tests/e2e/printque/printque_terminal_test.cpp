// PRINTQUE in a real terminal (a detached tmux session of 80 x 25): the list of the sample's
// print files shown, one marked with F2 and printed with F5 to a file device.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"
#include "tests/support/tmux.h"

namespace {

TEST(PrintQueueTerminal, ListsAndPrints) {
  if (!testenv::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  testenv::TempDir dir;
  const std::string root = dir.path() + "/sample", port = dir.path() + "/lpt1.out";
  std::string out;
  ASSERT_EQ(testenv::BuildSample(root, &out), 0) << out;
  testenv::WriteFile(root + "/c/QV/WORK/HNETP01", "100\r\n");
  const std::string program = testenv::ShellQuote(root + "/f/QV/PRINTQUE.EXE");
  std::string line = "KELBRY_LPT1=" + testenv::ShellQuote(port) + " LC_ALL=C.UTF-8 " + program +
                     "; echo $? > " + testenv::ShellQuote(dir.path() + "/rc");
  testenv::Tmux tmux(dir.path());
  ASSERT_TRUE(tmux.Start(testenv::OnSample(root, line)));
  std::string screen = tmux.WaitFor("100CA0AS.QVP");
  EXPECT_NE(screen.find("Print Facility"), std::string::npos) << screen;
  EXPECT_NE(screen.find("COMBINED REPORT SCHEDULE (Consolidated)"), std::string::npos) << screen;
  tmux.Keys("F2");
  tmux.WaitFor("   X ");
  tmux.Keys("F5");
  EXPECT_EQ(testenv::WaitForFile(dir.path() + "/rc"), "0\n");
  std::string printed = testenv::ReadFile(port);
  EXPECT_NE(printed.find("COMBINED REPORT SCHEDULE R"), std::string::npos);
}

}  // namespace
