// The ncurses back end: shows the cell buffer in a terminal (wide-character build) and gives the
// terminal back in its old state on every way out, signals included.
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include "platform/screen/backend.h"
#include "platform/screen/cp437.h"

namespace scr {
namespace {

// Everything the signal handler needs is prepared beforehand, so that it only calls
// async-signal-safe functions.
struct TerminalState {
  SCREEN* screen = nullptr;
  bool active = false;
  bool manyPairs = false;     // 16 colours and a pair for each of the 128 colour combinations
  bool altScreen = false;     // the terminal keeps the shell's screen apart from ours
  struct termios saved{};
  bool haveSaved = false;
  // Terminfo strings that reset the terminal and leave the alternate screen (or, without one,
  // clear it and put the cursor on the bottom row). Two copies: a resize rebuilds the one the
  // handler is not reading.
  char restore[2][256] = {};
  size_t restoreLen[2] = {};
  volatile sig_atomic_t restoreIndex = 0;
  volatile sig_atomic_t resized = 0;
  int tooSmallLines = 0;      // size the "too small" notice was drawn for (0: not shown, -1:
                              // to be drawn again)
  int tooSmallCols = 0;
  struct sigaction oldInt{}, oldTerm{}, oldHup{}, oldQuit{}, oldWinch{};
};

TerminalState g_term;

// Curses colour numbers of the PC palette 0-7.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void RestoreFromSignal(int sig) {
  int i = g_term.restoreIndex;
  if (g_term.restoreLen[i]) {
    ssize_t ignored = write(1, g_term.restore[i], g_term.restoreLen[i]);
    (void)ignored;
  }
  if (g_term.haveSaved) tcsetattr(0, TCSANOW, &g_term.saved);
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnWinch(int) { g_term.resized = 1; }

bool HaveCap(const char* cap) { return cap && cap != reinterpret_cast<char*>(-1); }

const char* Cap(const char* capName) {
  char* cap = tigetstr(const_cast<char*>(capName));
  return HaveCap(cap) ? cap : nullptr;
}

void AddRestore(int i, const char* cap) {
  if (!cap) return;
  size_t n = std::strlen(cap);
  if (g_term.restoreLen[i] + n >= sizeof g_term.restore[i]) return;
  std::memcpy(g_term.restore[i] + g_term.restoreLen[i], cap, n);
  g_term.restoreLen[i] += n;
}

// Prepares what the signal handler writes, for the terminal's present size.
void BuildRestore() {
  int i = 1 - g_term.restoreIndex;
  g_term.restoreLen[i] = 0;
  AddRestore(i, Cap("sgr0"));
  AddRestore(i, Cap("cnorm"));
  if (g_term.altScreen) {
    AddRestore(i, Cap("rmcup"));
  } else {
    AddRestore(i, Cap("clear"));
    const char* cup = Cap("cup");
    if (cup) AddRestore(i, tiparm(cup, LINES > 0 ? LINES - 1 : 0, 0));
  }
  g_term.restoreIndex = i;
}

// Why the terminal named by TERM cannot show the screen; empty when it can. Asked of terminfo
// before ncurses starts, so nothing reaches the terminal when it cannot.
std::string CheckTerminalType() {
  const char* term = std::getenv("TERM");
  if (!term || !*term) {
    return "TERM is not set, so the terminal type is unknown; set TERM to the terminal's type "
           "(for example TERM=xterm or TERM=linux)";
  }
  int err = 0;
  if (setupterm(term, 1, &err) != OK) {
    std::string why = err == -1 ? "no terminfo database was found for TERM=" + std::string(term)
                                : "the terminal type TERM=" + std::string(term) +
                                      " is not known to terminfo";
    return why + "; set TERM to the terminal's type (for example TERM=xterm or TERM=linux)";
  }
  bool addressable = Cap("cup") != nullptr;
  del_curterm(cur_term);
  if (!addressable) {
    return "the terminal type TERM=" + std::string(term) +
           " cannot place the cursor, and the program needs a full-screen terminal; run it in "
           "one (for example TERM=xterm or TERM=linux)";
  }
  return "";
}

void InstallHandlers() {
  struct sigaction sa{};
  sa.sa_handler = RestoreFromSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, &g_term.oldInt);
  sigaction(SIGTERM, &sa, &g_term.oldTerm);
  sigaction(SIGHUP, &sa, &g_term.oldHup);
  sigaction(SIGQUIT, &sa, &g_term.oldQuit);
  struct sigaction wa{};
  wa.sa_handler = OnWinch;
  sigemptyset(&wa.sa_mask);
  sigaction(SIGWINCH, &wa, &g_term.oldWinch);
}

void RemoveHandlers() {
  sigaction(SIGINT, &g_term.oldInt, nullptr);
  sigaction(SIGTERM, &g_term.oldTerm, nullptr);
  sigaction(SIGHUP, &g_term.oldHup, nullptr);
  sigaction(SIGQUIT, &g_term.oldQuit, nullptr);
  sigaction(SIGWINCH, &g_term.oldWinch, nullptr);
}

short PairFor(int fg, int bg) {
  if (g_term.manyPairs) return static_cast<short>(1 + fg * 8 + bg);
  int p = 1 + (fg & 7) * 8 + bg;
  return p < COLOR_PAIRS ? static_cast<short>(p) : 0;
}

void InitPairs() {
  if (!has_colors()) return;
  start_color();
  g_term.manyPairs = COLORS >= 16 && COLOR_PAIRS > 128;
  for (int fg = 0; fg < (g_term.manyPairs ? 16 : 8); ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      short p = PairFor(fg, bg);
      if (p == 0) continue;
      short f = static_cast<short>(kCursesColour[fg & 7] + ((fg & 8) ? 8 : 0));
      init_pair(p, f, kCursesColour[bg]);
    }
  }
}

// Terminal form of an attribute byte: low nibble foreground, bits 4-6 background, bit 7 blink.
void CellAttributes(const ScreenState& s, uint8_t attr, attr_t& a, short& pair) {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  a = A_NORMAL;
  pair = 0;
  if (attr & 0x80) a |= A_BLINK;
  if (s.adapter == Adapter::Mono || !has_colors()) {
    // The monochrome adapter's own reading: background white is inverse, bright is bold,
    // foreground 1 underlines, foreground equal to background hides.
    if (bg == 7) a |= A_REVERSE;
    if (fg & 8) a |= A_BOLD;
    if ((fg & 7) == 1) a |= A_UNDERLINE;
    if ((fg & 7) == bg && bg != 7 && !(fg & 8)) a |= A_INVIS;
    return;
  }
  pair = PairFor(fg, bg);
  if (!g_term.manyPairs && (fg & 8)) a |= A_BOLD;
}

void DrawRow(const ScreenState& s, int r) {
  for (int c = 0; c < kColumns; ++c) {
    const Cell& cell = s.cells[static_cast<size_t>(r) * kColumns + c];
    wchar_t wch[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
    attr_t a;
    short pair;
    CellAttributes(s, cell.attr, a, pair);
    cchar_t cc;
    setcchar(&cc, wch, a, pair, nullptr);
    mvwadd_wch(stdscr, r, c, &cc);  // the bottom right cell reports an error but is drawn
  }
}

void HandleResize(ScreenState& s) {
  g_term.resized = 0;
  struct winsize ws{};
  if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    resizeterm(ws.ws_row, ws.ws_col);
  }
  BuildRestore();
  clearok(curscr, TRUE);
  for (char& d : s.dirty) d = 1;
  // A notice on the screen is drawn again (the terminal may have dropped it in the resize).
  if (g_term.tooSmallLines != 0) g_term.tooSmallLines = g_term.tooSmallCols = -1;
}

bool TooSmall(const ScreenState& s) { return LINES < s.rows || COLS < kColumns; }

// In place of a cropped screen: what size is needed. Drawn once per size; the screen comes back
// with the first update after the terminal has grown.
void ShowTooSmall(const ScreenState& s) {
  if (g_term.tooSmallLines == LINES && g_term.tooSmallCols == COLS) return;
  g_term.tooSmallLines = LINES;
  g_term.tooSmallCols = COLS;
  std::string text = "This program needs a terminal of at least " + std::to_string(kColumns) +
                     " columns and " + std::to_string(s.rows) + " rows; this one has " +
                     std::to_string(COLS) + " columns and " + std::to_string(LINES) +
                     " rows. Make it larger to go on.";
  werase(stdscr);
  int width = COLS > 0 ? COLS : 1;
  int row = 0;
  size_t at = 0;
  while (at < text.size() && row < LINES) {
    size_t len = std::min(text.size() - at, static_cast<size_t>(width));
    if (at + len < text.size()) {
      size_t blank = text.rfind(' ', at + len);
      if (blank != std::string::npos && blank > at) len = blank - at;
    }
    mvwaddnstr(stdscr, row++, 0, text.c_str() + at, static_cast<int>(len));
    at += len;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  curs_set(0);
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace

bool TermStart(ScreenState& s, std::string& refusal) {
  refusal = CheckTerminalType();
  if (!refusal.empty()) return false;
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  if (tcgetattr(0, &g_term.saved) == 0) g_term.haveSaved = true;
  InstallHandlers();  // before ncurses, which then leaves these signals to us
  g_term.screen = newterm(nullptr, stdout, stdin);
  if (!g_term.screen) {
    RemoveHandlers();
    refusal = "the terminal (TERM=" + std::string(std::getenv("TERM")) + ") cannot be started";
    return false;
  }
  set_term(g_term.screen);
  g_term.altScreen = Cap("smcup") != nullptr && Cap("rmcup") != nullptr;
  g_term.tooSmallLines = g_term.tooSmallCols = 0;
  BuildRestore();
  raw();  // every key reaches the program, Ctrl-S and Ctrl-Q included
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  // Ctrl-C still ends the program (through the handlers above, which restore the terminal).
  struct termios mode{};
  if (tcgetattr(0, &mode) == 0) {
    mode.c_lflag |= ISIG;
    tcsetattr(0, TCSANOW, &mode);
    def_prog_mode();
  }
  InitPairs();
  g_term.active = true;
  for (char& d : s.dirty) d = 1;
  return true;
}

void TermStop() {
  if (!g_term.active) return;
  if (!g_term.altScreen) {
    // Nothing brings the shell's screen back: leave a clear one, the cursor on the bottom row
    // (where endwin puts it).
    werase(stdscr);
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
  }
  endwin();
  delscreen(g_term.screen);
  g_term.screen = nullptr;
  g_term.active = false;
  if (g_term.haveSaved) tcsetattr(0, TCSANOW, &g_term.saved);
  RemoveHandlers();
}

void TermUpdate(ScreenState& s) {
  if (!g_term.active) return;
  if (g_term.resized) HandleResize(s);
  if (TooSmall(s)) {
    ShowTooSmall(s);
    return;
  }
  if (g_term.tooSmallLines != 0) {
    g_term.tooSmallLines = g_term.tooSmallCols = 0;
    clearok(curscr, TRUE);
    for (char& d : s.dirty) d = 1;
  }
  for (int r = 0; r < s.rows; ++r) {
    if (!s.dirty[r]) continue;
    DrawRow(s, r);
    s.dirty[r] = 0;
  }
  if (s.cursorVisible) {
    curs_set(s.blockCursor ? 2 : 1);
    wmove(stdscr, s.cursorRow, s.cursorCol);
  } else {
    curs_set(0);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void TermBeep() {
  if (g_term.active) beep();
}

int TermRunShell(ScreenState& s) {
  if (!g_term.active) return -1;
  def_prog_mode();
  endwin();
  const char* shell = std::getenv("SHELL");
  if (!shell || !*shell) shell = "/bin/sh";
  // Like system(): the parent ignores the keyboard signals while the shell runs.
  struct sigaction ign{}, oldInt{}, oldQuit{};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGINT, &ign, &oldInt);
  sigaction(SIGQUIT, &ign, &oldQuit);
  int status = -1;
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    execl(shell, shell, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) {
    int ws = 0;
    while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  reset_prog_mode();
  clearok(curscr, TRUE);
  for (char& d : s.dirty) d = 1;
  TermUpdate(s);
  return status;
}

}  // namespace scr
