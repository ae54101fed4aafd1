/*
 * Shows messages and questions in windows and waits for the user's choice. MessageBox sizes and
 * draws the box, sets up the dialog keys and lets ChooseButton run the selection, then restores
 * the keys and closes the window. ShowMessage is a fixed one-button use of it, and AskYesNo turns
 * its button number into a letter or, for other questions, reads one character at the bottom of
 * the screen. A result of 0 from MessageBox means that nothing was asked, so callers must treat it
 * apart from a choice.
 */
#include "lib/ui/dialogs.h"

#include <algorithm>
#include <cctype>

#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/ui/helpview.h"
#include "lib/ui/keytable.h"
#include "lib/ui/lineedit.h"
#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"

namespace {

[[maybe_unused]] constexpr const char* kModuleName = "LWUIDLGS";

// Values the dialog keys hand back.
constexpr int kValHelp = kValF1;

// Empty lines are kept: "A||B" gives three lines, and an empty text gives one empty line, so the
// result is never empty.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    lines.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return lines;
}

bool IsCancel(const std::string& label) { return UpperAscii(label) == "CANCEL"; }

void Write(int row, int col, int cls, const std::string& text) {
  DisplayField(row, col, static_cast<int>(text.size()), cls, kShowPlain, "", text);
}

}  // namespace

void MeasureText(const std::string& text, int& count, int& longest) {
  std::vector<std::string> lines = SplitLines(text);
  count = static_cast<int>(lines.size());
  longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, static_cast<int>(l.size()));
}

// The list of buttons must not be empty and starts must be as long, since both are indexed without
// a check. Keys that match no branch just start the loop again.
int ChooseButton(const MessageBoxStyle& style, int row, const std::vector<std::string>& buttons,
                 const std::vector<int>& starts) {
  int n = static_cast<int>(buttons.size());
  int cancel = 0;
  for (int i = 0; i < n; ++i) {
    if (IsCancel(buttons[static_cast<size_t>(i)])) {
      cancel = i + 1;
      break;
    }
  }
  int current = 0;
  for (;;) {
    const std::string& label = buttons[static_cast<size_t>(current)];
    int col = starts[static_cast<size_t>(current)];
    int key = 0;
    InputField(row, col, static_cast<int>(label.size()), 7, kShowPlain, "O", key);
    int next = current;
    if (key == kValUp || key == kValLeft || key == kValShiftTab) {
      // Adding n before the remainder keeps the result from going negative: with three buttons,
      // going back from the first gives (0 + 3 - 1) % 3 = 2, the last.
      next = (current + n - 1) % n;
    } else if (key == kValDown || key == kValRight || key == kValTab) {
      next = (current + 1) % n;
    } else if (key == kValHelp && !style.helpId.empty()) {
      int variant = 0;
      ShowHelp(style.helpId, variant, "");
    } else if (key == kValEnter || key == 0) {
      // Key 0, a field left without a special key, accepts the button just as Enter does. Button
      // numbers returned start at 1.
      return current + 1;
    } else if (key == kValEsc && cancel != 0) {
      // Esc gives the number of the Cancel button wherever it stands; in a box without one it is
      // ignored.
      return cancel;
    }
    if (next != current) {
      // The label being left is repainted in the box's colour, because InputField showed it in
      // class 7.
      Write(row, col, style.colourClass, label);
      current = next;
    }
  }
}

int MessageBox(const std::string& text, const MessageBoxStyle& style, int& top, int& bottom,
               int& left, int& right, const std::string& button1, const std::string& button2,
               const std::string& button3) {
  std::vector<std::string> buttons;
  if (button1.empty()) {
    buttons.push_back("OK");
  } else {
    buttons.push_back(button1);
    if (!button2.empty()) {
      buttons.push_back(button2);
      if (!button3.empty()) buttons.push_back(button3);
    }
  }
  int labels = 0;
  for (const std::string& b : buttons) labels += static_cast<int>(b.size());
  int count = static_cast<int>(buttons.size());
  // Each button needs its label, two brackets and some space. "OK" and "Cancel" give 3 + 8 + 8 =
  // 19.
  int minWidth = 3 + labels + 4 * count;

  std::vector<std::string> lines = SplitLines(text);
  // One line of 40 characters with OK and Cancel on 25 rows gives top 10, bottom 14, left 18 and
  // right 62. A nonzero top means that the caller has set all four bounds.
  if (top == 0) {
    int lineCount = 0, longest = 0;
    MeasureText(text, lineCount, longest);
    int rows = ScreenOutput().ScreenRows;
    int height = std::min(lineCount + 3, 22);
    top = (rows - height - 1) / 2;
    bottom = std::min(rows - 2, top + lineCount + 3);
    int wide = std::max(longest + 4, minWidth);
    int w = std::min(wide, 78);
    left = (78 - w) / 2 + 1;
    right = std::min(80, left + wide);
  }
  int slot = 0;
  WindowOp(slot, style.colourClass, top, bottom, left, right, "");
  if (slot == 0) return 0;  // bad bounds: WindowOp has said so on the status line
  int width = right - left;
  int height = bottom - top;
  // The limit keeps the text off row bottom - 1, where the buttons go.
  for (int i = 0; i < static_cast<int>(lines.size()) && i < height - 2; ++i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    int len = static_cast<int>(line.size());
    // A line too wide to centre starts at the left edge and is cut to the inside of the box.
    if (len >= width - 2 || style.leftAlign == 1) {
      DisplayField(top + 1 + i, left + 1, std::max(0, std::min(len, width - 2)), style.colourClass,
                   kShowPlain, "", line);
    } else {
      Write(top + 1 + i, left + width / 2 - len / 2, style.colourClass, line);
    }
  }
  if (width < minWidth || height <= 2) {
    // Too small to ask: the text stays on the screen, and the slot is given back so that such
    // boxes cannot use up the window stack.
    Windows().slots[static_cast<size_t>(slot - 1)] = WindowSlot{};
    return 0;
  }
  std::string savedKeys;
  // The keys are saved only after the early returns above, so each path that changes them also
  // reaches RestoreKeys.
  SaveKeys(savedKeys, 1);
  SetKey(ExtendedKeyCode(kbd::kScanUp), kValUp, "");
  SetKey(ExtendedKeyCode(kbd::kScanLeft), kValLeft, "");
  SetKey(ExtendedKeyCode(kbd::kScanDown), kValDown, "");
  SetKey(ExtendedKeyCode(kbd::kScanRight), kValRight, "");
  SetKey(CharKeyCode('\t'), kValTab, "");
  SetKey(ExtendedKeyCode(kbd::kScanTab), kValShiftTab, "");
  SetKey(CharKeyCode('\r'), kValEnter, "Enter=Accept");
  // An id made only of blanks counts as no help, although ChooseButton tests just for an empty
  // one; that is why the copy passed to it is cleared below.
  bool hasHelp = style.helpId.find_first_not_of(' ') != std::string::npos;
  if (hasHelp) SetKey(ExtendedKeyCode(kbd::kScanF1), kValHelp, "Help");
  for (const std::string& b : buttons) {
    if (IsCancel(b)) {
      SetKey(CharKeyCode('\x1B'), kValEsc, "Esc=Cancel");
      break;
    }
  }
  ShowKeys();
  int row = bottom - 1;
  // In a box 44 wide with OK and Cancel the gap is (44 - 16) / 3 + 1 = 10. The minimum width
  // checked above guarantees a gap of at least 1.
  int gap = (width - (labels + 4 * count)) / (count + 1) + 1;
  std::vector<int> starts;
  int col = left + count + gap;
  for (int i = 0; i < count; ++i) {
    const std::string& b = buttons[static_cast<size_t>(i)];
    if (i > 0) col = starts.back() + static_cast<int>(buttons[static_cast<size_t>(i - 1)].size()) + gap + 2;
    // The column kept is that of the label, not of the bracket before it, so moving the highlight
    // leaves the brackets alone. With left 18 and gap 10, OK starts at 30 and Cancel at 30 + 2 +
    // 10 + 2 = 44.
    starts.push_back(col);
    Write(row, col - 1, style.colourClass, "<" + b + ">");
  }
  MessageBoxStyle chooser = style;
  if (!hasHelp) chooser.helpId.clear();
  int chosen = ChooseButton(chooser, row, buttons, starts);
  RestoreKeys(savedKeys);
  // Zero bounds close the window opened above.
  WindowOp(slot, style.colourClass, 0, 0, 0, 0, "");
  return chosen;
}

int ShowMessage(const std::string& text) {
  scr::Beep();
  int top = 0, bottom = 0, left = 0, right = 0;
  MessageBoxStyle style{5, 0, ""};
  MessageBox(text, style, top, bottom, left, right, "OK", "", "");
  // The result is 1 even when no box could be opened.
  return 1;
}

std::string AskYesNo(const std::string& prompt, const std::string& valid,
                     const std::string& defaultAnswer) {
  if (valid == "YN" && SysCtlFld(kFldProductCode) != "QV") {
    int top = 0, bottom = 0, left = 0, right = 0;
    MessageBoxStyle style{0, 0, ""};
    // ChooseButton starts on the first button, so the default answer is placed there and a plain
    // Enter gives it. Any default other than "N" puts OK first.
    bool cancelFirst = defaultAnswer == "N";
    int chosen = MessageBox(prompt, style, top, bottom, left, right,
                            cancelFirst ? "Cancel" : "OK", cancelFirst ? "OK" : "Cancel", "");
    // No box could be shown (the window stack is full): nothing was asked, so nothing was
    // confirmed either; the caller's default stands.
    if (chosen == 0) return cancelFirst ? "N" : "Y";
    // The number of Cancel depends on the order: with default "N", choosing button 2 means OK and
    // gives "Y".
    bool cancel = chosen == (cancelFirst ? 1 : 2);
    return cancel ? "N" : "Y";
  }
  int rows = ScreenOutput().ScreenRows;
  int slot = 0;
  WindowOp(slot, 4, rows - 2, rows, 1, 80, "");
  int row = rows - 1;
  Write(row, 2, 4, prompt);
  // The answer stands one blank after the prompt, at column 23 for a prompt of 20 characters, and
  // never beyond column 80.
  int col = std::min(80, 2 + static_cast<int>(prompt.size()) + 1);
  std::string def = defaultAnswer.substr(0, 1);
  std::string wanted = UpperAscii(valid);
  std::string answer;
  for (;;) {
    // The default is written again on each pass, so a refused answer does not stay in the field.
    DisplayField(row, col, 1, 2, kShowPlain, "", def);
    int key = 0;
    answer = UpperAscii(InputField(row, col, 1, 3, kShowPlain, "U", key));
    if (key != 0) {
      scr::Beep();
      continue;
    }
    // With no valid answers named, any one character is taken rather than asking for ever.
    if (answer.size() == 1 && (wanted.empty() || wanted.find(answer) != std::string::npos)) break;
  }
  // The question is asked even if no window could be opened, so there may be none to close.
  if (slot != 0) WindowOp(slot, 4, 0, 0, 0, 0, "");
  return answer;
}
