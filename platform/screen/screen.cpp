/*
 * Keeps one process-wide grid of character and attribute cells, along with cursor, border and bell
 * state, and answers display queries from it. Calls that need the screen open it themselves, which
 * reads the environment settings and chooses between terminal and headless running. Cell writers
 * change the buffer and mark rows dirty, and nothing reaches the terminal until Refresh or
 * BeforeKeyWait passes the state to the back end. The dump is built from the same buffer, so it
 * works in both modes. Close ends a session and Reset also discards the state.
 */
#include "platform/screen/screen.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/screen/backend.h"
#include "platform/screen/cp437.h"

namespace scr {
namespace {

ScreenState g_state;

// Matching ignores case, and an unrecognised word falls through to Vga just as an unset value
// does. The unsigned char cast is needed because tolower is undefined for negative char values.
Adapter AdapterFromSetting(const char* value) {
  std::string v = value ? value : "";
  for (char& ch : v) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (v == "mono" || v == "monochrome") return Adapter::Mono;
  if (v == "bw" || v == "black-and-white") return Adapter::BlackWhite;
  if (v == "cga") return Adapter::Cga;
  if (v == "ega") return Adapter::Ega;
  return Adapter::Vga;  // "colour", "color", "vga" or unset
}

// The whole value must be a number from 12 to 100, otherwise the result is 25: "43" gives 43,
// while "43x" and "11" both give 25.
int RowsFromSetting(const char* value) {
  if (!value || !*value) return 25;
  char* end = nullptr;
  long n = std::strtol(value, &end, 10);
  if (*end != '\0' || n < 12 || n > 100) return 25;
  return static_cast<int>(n);
}

bool InRange(const ScreenState& s, int row, int col) {
  return row >= 0 && row < s.rows && col >= 0 && col < kColumns;
}

// The row check matters because SetAttr passes rows that may lie outside the buffer.
void MarkDirty(ScreenState& s, int row) {
  if (row >= 0 && row < s.rows) s.dirty[row] = 1;
}

void AtExitClose() { Close(); }

}  // namespace

ScreenState& State() { return g_state; }

void Open() {
  ScreenState& s = g_state;
  if (s.open) return;
  // Set before the rest of the work, so a nested call to Open returns at once instead of starting
  // again.
  s.open = true;
  s.adapter = AdapterFromSetting(std::getenv("KELBRY_DISPLAY"));
  s.rows = RowsFromSetting(std::getenv("KELBRY_ROWS"));
  s.cells.assign(static_cast<size_t>(s.rows) * kColumns, Cell{});
  // Every row starts dirty, so none of them counts as already shown.
  s.dirty.assign(s.rows, 1);
  const char* dump = std::getenv("KELBRY_SCREEN");
  s.dumpPath = dump ? dump : "";
  const char* attrs = std::getenv("KELBRY_SCREEN_ATTRS");
  s.dumpAttrs = attrs && std::strcmp(attrs, "1") == 0;
  const char* keys = std::getenv("KELBRY_KEYS");
  // An empty KELBRY_KEYS counts as unset. Both standard input and output must be terminals.
  bool wantTerminal = !(keys && *keys) && isatty(0) && isatty(1);
  s.headless = true;
  if (wantTerminal) {
    std::string refusal;
    if (!TermStart(s, refusal)) {
      // headless is still true here, so an exit handler left by an earlier opening will not call
      // TermStop for a terminal that did not start.
      std::fprintf(stderr, "kelbry: %s\n", refusal.c_str());
      std::exit(kTerminalUnusableExit);
    }
    s.headless = false;
  }
  // The flag outlives Close and Reset, so reopening does not register the handler twice.
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    std::atexit(AtExitClose);
  }
}

// The dump comes first, while open is still true, because WriteDump calls Open and would otherwise
// reopen the screen. Cursor, border and beep count survive into a later opening; only Reset clears
// them.
void Close() {
  ScreenState& s = g_state;
  if (!s.open) return;
  WriteDump();
  if (!s.headless) TermStop();
  s.headless = true;
  s.open = false;
}

void Reset() {
  Close();
  g_state = ScreenState{};
}

bool Headless() {
  Open();
  return g_state.headless;
}

Adapter DisplayAdapter() {
  Open();
  return g_state.adapter;
}

int Rows() {
  Open();
  return g_state.rows;
}

uint16_t EquipmentWord() {
  Open();
  uint16_t word = 0;
#if defined(__x86_64__) || defined(__i386__)
  word |= 0x0002;  // the numeric co-processor is part of every such processor
#endif
  // With the co-processor bit set, a colour adapter gives 0x0022 and a mono one 0x0032.
  word |= g_state.adapter == Adapter::Mono ? 0x0030 : 0x0020;
  return word;
}

int VideoMode() {
  Open();
  switch (g_state.adapter) {
    case Adapter::Mono: return 7;
    case Adapter::BlackWhite: return 2;
    default: return 3;
  }
}

bool DisplayCombinationAnswered() {
  Open();
  return g_state.adapter == Adapter::Vga;
}

bool EgaInfoAnswered() {
  Open();
  return g_state.adapter == Adapter::Vga || g_state.adapter == Adapter::Ega;
}

int DosConsoleRows() { return Rows(); }

void SetBorderColour(int colour) {
  Open();
  g_state.border = colour & 0x0F;
}

int BorderColour() {
  Open();
  return g_state.border;
}

Cell GetCell(int row, int col) {
  Open();
  if (!InRange(g_state, row, col)) return Cell{};
  return g_state.cells[static_cast<size_t>(row) * kColumns + col];
}

void PutCell(int row, int col, Cell cell) {
  Open();
  if (!InRange(g_state, row, col)) return;
  g_state.cells[static_cast<size_t>(row) * kColumns + col] = cell;
  MarkDirty(g_state, row);
}

// Text starting left of column 0 loses only its hidden part, since PutCell drops those positions:
// "ABCD" at column -2 shows C and D in columns 0 and 1.
void PutText(int row, int col, const std::string& text, uint8_t attr) {
  Open();
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c >= kColumns) break;
    PutCell(row, c, Cell{static_cast<uint8_t>(text[i]), attr});
  }
}

// Positions outside the buffer read as blanks, so a positive width always yields exactly that many
// bytes.
std::string GetText(int row, int col, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out += static_cast<char>(GetCell(row, col + i).ch);
  return out;
}

void SetAttr(int top, int left, int bottom, int right, uint8_t attr) {
  Open();
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      if (!InRange(g_state, r, c)) continue;
      g_state.cells[static_cast<size_t>(r) * kColumns + c].attr = attr;
    }
    MarkDirty(g_state, r);
  }
}

void Clear(uint8_t attr) {
  Open();
  for (Cell& cell : g_state.cells) cell = Cell{' ', attr};
  for (char& d : g_state.dirty) d = 1;
}

// The position is stored unchecked, so it may lie outside the buffer.
void SetCursor(int row, int col) {
  Open();
  g_state.cursorRow = row;
  g_state.cursorCol = col;
}

int CursorRow() {
  Open();
  return g_state.cursorRow;
}

int CursorCol() {
  Open();
  return g_state.cursorCol;
}

void ShowCursor(bool visible) {
  Open();
  g_state.cursorVisible = visible;
}

bool CursorVisible() {
  Open();
  return g_state.cursorVisible;
}

void SetCursorShape(int startLine, int endLine) {
  Open();
  // A cursor from the top lines of the cell to the bottom is the block form.
  g_state.blockCursor = startLine <= 2 && endLine >= 6;
}

void Beep() {
  Open();
  ++g_state.beeps;
  if (!g_state.headless) TermBeep();
}

int BeepCount() {
  Open();
  return g_state.beeps;
}

void Refresh() {
  Open();
  if (!g_state.headless) TermUpdate(g_state);
}

// A terminal session gets both the update and the dump.
void BeforeKeyWait() {
  Open();
  if (!g_state.headless) TermUpdate(g_state);
  WriteDump();
}

std::string DumpText(bool withAttributes) {
  Open();
  const ScreenState& s = g_state;
  std::string out;
  for (int r = 0; r < s.rows; ++r) {
    std::string line;
    for (int c = 0; c < kColumns; ++c) {
      // Code 0 becomes a space so that it is trimmed like any other trailing blank.
      line += s.cells[static_cast<size_t>(r) * kColumns + c].ch != 0
                  ? static_cast<char>(s.cells[static_cast<size_t>(r) * kColumns + c].ch)
                  : ' ';
    }
    size_t end = line.find_last_not_of(' ');
    line.resize(end == std::string::npos ? 0 : end + 1);
    out += Cp437ToUtf8(line);
    out += '\n';
  }
  out += "cursor: " + std::to_string(s.cursorRow + 1) + "," + std::to_string(s.cursorCol + 1) +
         (s.cursorVisible ? " shown\n" : " hidden\n");
  out += "beeps: " + std::to_string(s.beeps) + "\n";
  if (withAttributes) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "attributes:\n";
    for (int r = 0; r < s.rows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        uint8_t a = s.cells[static_cast<size_t>(r) * kColumns + c].attr;
        // High digit first, so attribute 0x1F is written as "1F".
        out += kHex[a >> 4];
        out += kHex[a & 15];
      }
      out += '\n';
    }
  }
  return out;
}

void WriteDump() {
  Open();
  if (g_state.dumpPath.empty()) return;
  // Written beside and renamed over, so a reader never sees half a screen.
  std::string tmp = g_state.dumpPath + ".part";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return;
    f << DumpText(g_state.dumpAttrs);
    if (!f) return;
  }
  // The stream's scope has ended, so the file is closed before it takes the final name.
  std::rename(tmp.c_str(), g_state.dumpPath.c_str());
}

int RunShell() {
  Open();
  if (g_state.headless) return -1;
  return TermRunShell(g_state);
}

}  // namespace scr
