/*
 * Draws the screen title, single fields, the status and message lines and the entity line above
 * them. InitScreen comes first, because it opens the screen and fills the colour table and row
 * count that the other functions read from one shared state. Text reaches the screen through
 * DisplayField, which formats the value, turns a colour class into an attribute and writes at
 * positions counted from 1. Trace lines from lower layers are wired to arrive here as status
 * messages.
 */
#include "lib/ui/screen_output.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "platform/screen/screen.h"
#include "lib/system/wiring.h"

namespace {

// The state is built on first use, so start-up code can reach it whatever the order in which
// global objects are constructed.
ScreenOutputState& State() {
  static ScreenOutputState s;
  return s;
}

// Colour classes 0-17 for colour displays.
constexpr ColourPair kColourSet[kColourClasses] = {
    {0, 3},  {0, 7},  {11, 1}, {15, 4}, {0, 3},  {14, 4}, {0, 0},  {1, 7},  {11, 1},
    {7, 1},  {14, 1}, {8, 1},  {1, 7},  {14, 7}, {8, 7},  {8, 3},  {14, 3}, {14, 3}};
// The same for monochrome displays (type 1); type 2 differs in classes 2, 13 and 17.
constexpr ColourPair kMonoSet[kColourClasses] = {
    {0, 7},  {7, 0},  {1, 0},  {0, 7},  {10, 0}, {0, 7},  {0, 0},  {10, 0}, {10, 0},
    {0, 7},  {15, 7}, {8, 7},  {7, 0},  {15, 7}, {8, 7},  {7, 0},  {15, 0}, {9, 0}};

int Attribute(ColourPair c) {
  int fg = c.fg;
  int blink = 0;
  // Foreground 16 and up means the colour less 16, blinking: {20, 1} becomes 0x80 + 0x10 + 4 =
  // 0x94.
  if (fg >= 16) {
    blink = 0x80;
    fg -= 16;
  }
  return blink | ((c.bg & 7) << 4) | (fg & 15);
}

ColourPair ClassColours(int colourClass) {
  // A class outside the table gets the default pair instead of reading past the array.
  if (colourClass < 0 || colourClass >= kColourClasses) return ColourPair{};
  return State().ColourTable[colourClass];
}

// The trace rule shared by the two status-line messages.
void TraceMessage(const std::string& tag, const std::string& message) {
  int level = Trace().TraceLevel;
  // Levels 0, 1 and multiples of 10 trace no messages; 12, for example, does. A filter then lets
  // through only messages that contain its text.
  if (level == 0 || level == 1 || level % 10 == 0) return;
  if (State().TraceFilter.empty() || message.find(State().TraceFilter) != std::string::npos) {
    DebugTrace(tag, message);
  }
}

// BASIC's VAL for the few numbers this module reads from control fields.
double Val(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

}  // namespace

ScreenOutputState& ScreenOutput() { return State(); }

void ResetScreenOutput() { State() = ScreenOutputState{}; }

namespace {

// Start-up brings this module back to its start.
const StartupReset kStartupReset(ResetScreenOutput);

// Trace lines of the layers below are shown on the status line.
void TraceLineToStatus(const std::string& text) { StatusMessage(text); }
// Holds no data: constructing the one object below does the wiring at start-up.
struct TraceSink {
  TraceSink() { Wired<TraceHooks>().line = TraceLineToStatus; }
} const kTraceSink;

}  // namespace

int InitScreen() {
  scr::Open();
  std::string video = SysCtlFld(kFldVideoSetting);
  char ch4 = video.size() >= 4 ? video[3] : ' ';
  // A digit 1 to 7 in the fourth character of the video setting overrides detection.
  int type = (ch4 >= '1' && ch4 <= '7') ? ch4 - '0' : DetectDisplayType();
  int capped = std::min(type, 3);
  State().DisplayType = capped;
  State().ScreenRows = 25;
  // With X as fifth character, the real type replaces the capped one, and only types 5 and 7 take
  // the console's row count. Without it, the display type stays at 3 or below and the screen at 25
  // rows or fewer.
  if (capped == 3 && video.size() > 4 && video[4] == 'X') {
    State().DisplayType = DetectDisplayType();
    if (State().DisplayType == 5 || State().DisplayType == 7) State().ScreenRows = ScreenRows();
  }
  // The buffer cannot show more rows than it has.
  State().ScreenRows = std::min(State().ScreenRows, scr::Rows());
  // Tests the capped type because DisplayType may be 5 or 7 by now, and those use the colour set
  // as well.
  if (capped == 3) {
    std::copy(std::begin(kColourSet), std::end(kColourSet), State().ColourTable.begin());
  } else {
    std::copy(std::begin(kMonoSet), std::end(kMonoSet), State().ColourTable.begin());
    if (capped == 2) {
      State().ColourTable[2] = {7, 1};
      State().ColourTable[13] = {15, 0};
      State().ColourTable[17] = {7, 0};
    }
  }
  if (Trace().TraceLevel != 0) {
    State().TraceFilter = EnvText("TESTFILT");
  }
  // The mouse initialisation is an empty procedure on this platform.
  return State().DisplayType;
}

std::string TitleLine(const std::string& title) {
  std::string product = SysCtlHeader();
  std::string screenTitle = RTrimBlanks(title);
  std::string text = product;
  if (!product.empty() && !screenTitle.empty()) text += " \xC4\xC4 ";
  text = " " + text + screenTitle + " ";
  // At most 78 characters leave one shaded cell on either side. A text of 20 starts at offset (80
  // - 20) / 2 = 30.
  if (text.size() > 78) text.resize(78);
  std::string line(80, '\xB1');
  line.replace((80 - text.size()) / 2, text.size(), text);
  return line;
}

void ShowScreenTitle(const std::string& title) {
  // The whole screen is cleared in the colours of class 1 before the title is drawn, so this call
  // wipes everything shown before.
  State().current = ClassColours(1);
  scr::Clear(static_cast<uint8_t>(Attribute(State().current)));
  if (State().DisplayType == 7) SetBorderColour(1);
  DisplayField(1, 1, 80, 4, kShowPlain, "", TitleLine(title));
}

int ClassAttribute(int colourClass) { return Attribute(ClassColours(colourClass)); }

void ParkCursor() {
  scr::SetCursor(0, 1);
  scr::ShowCursor(false);
  scr::Refresh();  // the terminal shows each output at once (progress messages included)
}

void DisplayField(int row, int col, int width, int colourClass, int mode,
                  const std::string& picture, std::string& value) {
  std::string text = FormatField(width, picture, value);
  // The two format modes return before touching the screen or the colour state: one hands the text
  // back in value, the other leaves it in FormattedText.
  if (mode == kFormatOnly) {
    value = text;
    return;
  }
  if (mode == kFormatForEdit) {
    State().FormattedText = text;
    return;
  }
  // Hiding the mouse pointer before output is an empty procedure on this platform.
  if (mode != kShowKeepColours || colourClass != State().LastColourClass) {
    ColourPair c = ClassColours(colourClass);
    // Adding 16 is how Attribute recognises blinking, while equal foreground and background make
    // the text invisible.
    if (mode == kShowBlink) c.fg += 16;
    if (mode == kShowHidden) c.fg = c.bg;
    State().current = c;
  }
  // A row or column below 1 writes nothing, but the colours and the last class are still set for
  // the next call.
  if (row >= 1 && col >= 1) {
    scr::PutText(row - 1, col - 1, text, static_cast<uint8_t>(Attribute(State().current)));
  }
  State().LastColourClass = colourClass;
  ParkCursor();
}

void DisplayField(int row, int col, int width, int colourClass, int mode,
                  const std::string& picture, const std::string& value) {
  // The copy protects the caller's constant, so kFormatOnly gives nothing back through this
  // overload.
  std::string copy = value;
  DisplayField(row, col, width, colourClass, mode, picture, copy);
}

int StatusMessage(const std::string& message) {
  // The message line is about to be overwritten in full, so there is no earlier right-hand message
  // left to cover.
  State().RightMessageWidth = 0;
  std::string text = message;
  std::string keys;
  // A leading Esc character is a marker, not text: it is removed and puts the cancel hint on the
  // bottom row. Without it that row is blanked, which clears an older hint.
  if (!text.empty() && text[0] == '\x1B') {
    keys = " Esc=Cancel";
    text.erase(0, 1);
  }
  int rows = State().ScreenRows;
  DisplayField(rows - 1, 2, 78, 7, kShowPlain, "", UpperAscii(text));
  keys.resize(80, ' ');
  DisplayField(rows, 1, 80, 0, kShowKeepColours, "", keys);
  ParkCursor();
  TraceMessage("PN", message);
  return 0;
}

int StatusRightMessage(const std::string& message) {
  int width = static_cast<int>(message.size()) + 1;
  // The field never gets narrower than the previous right-hand message, so a short text wipes out
  // a longer one. "READY" needs 6 columns and starts at 74; after a message of width 10 it starts
  // at 70, padded with blanks.
  width = std::min(std::max(width, State().RightMessageWidth), 78);
  DisplayField(State().ScreenRows - 1, 80 - width, width, 1, kShowPlain, "", " " + message);
  State().RightMessageWidth = width;
  TraceMessage("DS", message);
  return width;
}

// Labels are placed in one line of text while values are collected with their columns. The line is
// drawn first in class 1 and the values over it in class 7. Columns are screen columns, from 2 to
// 79.
void ShowEntityLine(const std::string& label1, const std::string& text1,
                    const std::string& label2, const std::string& text2) {
  const int row = State().ScreenRows - 2;
  std::string line(78, ' ');  // line[i] stands at column i + 2
  auto place = [&line](int col, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      size_t at = static_cast<size_t>(col - 2) + i;
      if (at < line.size()) line[at] = text[i];
    }
  };
  struct Value {
    int col;
    std::string text;
  };
  std::vector<Value> values;

  std::string product = SysCtlFld(kFldProductCode);
  std::string manager = SysCtlFld(kFldManagerCode);
  bool vzkb = manager == "VZ" || manager == "KB";
  int labelCol;
  // Caller texts must end before this column, where the tax year begins, or before 57 when the
  // state label stands there.
  int limit = 66;
  if (product != "QV") {
    place(2, vzkb ? "Entity:" : "Group:");
    values.push_back(
        {vzkb ? 9 : 8, " " + SysCtlFld(kFldDataDrive) + ":" + SysCtlFld(kFldCurrentEntity)});
    labelCol = vzkb ? 18 : 15;
  } else {
    std::string entity = SysCtlFld(kFldCurrentEntity);
    if (!entity.empty()) {
      place(2, "Ent:");
      values.push_back({6, entity + "." + SysCtlFld(kFldCurrentGroup)});
    } else {
      place(2, "Grp:");
      values.push_back({6, SysCtlFld(kFldCurrentGroup)});
    }
    labelCol = 13;
    if (manager == "JR") {
      place(57, "State:");
      values.push_back({64, SysCtlFld(kFldCurrentState)});
      limit = 57;
    }
  }
  if (manager != "KB") {
    place(66, "Tax Year:");
    std::string year = "19" + SysCtlFld(kFldTaxYear);
    // Keeps the year four wide: "95" gives "1995", an empty field "19" and two blanks.
    year.resize(4, ' ');
    values.push_back({76, year});
  }
  std::string shown1 = text1;
  if (manager == "VZ" && shown1.empty()) {
    std::string fid = SysCtlFld(kFldEntityFedId);
    // Used only when the caller gave no text. "123456789" is shown as "12-3456789"; a number below
    // 10000 counts as not yet assigned.
    shown1 = Val(fid) >= 10000 ? fid.substr(0, 2) + "-" + fid.substr(std::min<size_t>(2, fid.size()))
                               : "APPLIED FOR";
  }
  // Cuts a value so that it stops before the limit: at column 60 with limit 66, six characters
  // remain.
  auto cut = [limit](int col, const std::string& text) {
    int room = std::max(0, limit - col);
    return text.substr(0, std::min<size_t>(text.size(), static_cast<size_t>(room)));
  };
  // The first label is shown only if it leaves room for some of its value, and the second pair is
  // tried only after that. With labelCol 18 a label of 5 characters puts its value at column 24.
  if (!(label1 + shown1).empty() && static_cast<int>(label1.size()) + labelCol + 2 < limit) {
    place(labelCol, label1);
    int col1 = labelCol + static_cast<int>(label1.size()) + 1;
    std::string value1 = cut(col1, shown1);
    values.push_back({col1, value1});
    int col2 = col1 + static_cast<int>(value1.size());
    if (static_cast<int>(label2.size()) + col2 + 2 < limit) {
      place(col2, label2);
      int colText2 = col2 + static_cast<int>(label2.size()) + 1;
      values.push_back({colText2, cut(colText2, text2)});
    }
  }
  DisplayField(row, 2, 78, 1, kShowPlain, "", line);
  // Must follow the full line, which would otherwise blank out the values.
  for (const Value& v : values) {
    if (!v.text.empty()) {
      DisplayField(row, v.col, static_cast<int>(v.text.size()), 7, kShowPlain, "", v.text);
    }
  }
}
