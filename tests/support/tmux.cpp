/*
 * Runs a program in a private tmux server, sends it keys and polls the pane's text until what a
 * test expects appears. Each tmux command is a separate client put through Run, so the socket path
 * is the only state kept between calls.
 */
#include "tests/support/tmux.h"

#include <chrono>
#include <thread>

#include "tests/support/testenv.h"

namespace testenv {

bool HaveTmux() { return Run("sh -c 'command -v tmux' >/dev/null") == 0; }

std::vector<std::pair<std::string, std::string>> Utf8Env() { return {{"LC_ALL", "C.UTF-8"}}; }

Tmux::Tmux(const std::string& dir) : socket_(dir + "/tmux.sock") {}

Tmux::~Tmux() { Run(Cmd("kill-server") + " 2>/dev/null"); }

std::string Tmux::Cmd(const std::string& args) const {
  return "tmux -S " + ShellQuote(socket_) + " " + args;
}

bool Tmux::Start(const std::string& command) {
  return Run(Cmd("new-session -d -s t -x 80 -y 25 " + ShellQuote(command)), nullptr, Utf8Env()) ==
         0;
}

std::string Tmux::Capture() const {
  std::string out;
  Run(Cmd("capture-pane -p -t t"), &out, Utf8Env());
  return out;
}

std::string Tmux::WaitFor(const std::string& text) const {
  std::string screen;
  // 100 tries with 100 ms between them allow about ten seconds; on a timeout the caller gets the
  // last screen and must check it.
  for (int i = 0; i < 100; ++i) {
    screen = Capture();
    if (screen.find(text) != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return screen;
}

// keys stays unquoted so that the shell splits it: Down Enter arrives as two keys.
void Tmux::Keys(const std::string& keys) const { Run(Cmd("send-keys -t t " + keys)); }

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
    // A last line without a newline still counts, while a closing newline adds no empty line.
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

}  // namespace testenv
