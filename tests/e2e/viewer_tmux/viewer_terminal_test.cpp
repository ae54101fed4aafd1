// The report viewer in a real terminal: the multiple fedmove run through the flow driver on a
// sample installation in a detached tmux session of 80 x 25, the user marking the entities,
// the steps running, and the audit log shown, scrolled and left at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"
#include "tests/support/tmux.h"

namespace {

using testenv::Tmux;
using testenv::WaitForFile;

const auto& Quote = testenv::ShellQuote;

TEST(ViewerTerminal, FedmoveAuditLogInTmux) {
  if (!testenv::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  testenv::TempDir dir;
  std::string root = dir.path() + "/sample";
  ASSERT_EQ(testenv::BuildSample(root), 0);
  std::string command = testenv::OnSample(root, "export SHELL=/bin/sh && TESTFLAG= LC_ALL=C.UTF-8 ") +
                        Quote(testenv::BinDir() + "/flowdriver") + " 5110/2; echo $? > " + Quote(dir.path() + "/rc.tmp") +
                        "; mv " + Quote(dir.path() + "/rc.tmp") + " " + Quote(dir.path() + "/rc");
  Tmux tmux(dir.path());
  ASSERT_TRUE(tmux.Start(command));
  std::string screen = tmux.WaitFor("Select Entity(s)");
  tmux.Keys("F6");
  tmux.Keys("F5");
  screen = tmux.WaitFor("View Fedmove Audit Log");
  screen = tmux.WaitFor("End of Report");
  EXPECT_NE(screen.find("MULTIPLE FED MOVE AUDIT REPORT"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" FedMoving Entity:  200 "), std::string::npos) << screen;
  EXPECT_NE(screen.find("Esc=Cancel"), std::string::npos) << screen;
  // The form feed of the log's first line is the page separator; the log fits one page, so
  // Down and PgDn leave it where it is.
  EXPECT_NE(screen.find("(Page)"), std::string::npos) << screen;
  tmux.Keys("Down");
  tmux.Keys("PgDn");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  screen = tmux.Capture();
  EXPECT_NE(screen.find("(Page)"), std::string::npos) << screen;
  tmux.Keys("Escape");
  EXPECT_EQ(WaitForFile(dir.path() + "/rc"), "0\n") << tmux.Capture();
}

}  // namespace
