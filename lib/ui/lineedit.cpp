/*
 * Edits one field in place on the screen and returns its text with the value of the key that ended
 * it. InputField decodes the picture, fetches the starting text and lets Editor run the key loop.
 * Shape then reduces the typed text, and ShapeNumber checks and formats it when the picture is
 * numeric; a refused number sends the user back into the same text. In mode kFormatForEdit the
 * same shaping runs once without the keyboard.
 */
#include "lib/ui/lineedit.h"

#include <algorithm>
#include <vector>
#include <cstdlib>

#include "lib/system/strnum.h"
#include "lib/system/text.h"
#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"

namespace {

struct Picture {
  bool autoExit = false, noTyping = false, upper = false, hidden = false;
  bool count = false, none = false, keepBlanks = false;
  bool numeric = false;
  int decimals = -1;     // -1: as typed
  std::string mask;      // right-aligned in the width; empty without a mask
};

// Characters between quotes go to the mask and are not read as picture letters. A mask, D, N or a
// digit each make the field numeric; unknown letters are ignored, and of several digits the first
// counts.
Picture Decode(const std::string& picture, int width) {
  Picture p;
  bool inMask = false;
  std::string mask;
  bool hasMask = false;
  for (char c : picture) {
    if (c == '\'') {
      inMask = !inMask;
      hasMask = true;
      continue;
    }
    if (inMask) {
      mask += c;
      continue;
    }
    switch (c) {
      case 'A': p.autoExit = true; break;
      case 'O': p.noTyping = true; break;
      case 'U': p.upper = true; break;
      case 'I': p.hidden = true; break;
      case 'D': p.count = true; p.numeric = true; break;
      case 'H': p.none = true; break;
      case 'N': p.numeric = true; break;
      case 'C': p.keepBlanks = true; break;
      default:
        if (c >= '0' && c <= '9') {
          p.numeric = true;
          if (p.decimals < 0) p.decimals = c - '0';
        }
    }
  }
  if (hasMask) {
    p.numeric = true;
    // Positions left of a shorter mask are fixed blanks; a longer one keeps its right part.
    if (static_cast<int>(mask.size()) > width) mask = mask.substr(mask.size() - width);
    // A mask "##.##" in width 10 becomes five blanks and then the mask, so input starts at
    // position 6.
    p.mask = std::string(static_cast<size_t>(width) - mask.size(), ' ') + mask;
  }
  return p;
}

// Positions outside the mask count as not fixed, which stops the skipping in Edit behind the last
// character.
bool Fixed(const Picture& p, int pos) {
  return !p.mask.empty() && pos >= 1 && pos <= static_cast<int>(p.mask.size()) &&
         p.mask[pos - 1] != '#';
}

// Gives 0 for text that does not start with a number.
double Val(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

// Runs the key loop with positions from 1 to the width; width + 1 is the place behind the last
// character. The picture is held by reference and must outlive the editor.
class Editor {
 public:
  Editor(int row, int col, int width, int colourClass, int mode, const Picture& p)
      : row_(row), col_(col), width_(width), class_(colourClass), mode_(mode), p_(p) {}

  void Show(const std::string& text) {
    DisplayField(row_, col_, width_, class_, mode_, p_.hidden ? "I" : "", text);
  }

  // Steps 4 and 5: the key loop over text (width characters). Returns the key value.
  int Edit(std::string& text) {
    int pos = 1;
    for (;;) {
      if (pos > width_) {
        if (p_.autoExit) {
          endedAtStart_ = false;
          return 0;
        }
        // A character typed behind the last position is not stored but still advances: in width 5,
        // typing at 6 gives 7, which is set back to 6 with a beep.
        if (pos > width_ + 1) {
          pos = width_ + 1;
          scr::Beep();
        }
      }
      // Steps forward over fixed characters and writes them back into the text, so the cursor
      // comes to rest on an input position.
      if (Fixed(p_, pos)) {
        text[pos - 1] = p_.mask[pos - 1];
        ++pos;
        continue;
      }
      Show(text);
      scr::SetCursor(row_ - 1, col_ - 1 + pos - 1);
      scr::ShowCursor(true);
      kbd::Key k = kbd::ReadKey();
      std::string code = k.ch == 0 ? ExtendedKeyCode(k.scan) : CharKeyCode(static_cast<char>(k.ch));
      // The key table is asked before the editing keys, so a table entry for Home or End ends the
      // input instead of moving the cursor.
      int value = KeyValue(code);
      bool enter = k.ch == 13;
      if (enter || value != 0) {
        endedAtStart_ = pos == 1;
        // Enter, or any ending key in a numeric field, drops what stands from the cursor on:
        // "12345" with the cursor at 3 leaves "12". At position 1 the old text is kept whole, so a
        // field can be confirmed untouched.
        if (pos != 1 && (enter || p_.numeric)) {
          for (int i = pos; i <= width_; ++i) text[i - 1] = ' ';
        }
        Show(text);
        return value;
      }
      if (k.ch == 8) {
        if (pos > 1) {
          --pos;
          if (Fixed(p_, pos) && pos > 1) --pos;  // over a fixed mask character
          RemoveAt(text, pos);
        }
      } else if (k.ch >= 32) {
        if (!p_.noTyping) {
          char c = static_cast<char>(k.ch);
          if (p_.upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
          if (pos <= width_) text[pos - 1] = c;
          ++pos;
        }
      } else if (k.ch == 0) {
        switch (k.scan) {
          case kbd::kScanLeft:
            if (pos > 1) --pos;
            while (Fixed(p_, pos) && pos > 1) --pos;
            break;
          case kbd::kScanRight:
            pos = pos >= width_ ? width_ + 1 : pos + 1;
            break;
          case kbd::kScanHome:
            pos = 1;
            break;
          case kbd::kScanEnd: {
            size_t last = text.find_last_not_of(' ');
            // The index counts from 0, hence + 2 to stand behind the last character: "AB" gives 3.
            pos = last == std::string::npos ? 1 : static_cast<int>(last) + 2;
            break;
          }
          case kbd::kScanDel:
            if (pos > width_) scr::Beep();
            else RemoveAt(text, pos);
            break;
          case kbd::kScanIns:
            // Refused when the last character is in use, because shifting right would lose it.
            // Insert only opens one blank; typing goes on overwriting.
            if (pos > width_ || text.back() != ' ') scr::Beep();
            else InsertAt(text, pos);
            break;
          default:
            break;
        }
      }
    }
  }

  bool endedAtStart() const { return endedAtStart_; }

 private:
  // The input positions from pos on (1-based); fixed mask characters keep their places.
  std::vector<int> InputPositions(int from) const {
    std::vector<int> out;
    for (int i = from; i <= width_; ++i) {
      if (!Fixed(p_, i)) out.push_back(i);
    }
    return out;
  }
  // Characters move between input positions only: deleting at 1 in "12/34" under mask "##/##"
  // gives "23/4 ".
  void RemoveAt(std::string& text, int pos) {
    std::vector<int> at = InputPositions(pos);
    for (size_t i = 0; i < at.size(); ++i) {
      text[at[i] - 1] = i + 1 < at.size() ? text[at[i + 1] - 1] : ' ';
    }
  }
  void InsertAt(std::string& text, int pos) {
    std::vector<int> at = InputPositions(pos);
    // Runs from the right so that each character is read before its place is overwritten.
    for (size_t i = at.size(); i-- > 1;) text[at[i] - 1] = text[at[i - 1] - 1];
    if (!at.empty()) text[at[0] - 1] = ' ';
  }

  int row_, col_, width_, class_, mode_;
  const Picture& p_;
  bool endedAtStart_ = false;
};

// Step 6: the fixed characters out, the count and none forms, blanks, case.
std::string Shape(const Picture& p, const std::string& text, int width) {
  std::string out;
  if (!p.mask.empty()) {
    for (int i = 1; i <= width; ++i) {
      if (!Fixed(p, i)) out += text[i - 1];
    }
  } else {
    out = text;
  }
  // A blank text has no first non-blank; the minimum turns that into the text's end and lead is
  // empty.
  std::string lead = out.substr(std::min(out.size(), out.find_first_not_of(' ')));
  char first = lead.empty() ? '\0' : lead[0];
  // Words and small counts become 1 or -1 before the number check sees them: "various" or 25 gives
  // "1", "none" gives "-1", while 20000 stays as typed.
  if (p.count && width > 6) {
    double v = Val(out);
    if (first == 'V' || first == 'v' || (v >= 1 && v <= 9999)) out = "1";
    else if (first == 'N' || first == 'n' || v == -1) out = "-1";
  }
  if (p.none && (first == 'N' || first == 'n' || Val(out) == -1)) out = "-1";
  if (p.keepBlanks) {
    out.resize(std::max(out.size(), static_cast<size_t>(width)), ' ');
  } else {
    out = RTrimBlanksAndZeros(out);
  }
  if (p.upper) out = UpperAscii(out);
  return out;
}

// Step 7: a numeric text checked, and for a field without a mask given its decimals and
// right-justified. False when the text cannot stand.
bool ShapeNumber(const Picture& p, std::string& text, int width) {
  int intDigits = 0, decDigits = 0, negative = 0;
  if (CheckNumStr(text, intDigits, decDigits, negative) != 0) return false;
  if (!p.mask.empty()) return true;
  std::string t = QPRTrim(QPLTrim(text));
  int decimals = p.decimals >= 0 ? p.decimals : decDigits;
  int current = decDigits;
  if (t.find('.') == std::string::npos && decimals > 0 && !t.empty()) {
    // Typed without a point: the last digits are the decimals.
    if (intDigits < decimals) t = ZeroPadNum(t, decimals);
    t = InsertStr(t, static_cast<int>(t.size()) - decimals, ".");
    current = decimals;
  }
  t = RoundNumStr(t, current, decimals);
  // The point added above counts too: "1234" with two decimals needs five characters and is
  // refused in width 4.
  if (static_cast<int>(t.size()) > width) return false;
  text = PadStr(t, " ", "L", width);
  return true;
}

}  // namespace

std::string InputField(int row, int col, int width, int colourClass, int mode,
                       const std::string& picture, int& key) {
  ScreenOutputState& out = ScreenOutput();
  if (row < 1 || row > out.ScreenRows) row = 1;
  if (col < 1 || col > 80) col = 1;
  if (col + width - 1 > 80) width = 80 - col;
  if (width < 1) width = 1;
  // Decoded after the width is settled, because the mask is aligned to it.
  const Picture p = Decode(picture, width);

  std::string text;
  // A hidden value cannot be read back from the screen, so it comes from FormattedText, which is
  // used up here.
  if (mode == kFormatForEdit || p.hidden) {
    text = out.FormattedText;
    out.FormattedText.clear();
  } else {
    // Other fields start from what the screen shows, so the caller must have displayed the value
    // there beforehand.
    text = scr::GetText(row - 1, col - 1, width);
  }
  text.resize(static_cast<size_t>(width), ' ');

  Editor editor(row, col, width, colourClass, mode, p);
  // Mode 4 reads no keys: nothing is shown, and FormattedText stays empty.
  if (mode != kFormatForEdit) editor.Show(text);
  key = 0;
  for (;;) {
    if (mode != kFormatForEdit) {
      key = editor.Edit(text);
      if (mode == kInputNegateAtStart && editor.endedAtStart()) key = -key;
    }
    std::string result = Shape(p, text, width);
    if (p.numeric && !ShapeNumber(p, result, width)) {
      if (mode == kFormatForEdit) {
        key = -1;
        return "";
      }
      scr::Beep();
      continue;  // edit the same text again
    }
    // Under a mask the result lacks the fixed characters; showing it would destroy the layout on
    // the screen.
    if (mode != kFormatForEdit && p.mask.empty()) editor.Show(result);
    return result;
  }
}
