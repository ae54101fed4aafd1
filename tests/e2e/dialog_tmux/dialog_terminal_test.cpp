// A dialog and the help viewer in a real terminal: tools/dialogdemo runs on a sample
// installation in a detached tmux session of 80 x 25, and what tmux shows is read back.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"
#include "tests/support/tmux.h"

namespace {

using testenv::Lines;
using testenv::ReadFile;
using testenv::Tmux;
using testenv::WaitForFile;

const auto& Quote = testenv::ShellQuote;

TEST(DialogTerminal, MessageBoxAndHelpViewerInTmux) {
  if (!testenv::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  testenv::TempDir dir;
  std::string root = dir.path() + "/sample";
  ASSERT_EQ(testenv::BuildSample(root), 0);
  // The program runs from the sample's work directory with its settings; the terminal settings
  // before and after it, and its exit status, land beside the installation.
  std::string command = testenv::OnSample(root, "export SHELL=/bin/sh && stty -g > ") +
                        Quote(dir.path() + "/before") + " && LC_ALL=C.UTF-8 " +
                        Quote(testenv::BinDir() + "/dialogdemo") + "; echo $? > " +
                        Quote(dir.path() + "/rc.tmp") + "; stty -g > " + Quote(dir.path() + "/after") +
                        "; mv " + Quote(dir.path() + "/rc.tmp") + " " + Quote(dir.path() + "/rc");
  Tmux tmux(dir.path());
  ASSERT_TRUE(tmux.Start(command));
  std::string screen = tmux.WaitFor("F10=Exit");
  ASSERT_NE(screen.find("F2=Dialog"), std::string::npos) << screen;

  // The message box: frame in its Unicode form, buttons on its last inner row, the key bar.
  tmux.Keys("F2");
  screen = tmux.WaitFor("<Cancel>");
  std::vector<std::string> rows = Lines(screen);
  ASSERT_GE(rows.size(), 25u) << screen;
  bool frame = false, buttons = false;
  for (const std::string& r : rows) {
    frame = frame || r.find("\u2553\u2500\u2500") != std::string::npos;
    size_t save = r.find("<Save>"), discard = r.find("<Discard>"), cancel = r.find("<Cancel>");
    buttons = buttons || (save != std::string::npos && save < discard && discard < cancel &&
                          cancel != std::string::npos);
  }
  EXPECT_TRUE(frame) << screen;
  EXPECT_TRUE(buttons) << screen;
  EXPECT_EQ(rows[24].rfind(" Enter=Accept Esc=Cancel", 0), 0u) << screen;
  tmux.Keys("Right Enter");
  screen = tmux.WaitFor("YOU CHOSE DISCARD");
  EXPECT_NE(screen.find("YOU CHOSE DISCARD"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("<Cancel>"), std::string::npos) << screen;

  // The help viewer on the sample's help file, paged with PgDn and left with Esc.
  tmux.Keys("F1");
  screen = tmux.WaitFor("Kelbry help viewer");
  EXPECT_NE(screen.find(" HELP "), std::string::npos) << screen;
  tmux.Keys("PgDn");
  screen = tmux.WaitFor("Second page");
  EXPECT_NE(screen.find("Second page"), std::string::npos) << screen;
  tmux.Keys("Escape");
  screen = tmux.WaitFor("BACK FROM THE HELP");
  EXPECT_EQ(screen.find(" HELP "), std::string::npos) << screen;

  // The exception screen: its help first (Esc leaves it), then Alt-S runs the user's shell and
  // the screen is back after it.
  tmux.Keys("F3");
  screen = tmux.WaitFor("record-manager file was not found");
  EXPECT_NE(screen.find("record-manager file was not found"), std::string::npos) << screen;
  tmux.Keys("Escape");
  screen = tmux.WaitFor(" Enter=Exit F1=Help");
  EXPECT_NE(screen.find("PROGRAM EXCEPTION HAS OCCURRED"), std::string::npos) << screen;
  tmux.Keys("M-s");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tmux.Keys("'echo SHELL-''RAN' Enter");
  screen = tmux.WaitFor("SHELL-RAN");
  EXPECT_NE(screen.find("SHELL-RAN"), std::string::npos) << screen;
  tmux.Keys("'exit' Enter");
  screen = tmux.WaitFor("PROGRAM EXCEPTION HAS OCCURRED");
  EXPECT_NE(screen.find("PROGRAM EXCEPTION HAS OCCURRED"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("SHELL-RAN"), std::string::npos) << screen;
  tmux.Keys("Enter");
  screen = tmux.WaitFor("BACK FROM THE EXCEPTION SCREEN");
  EXPECT_NE(screen.find("BACK FROM THE EXCEPTION SCREEN"), std::string::npos) << screen;

  // Leaving: the one-line question of the QV product.
  tmux.Keys("F10");
  screen = tmux.WaitFor("Leave the demo?");
  tmux.Keys("y Enter");
  EXPECT_EQ(WaitForFile(dir.path() + "/rc"), "0\n");
  EXPECT_EQ(ReadFile(dir.path() + "/after"), ReadFile(dir.path() + "/before"));
}

}  // namespace
