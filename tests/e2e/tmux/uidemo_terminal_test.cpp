// The screen library in a real terminal: tools/uidemo runs in a detached tmux session of 80 x 25,
// and what tmux shows is read back.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/testenv.h"

namespace {

using testenv::ReadFile;
using testenv::Run;

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A tmux server of our own (its own socket in the test's folder) with one session.
class Tmux {
 public:
  explicit Tmux(const std::string& dir) : socket_(dir + "/tmux.sock") {}
  ~Tmux() { Run(Tmux::Cmd("kill-server") + " 2>/dev/null"); }
  std::string Cmd(const std::string& args) const { return "tmux -S " + Quote(socket_) + " " + args; }
  bool Start(const std::string& command) {
    return Run(Cmd("new-session -d -s t -x 80 -y 25 " + Quote(command)), nullptr, Utf8()) == 0;
  }
  std::string Capture() const {
    std::string out;
    Run(Cmd("capture-pane -p -t t"), &out, Utf8());
    return out;
  }
  // Waits until the pane shows text; the last capture either way.
  std::string WaitFor(const std::string& text) const {
    std::string screen;
    for (int i = 0; i < 100; ++i) {
      screen = Capture();
      if (screen.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return screen;
  }
  void Keys(const std::string& keys) const { Run(Cmd("send-keys -t t " + keys)); }
  static std::vector<std::pair<std::string, std::string>> Utf8() { return {{"LC_ALL", "C.UTF-8"}}; }

 private:
  std::string socket_;
};

std::string WaitForFile(const std::string& path) {
  std::string text;
  for (int i = 0; i < 100; ++i) {
    text = ReadFile(path);
    if (!text.empty() && text.back() == '\n') break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

class UidemoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testenv::Run("sh -c 'command -v tmux'") != 0) GTEST_SKIP() << "tmux is not installed";
    std::string record(3000, ' ');
    record.replace(1500, 6, "Kelbry");  // field 151: the product title
    testenv::WriteFile(drives_.c() + "/QVFDSC01", record);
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
  std::string screen = tmux.WaitFor("F10=Exit");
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
