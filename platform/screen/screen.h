// The text screen: a cell buffer of 80 columns by Rows() rows, each cell a CP437 character and an
// attribute byte, as the old screen memory held it; the cursor, the border colour, the bell and
// the answers the video BIOS and DOS gave about the display. A back end shows the buffer: ncurses
// in a terminal, or nothing (headless) with a text dump for tests.
//
// Rows and columns here count from 0, as screen memory offsets did (row r, column c at offset
// r * 160 + c * 2). The library above counts from 1.
//
// Settings (read when the screen opens):
//   KELBRY_DISPLAY  the display adapter the BIOS reports: "colour" (default; a VGA in colour text
//                   mode 3), "ega", "cga" (colour, no EGA/VGA answers), "bw" (colour adapter in
//                   black-and-white mode 2) or "mono" (monochrome adapter, mode 7).
//   KELBRY_ROWS     the row count DOS reports for the console (12..100, default 25); also the
//                   height of the cell buffer.
//   KELBRY_KEYS     when set the program runs headless (no terminal is touched); also headless
//                   when standard input or output is not a terminal.
//   TERM            in a terminal, its type; when it is unset, unknown to terminfo or cannot
//                   place the cursor, the program says so and ends (kTerminalUnusableExit)
//                   before anything is drawn. A terminal smaller than 80 columns by Rows() rows
//                   shows what size is needed until it is large enough.
//   KELBRY_SCREEN   host file that receives a dump of the screen each time the program waits for a
//                   key, and when the screen closes.
//   KELBRY_SCREEN_ATTRS  "1": the dump also holds the attribute block.
//
// Dump layout: Rows() lines of the screen as UTF-8 text (trailing blanks removed), then
// "cursor: R,C shown|hidden" (1-based), "beeps: N", and with attributes "attributes:" followed by
// Rows() lines of 80 attribute bytes as two hexadecimal digits each.
#pragma once
#include <cstdint>
#include <string>

namespace scr {

constexpr int kColumns = 80;

// Exit code of a program whose terminal cannot show the screen (TERM unset, unknown, or without
// cursor addressing).
constexpr int kTerminalUnusableExit = 88;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
};

// Display adapters a setting can name.
enum class Adapter { Vga, Ega, Cga, BlackWhite, Mono };

// Opens the screen (idempotent; every other call opens it on first use): reads the settings,
// sizes the buffer, and in a terminal starts ncurses and arranges for the terminal to be restored
// on normal exit and on SIGINT, SIGTERM and SIGHUP.
void Open();
// Restores the terminal and writes the final dump. Safe to call more than once.
void Close();
// Forgets all state and closes the back end (tests reopen with other settings).
void Reset();

bool Headless();
Adapter DisplayAdapter();
int Rows();  // height of the buffer (KELBRY_ROWS)

// What the BIOS and DOS answered.
uint16_t EquipmentWord();     // interrupt 11h; bits 4-5: 01/10 colour 40/80 columns, 11 mono
int VideoMode();              // interrupt 10h function 0Fh: 3 colour, 2 black-and-white, 7 mono
bool DisplayCombinationAnswered();  // interrupt 10h AX=1A00h returned AL=1Ah (VGA)
bool EgaInfoAnswered();       // interrupt 10h AH=12h BL=10h changed BL (EGA or better)
int DosConsoleRows();         // generic IOCTL display-mode query; 0 when it fails
void SetBorderColour(int colour);
int BorderColour();

// Cells. Positions outside the buffer are ignored on writes and read as a blank with attribute 7.
Cell GetCell(int row, int col);
void PutCell(int row, int col, Cell cell);
// Writes text (CP437 bytes) from (row, col) in one attribute, clipped at column 79.
void PutText(int row, int col, const std::string& text, uint8_t attr);
// Character codes of a row segment, and its attribute bytes.
std::string GetText(int row, int col, int width);
// Replaces the attribute of every cell of the rectangle (inclusive), leaving the characters.
void SetAttr(int top, int left, int bottom, int right, uint8_t attr);
// Fills the whole buffer with blanks in attr.
void Clear(uint8_t attr);

// Cursor: position, visibility and shape (start and end scan line, as BIOS function 01h set it).
void SetCursor(int row, int col);
int CursorRow();
int CursorCol();
void ShowCursor(bool visible);
bool CursorVisible();
void SetCursorShape(int startLine, int endLine);

// The terminal bell; headless it is only counted (and shown in the dump).
void Beep();
int BeepCount();

// Brings the terminal up to date with the buffer (cheap when nothing changed).
void Refresh();
// Called by the keyboard before it waits for a key: refreshes the terminal or writes the dump.
void BeforeKeyWait();
// Writes the dump to KELBRY_SCREEN now (nothing when unset).
void WriteDump();
// The dump text itself.
std::string DumpText(bool withAttributes);

// Hands the terminal to a child (the user's command shell) and takes it back afterwards.
// Runs $SHELL (or /bin/sh) and returns its exit status; headless it runs nothing and returns -1.
int RunShell();

}  // namespace scr
