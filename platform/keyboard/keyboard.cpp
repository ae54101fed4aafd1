// Key sources: the terminal (raw bytes decoded into PC keys) or the key script of a headless run.
#include "platform/keyboard/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/screen/screen.h"

namespace kbd {
namespace {

struct KeyboardState {
  bool loaded = false;
  std::string scriptName;
  std::vector<Key> script;
  std::vector<DisketteChange> changes;
  size_t nextChange = 0;
  size_t next = 0;
  std::deque<Key> pending;  // decoded from the terminal, not yet taken
  std::string bytes;        // terminal bytes not yet decoded
};

KeyboardState g_kbd;

// An escape sequence is complete within this time or taken as typed.
constexpr int kSequenceWaitMs = 30;

// The whole script file: a regular file of at most kMaxScriptBytes (a device or a folder named
// by mistake would never end, or read as no keys at all). False with the reason otherwise.
bool ReadScriptFile(const std::string& name, std::string& text, std::string& why) {
  // Not blocking: a FIFO named here must not hang the open before it is refused.
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
  } closer{fd};
  struct stat sb;
  if (fstat(fd, &sb) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(sb.st_mode)) {
    why = "not a regular file";
    return false;
  }
  if (sb.st_size > static_cast<off_t>(kMaxScriptBytes)) {
    why = "larger than " + std::to_string(kMaxScriptBytes) + " bytes";
    return false;
  }
  text.clear();
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    text.append(buf, static_cast<size_t>(n));
    // A file that grows while it is read is held to the same limit.
    if (text.size() > kMaxScriptBytes) {
      why = "larger than " + std::to_string(kMaxScriptBytes) + " bytes";
      return false;
    }
  }
}

void LoadScript() {
  KeyboardState& k = g_kbd;
  if (k.loaded) return;
  k.loaded = true;
  if (!scr::Headless()) return;
  const char* name = std::getenv("KELBRY_KEYS");
  k.scriptName = name ? name : "";
  if (k.scriptName.empty()) return;  // headless without a script: the first key wait ends the run
  std::string text, why;
  if (!ReadScriptFile(k.scriptName, text, why)) {
    std::fprintf(stderr, "kelbry: cannot read the key script %s: %s\n", k.scriptName.c_str(),
                 why.c_str());
    std::exit(kScriptBadExit);
  }
  std::string error;
  if (!ParseScript(text, k.script, k.changes, error)) {
    std::fprintf(stderr, "kelbry: key script %s: %s\n", k.scriptName.c_str(), error.c_str());
    std::exit(kScriptBadExit);
  }
}

[[noreturn]] void RanOut() {
  if (g_kbd.scriptName.empty()) {
    std::fprintf(stderr, "kelbry: the program waits for a key but runs without a terminal and "
                         "without a key script (KELBRY_KEYS)\n");
  } else {
    std::fprintf(stderr, "kelbry: the key script %s ran out of keys (%zu used)\n",
                 g_kbd.scriptName.c_str(), g_kbd.script.size());
  }
  std::exit(kScriptRunOutExit);
}

// Decodes what the terminal sent so far; with final, takes incomplete sequences as they stand.
void DecodeBytes(bool final) {
  KeyboardState& k = g_kbd;
  while (!k.bytes.empty()) {
    Key key;
    bool ok = false;
    size_t used = Decode(k.bytes, final, key, ok);
    if (used == 0) break;
    k.bytes.erase(0, used);
    if (ok) k.pending.push_back(key);
  }
}

// Reads what the terminal has within timeoutMs (-1: wait). False when the terminal is gone.
bool ReadTerminal(int timeoutMs) {
  struct pollfd p{0, POLLIN, 0};
  int n = poll(&p, 1, timeoutMs);
  if (n < 0) return errno == EINTR;
  if (n == 0) return true;
  char buf[256];
  ssize_t got = read(0, buf, sizeof buf);
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  if (got == 0) return false;
  g_kbd.bytes.append(buf, static_cast<size_t>(got));
  return true;
}

[[noreturn]] void TerminalGone() {
  scr::Close();
  std::fprintf(stderr, "kelbry: the terminal closed\n");
  std::exit(1);
}

// Fills the pending keys from the terminal; waits up to timeoutMs for the first byte.
void Poll(int timeoutMs) {
  if (!ReadTerminal(timeoutMs)) TerminalGone();
  DecodeBytes(false);
  while (!g_kbd.bytes.empty()) {
    // Part of a sequence: give the rest a moment, else take it as typed.
    size_t before = g_kbd.bytes.size();
    if (!ReadTerminal(kSequenceWaitMs)) TerminalGone();
    if (g_kbd.bytes.size() == before) {
      DecodeBytes(true);
    } else {
      DecodeBytes(false);
    }
  }
}

// The diskette changes due before the next key is taken.
void RunDisketteChanges() {
  KeyboardState& k = g_kbd;
  while (k.nextChange < k.changes.size() && k.changes[k.nextChange].at <= k.next) {
    std::string base = k.scriptName.substr(0, k.scriptName.find_last_of('/') + 1);
    std::string why;
    if (!ApplyDisketteChange(k.changes[k.nextChange++], base, why)) {
      std::fprintf(stderr, "kelbry: key script %s: %s\n", k.scriptName.c_str(), why.c_str());
      std::exit(kScriptBadExit);
    }
  }
}

}  // namespace

Key ReadKey() {
  LoadScript();
  scr::BeforeKeyWait();
  if (scr::Headless()) {
    RunDisketteChanges();
    if (g_kbd.next >= g_kbd.script.size()) RanOut();
    return g_kbd.script[g_kbd.next++];
  }
  while (g_kbd.pending.empty()) {
    Poll(200);
    scr::Refresh();  // picks up a resized terminal
  }
  Key key = g_kbd.pending.front();
  g_kbd.pending.pop_front();
  return key;
}

std::optional<Key> PeekKey() {
  LoadScript();
  if (scr::Headless()) {
    if (g_kbd.next >= g_kbd.script.size()) return std::nullopt;
    return g_kbd.script[g_kbd.next];
  }
  if (g_kbd.pending.empty()) {
    scr::Refresh();
    Poll(0);
  }
  if (g_kbd.pending.empty()) return std::nullopt;
  return g_kbd.pending.front();
}

bool KeyAvailable() { return PeekKey().has_value(); }

void Flush() {
  LoadScript();
  if (scr::Headless()) return;
  tcflush(0, TCIFLUSH);
  for (;;) {
    size_t before = g_kbd.bytes.size();
    if (!ReadTerminal(0)) TerminalGone();
    if (g_kbd.bytes.size() == before) break;
  }
  g_kbd.bytes.clear();
  g_kbd.pending.clear();
}

std::string KeyCode(const Key& key) {
  if (key.ch == 0) return std::string(1, '\0') + static_cast<char>(key.scan);
  return std::string(1, static_cast<char>(key.ch));
}

std::string InKey() {
  if (!KeyAvailable()) return "";
  return KeyCode(ReadKey());
}

void Reset() { g_kbd = KeyboardState{}; }

}  // namespace kbd
