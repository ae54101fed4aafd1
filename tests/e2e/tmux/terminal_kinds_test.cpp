// How tools/uidemo meets terminals that cannot show its screen as it stands: terminal types
// without cursor addressing or unknown to terminfo, a terminal too small for the screen, and
// terminals without an alternate screen. Each runs in a tmux pane of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/testenv.h"
#include "tests/support/tmux.h"
#include "tests/support/workstation.h"

namespace {

using testenv::Lines;
using testenv::Tmux;
using testenv::WaitForFile;

const auto& Quote = testenv::ShellQuote;

// Exit code of a program whose terminal cannot show the screen (platform/screen).
constexpr int kTerminalUnusable = 88;

class TerminalKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testenv::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    testenv::WriteFile(drives_.c() + "/QVFDSC01", testenv::ControlRecord({{151, "Kelbry"}}));
  }
  // The shell line of the pane: uidemo under `terminal` (an env(1) prefix that sets or unsets
  // TERM), its exit status into ../rc, then a line of the shell's own and a pause so that the
  // pane stays to be read.
  std::string Command(const std::string& terminal) const {
    std::string env = "KELBRY_DRIVES=" +
                      Quote("C=" + drives_.c() + ";F=" + drives_.f() + ",remote") +
                      " WSID=01 LC_ALL=C.UTF-8";
    return "cd " + Quote(drives_.c()) + " && env " + terminal + " " + env + " " +
           Quote(testenv::BinDir() + "/uidemo") + "; echo $? > ../rc.tmp; mv ../rc.tmp ../rc; " +
           "echo SHELL-AGAIN; sleep 60";
  }
  bool StartSized(Tmux& tmux, int cols, int rows, const std::string& command) const {
    return testenv::Run(tmux.Cmd("new-session -d -s t -x " + std::to_string(cols) + " -y " +
                                 std::to_string(rows) + " " + Quote(command)),
                        nullptr, testenv::Utf8Env()) == 0;
  }
  std::string Rc() const { return WaitForFile(drives_.root() + "/rc"); }
  // A folder for the tmux socket of one case: a server being killed still holds its socket for
  // a moment, so the next case starts its own.
  std::string CaseDir() {
    std::string dir = drives_.root() + "/tmux" + std::to_string(++cases_);
    mkdir(dir.c_str(), 0755);
    return dir;
  }

  testenv::TempDrives drives_;
  int cases_ = 0;
};

TEST_F(TerminalKinds, TerminalThatCannotShowTheScreenIsNamedBeforeAnythingIsDrawn) {
  struct Case {
    std::string terminal;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"TERM=dumb", "TERM=dumb cannot place the cursor"},
      {"TERM=glass-tty-9", "TERM=glass-tty-9 is not known to terminfo"},
      {"-u TERM", "TERM is not set"},
      {"TERM=", "TERM is not set"},
  };
  for (const Case& c : cases) {
    std::remove((drives_.root() + "/rc").c_str());
    Tmux tmux(CaseDir());
    ASSERT_TRUE(tmux.Start(Command(c.terminal)));
    EXPECT_EQ(Rc(), std::to_string(kTerminalUnusable) + "\n") << c.terminal;
    std::string screen = tmux.WaitFor("SHELL-AGAIN");
    // The message stands alone on the terminal (wrapped at its width), the screen never drawn.
    std::string joined;
    for (const std::string& line : Lines(screen)) joined += line;
    EXPECT_EQ(joined.rfind("kelbry: ", 0), 0u) << c.terminal << "\n" << screen;
    EXPECT_NE(joined.find(c.says), std::string::npos) << c.terminal << "\n" << screen;
    EXPECT_EQ(screen.find("Screen Demo"), std::string::npos) << c.terminal << "\n" << screen;
    EXPECT_EQ(screen.find("F10=Exit"), std::string::npos) << c.terminal << "\n" << screen;
  }
}

TEST_F(TerminalKinds, TooSmallTerminalSaysWhatItNeedsAndDrawsOnceLargeEnough) {
  struct Case {
    int cols, rows;
  };
  for (const Case& c : {Case{60, 20}, Case{79, 25}, Case{80, 24}}) {
    std::string size = std::to_string(c.cols) + "x" + std::to_string(c.rows);
    std::remove((drives_.root() + "/rc").c_str());
    Tmux tmux(CaseDir());
    ASSERT_TRUE(StartSized(tmux, c.cols, c.rows, Command("TERM=xterm")));
    std::string screen = tmux.WaitFor("This program needs");
    std::string joined;
    for (const std::string& line : Lines(screen)) joined += line + " ";
    EXPECT_NE(joined.find("needs a terminal of at least 80 columns and 25 rows; this one has " +
                          std::to_string(c.cols) + " columns and " + std::to_string(c.rows) +
                          " rows."),
              std::string::npos)
        << size << "\n" << screen;
    EXPECT_EQ(screen.find("F10=Exit"), std::string::npos) << size << "\n" << screen;

    ASSERT_EQ(testenv::Run(tmux.Cmd("resize-window -t t -x 80 -y 25")), 0);
    screen = tmux.WaitFor("F10=Exit");
    std::vector<std::string> rows = Lines(screen);
    ASSERT_GE(rows.size(), 25u) << size << "\n" << screen;
    EXPECT_NE(rows[0].find("Screen Demo"), std::string::npos) << size << "\n" << screen;
    EXPECT_EQ(rows[24].rfind(" Enter=Greet Esc=Exit F10=Exit", 0), 0u) << size << "\n" << screen;
    EXPECT_EQ(screen.find("larger to go on"), std::string::npos) << size << "\n" << screen;

    // Made smaller while the screen shows, and larger again.
    ASSERT_EQ(testenv::Run(tmux.Cmd("resize-window -t t -x 70 -y 25")), 0);
    screen = tmux.WaitFor("This program needs");
    joined.clear();
    for (const std::string& line : Lines(screen)) joined += line + " ";
    EXPECT_NE(joined.find("this one has 70 columns and 25 rows"), std::string::npos)
        << size << "\n" << screen;
    EXPECT_EQ(screen.find("F10=Exit"), std::string::npos) << size << "\n" << screen;
    ASSERT_EQ(testenv::Run(tmux.Cmd("resize-window -t t -x 80 -y 25")), 0);
    screen = tmux.WaitFor("F10=Exit");
    EXPECT_NE(screen.find("Screen Demo"), std::string::npos) << size << "\n" << screen;

    tmux.Keys("F10");
    EXPECT_EQ(Rc(), "0\n") << size;
  }
}

TEST_F(TerminalKinds, WithoutAlternateScreenTheTerminalIsLeftClearWithTheCursorAtTheBottom) {
  for (std::string term : {"vt100", "linux"}) {
    std::remove((drives_.root() + "/rc").c_str());
    Tmux tmux(CaseDir());
    ASSERT_TRUE(tmux.Start(Command("TERM=" + term)));
    std::string screen = tmux.WaitFor("F10=Exit");
    ASSERT_NE(screen.find("Screen Demo"), std::string::npos) << term << "\n" << screen;
    tmux.Keys("F10");
    EXPECT_EQ(Rc(), "0\n") << term;
    screen = tmux.WaitFor("SHELL-AGAIN");
    std::vector<std::string> rows = Lines(screen);
    ASSERT_GE(rows.size(), 25u) << term << "\n" << screen;
    // The shell's line was written on the bottom row and scrolled up one; nothing else is left.
    for (size_t r = 0; r < 25; ++r) {
      EXPECT_EQ(rows[r], r == 23 ? "SHELL-AGAIN" : "")
          << term << " row " << r + 1 << "\n" << screen;
    }
  }
}

}  // namespace
