// A terminal for the end-to-end tests: a tmux server of the test's own (its socket in the
// test's folder) with one detached session of 80 x 25, read back through capture-pane.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace testenv {

// Whether tmux is on PATH (the terminal tests skip without it).
bool HaveTmux();

// The settings the tmux client runs with, so that the pane reads back in UTF-8.
std::vector<std::pair<std::string, std::string>> Utf8Env();

class Tmux {
 public:
  explicit Tmux(const std::string& dir);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // A tmux command line on our socket.
  std::string Cmd(const std::string& args) const;
  // Starts the session running command; false when tmux refused.
  bool Start(const std::string& command);
  std::string Capture() const;
  // Waits until the pane shows text; the last capture either way.
  std::string WaitFor(const std::string& text) const;
  // Sends keys in tmux's send-keys notation.
  void Keys(const std::string& keys) const;

 private:
  std::string socket_;
};

// Waits until a host file holds a whole line (ends in a newline); its text either way.
std::string WaitForFile(const std::string& path);

// The lines of a capture, without their newlines.
std::vector<std::string> Lines(const std::string& text);

}  // namespace testenv
