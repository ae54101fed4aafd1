// Internal: the screen's program-wide state and the terminal back end that shows it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/screen.h"

namespace scr {

struct ScreenState {
  bool open = false;
  bool headless = true;
  Adapter adapter = Adapter::Vga;
  int rows = 25;
  std::vector<Cell> cells;   // rows * kColumns
  std::vector<char> dirty;   // per row, for the terminal
  int cursorRow = 0;
  int cursorCol = 0;
  bool cursorVisible = true;
  bool blockCursor = false;
  int border = 0;
  int beeps = 0;
  std::string dumpPath;
  bool dumpAttrs = false;
};

ScreenState& State();

// The ncurses back end. Start returns false, with the reason, when the terminal cannot show the
// screen; nothing has then been written to it.
bool TermStart(ScreenState& s, std::string& refusal);
void TermStop();
void TermUpdate(ScreenState& s);
void TermBeep();
int TermRunShell(ScreenState& s);

}  // namespace scr
