// Screen set-up and screen output: display type, row count and colour table; DisplayField, the
// one routine through which the library writes text; the title bar, context line, status line
// and key line; the message trace; saving, restoring and repainting screen rectangles; and the
// questions to the video BIOS and DOS about the display. When this module is linked it wires the
// status line as the sink of the trace lines of lib/system (TraceHooks::line).
//
// Rows and columns count from 1. The key line is row ScreenRows, the status line the row above,
// the context line the row above that.
#pragma once
#include <array>
#include <string>

constexpr int kColourClasses = 18;

struct ColourPair {
  int fg = 7;  // 0-15; 16 or more blinks
  int bg = 0;  // 0-7
};

// Program-wide state of the screen output (reset by the program's start-up).
struct ScreenOutputState {
  int DisplayType = 0;  // 1 mono, 2 colour adapter in black and white, 3 colour, 5 EGA, 7 VGA
  int ScreenRows = 25;
  std::array<ColourPair, kColourClasses> ColourTable{};
  int LastColourClass = -1;
  std::string FormattedText;  // left by display mode 4 for the line editor
  int RightMessageWidth = 0;
  std::string TraceFilter;
  double LastTraceTime = 0;   // seconds since midnight of the last trace-file line
  bool MouseFlag = false;     // a mouse driver is in use
  ColourPair current{};       // the colours last set (display mode 6 keeps them)
  int traceFileNo = 0;        // the trace file, once opened
};

// What answer "H" of the message-trace prompt shows (wired through lib/system/wiring.h): the
// diagnostic screen, which wires itself when its module is linked. Null: nothing is shown.
struct DiagnosticHooks {
  void (*showDiagnosticScreen)() = nullptr;
};

ScreenOutputState& ScreenOutput();
void ResetScreenOutput();

// Display set-up at program start (after the trace level is known); returns DisplayType.
int InitScreen();
// Clears the screen in class 1 and draws the title bar on row 1.
void ShowScreenTitle(const std::string& title);
// The 80-character title bar text.
std::string TitleLine(const std::string& title);

// Display modes of DisplayField.
constexpr int kShowPlain = 0;
constexpr int kShowBlink = 1;
constexpr int kShowHidden = 2;
constexpr int kFormatOnly = 3;     // value := the formatted text
constexpr int kFormatForEdit = 4;  // FormattedText := the formatted text
constexpr int kShowKeepColours = 6;

// Formats value through picture to exactly width characters and writes it at (row, col) in the
// colours of colourClass (see the display modes). Mode 3 replaces value.
void DisplayField(int row, int col, int width, int colourClass, int mode,
                  const std::string& picture, std::string& value);
void DisplayField(int row, int col, int width, int colourClass, int mode,
                  const std::string& picture, const std::string& value);
// The formatting alone.
std::string FormatField(int width, const std::string& picture, const std::string& value);
// The attribute byte of a colour class (as display mode 0 sets it).
int ClassAttribute(int colourClass);

// Parks the cursor, hidden, at row 1, column 2 (done after every output).
void ParkCursor();

int StatusMessage(const std::string& message);
int StatusRightMessage(const std::string& message);
int DebugTrace(const std::string& tag, const std::string& message);
void ShowEntityLine(const std::string& label1, const std::string& text1,
                    const std::string& label2, const std::string& text2);

// Screen rectangles (1-based, inclusive). A ScreenBuffer holds right - left and bottom - top in
// its first two bytes, then the cells row by row, each character code and attribute byte.
void SaveScreenRect(int top, int left, int bottom, int right, std::string& buffer);
void SaveScreenArea(int top, int left, int bottom, int right, std::string& buffer);
void RestoreScreenRect(int top, int left, const std::string& buffer);
void SetScreenAttr(int top, int left, int bottom, int right, int attr);

// The display questions.
int IsColourEquipment();
int BiosVideoMode();
int DetectDisplayType();
void SetBorderColour(int colour);
int ScreenRows();  // the console's row count as DOS reports it; 25 when it cannot say
