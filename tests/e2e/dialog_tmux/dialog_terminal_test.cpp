// A dialog and the help viewer in a real terminal: tools/dialogdemo runs on a sample
// installation in a detached tmux session of 80 x 25, and what tmux shows is read back.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/testenv.h"

namespace {

using testenv::ReadFile;
using testenv::Run;

int Sh(const std::string& command) { return testenv::Run(command); }

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<std::pair<std::string, std::string>> Utf8() { return {{"LC_ALL", "C.UTF-8"}}; }

// A tmux server of our own (its own socket in the test's folder) with one session.
class Tmux {
 public:
  explicit Tmux(const std::string& dir) : socket_(dir + "/tmux.sock") {}
  ~Tmux() { Run(Cmd("kill-server") + " 2>/dev/null"); }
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

TEST(DialogTerminal, MessageBoxAndHelpViewerInTmux) {
  if (Sh("sh -c 'command -v tmux' >/dev/null") != 0) GTEST_SKIP() << "tmux is not installed";
  testenv::TempDir dir;
  std::string root = dir.path() + "/sample";
  ASSERT_EQ(Sh(Quote(testenv::BinDir() + "/mksample") + " " + Quote(root) + " >/dev/null"), 0);
  // The program runs from the sample's work directory with its settings; the terminal settings
  // before and after it, and its exit status, land beside the installation.
  std::string command = ". " + Quote(root + "/env.sh") + " && export SHELL=/bin/sh && cd \"$KELBRY_WORKDIR\" && stty -g > " +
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
