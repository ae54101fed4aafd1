// The screen library in a real terminal: tools/uidemo runs in a detached tmux session of 80 x 25,
// and what tmux shows is read back.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/testenv.h"
#include "tests/support/tmux.h"
#include "tests/support/workstation.h"

namespace {

using testenv::Lines;
using testenv::ReadFile;
using testenv::Tmux;
using testenv::WaitForFile;

const auto& Quote = testenv::ShellQuote;

class UidemoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testenv::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    // Field 151: the product title.
    testenv::WriteFile(drives_.c() + "/QVFDSC01", testenv::ControlRecord({{151, "Kelbry"}}));
  }
  // The shell line run in the pane: the terminal settings before and after the program, and
  // its exit status, land in files beside the installation.
  std::string Command() const {
    std::string root = drives_.root();
    std::string env = "KELBRY_DRIVES=" + Quote("C=" + drives_.c() + ";F=" + drives_.f() + ",remote") +
                      " WSID=01 LC_ALL=C.UTF-8";
    // The shell ignores Ctrl-C so that it lives to write down how the program ended; the
    // program sets its own handling.
    return "cd " + Quote(drives_.c()) + " && stty -g > ../before && (trap '' INT; " + env +
           " sh -c " + Quote("echo $$ > ../pid; exec \"$0\"") + " " +
           Quote(testenv::BinDir() + "/uidemo") +
           "; echo $? > ../rc.tmp; stty -g > ../after; mv ../rc.tmp ../rc)";
  }
  testenv::TempDrives drives_;
};

TEST_F(UidemoTerminal, ShowsScreenTakesKeysAndRestoresTerminal) {
  Tmux tmux(drives_.root());
  ASSERT_TRUE(tmux.Start(Command()));
  tmux.WaitFor("F10=Exit");
  // The key bar can be on the pane before the status line under it is: the first screen is
  // read once that line is there too.
  std::string screen = tmux.WaitFor("TYPE A NAME AND PRESS ENTER");
  std::vector<std::string> rows = Lines(screen);
  ASSERT_GE(rows.size(), 25u) << screen;
  // Title bar in light shade with the product and screen titles, context, status, key bar.
  EXPECT_NE(rows[0].find("\xE2\x96\x92\xE2\x96\x92 Kelbry \xE2\x94\x80\xE2\x94\x80 Screen Demo "
                         "\xE2\x96\x92\xE2\x96\x92"),
            std::string::npos)
      << screen;
  EXPECT_NE(rows[4].find("Your name:"), std::string::npos) << screen;
  EXPECT_NE(rows[22].find("Tax Year:"), std::string::npos) << screen;
  EXPECT_NE(rows[23].find("TYPE A NAME AND PRESS ENTER"), std::string::npos) << screen;
  EXPECT_EQ(rows[24].rfind(" Enter=Greet Esc=Exit F10=Exit", 0), 0u) << screen;

  tmux.Keys("a n n Enter");
  screen = tmux.WaitFor("HELLO, ANN");
  EXPECT_NE(screen.find("HELLO, ANN"), std::string::npos) << screen;

  tmux.Keys("F10");
  EXPECT_EQ(WaitForFile(drives_.root() + "/rc"), "0\n");
  EXPECT_EQ(ReadFile(drives_.root() + "/after"), ReadFile(drives_.root() + "/before"));
}

TEST_F(UidemoTerminal, RestoresTerminalWhenEndedBySignal) {
  struct Case {
    int signal;         // sent to the program; 0: Ctrl-C typed at the terminal
    std::string rc;     // the shell's status of a program ended by that signal
  };
  for (const Case& c : {Case{SIGTERM, "143\n"}, Case{SIGHUP, "129\n"}, Case{SIGINT, "130\n"},
                        Case{0, "130\n"}}) {
    testenv::WriteFile(drives_.root() + "/pid", "");
    testenv::WriteFile(drives_.root() + "/rc", "");
    Tmux tmux(drives_.root());
    ASSERT_TRUE(tmux.Start(Command()));
    tmux.WaitFor("F10=Exit");
    std::string pid = WaitForFile(drives_.root() + "/pid");
    ASSERT_FALSE(pid.empty());
    if (c.signal != 0) {
      ASSERT_EQ(kill(std::stoi(pid), c.signal), 0);
    } else {
      tmux.Keys("C-c");
    }
    EXPECT_EQ(WaitForFile(drives_.root() + "/rc"), c.rc) << c.signal;
    EXPECT_EQ(ReadFile(drives_.root() + "/after"), ReadFile(drives_.root() + "/before")) << c.signal;
  }
}

}  // namespace
