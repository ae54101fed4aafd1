/*
 * Runs a full-screen form: labels scroll in a window, and the fields over them are edited one at a
 * time by the rules their picture letters name. FormEdit sets up the window and keys, then loops:
 * enter hook, edit, exit hook, then either accept on F5 or move to the next field. Fields are
 * numbered from 1, and field 0 means the form is finished. The caller's arrays are edited in place
 * through a Form, while the scroll position and go-to mode sit in g_state and carry over from one
 * run to the next until ResetFormEditState. Hooks can steer the loop by changing key, field or
 * status, so the loop checks these again after a hook returns.
 */
#include "lib/ui/formedit.h"

#include <algorithm>
#include <cctype>

#include "lib/system/strnum.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/keytable.h"
#include "lib/ui/lineedit.h"
#include "lib/ui/screen_output.h"
#include "platform/screen/screen.h"
#include "lib/system/wiring.h"

namespace {

// Goes before the routine name in the trace name that FormEdit sets.
constexpr const char* kModule = "LWUIFRME";

// Values of the keys a choice or toggle field adds.
constexpr int kKeySpace = 1, kKeyX = 2;

// A radio field's value is this one character when chosen and a blank otherwise; ChooseOne
// recognises the chosen field by it.
const char kRadioOn = 4;

FormEditState g_state;

bool Has(const std::string& s, char c) { return s.find(c) != std::string::npos; }

// Cuts or pads with blanks to exactly width characters, so items and values can be compared with
// ==. A negative width counts as 0 and gives an empty string.
std::string Fit(const std::string& text, int width) {
  size_t w = static_cast<size_t>(std::max(width, 0));
  std::string s = text.substr(0, std::min(text.size(), w));
  s.resize(w, ' ');
  return s;
}

std::string LTrim(std::string s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

// A picture is numeric with an N, an apostrophe or a digit in it. The digit alone is enough, and
// FieldTypeText shows it as the number of decimal places.
bool IsNumericPicture(const std::string& p) {
  if (Has(p, 'N') || Has(p, '\'')) return true;
  return std::any_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first digit in the picture, or -1 when it has none, so that a picture asking for 0 places
// differs from one that names none.
int PictureDigit(const std::string& p) {
  for (char c : p) {
    if (c >= '0' && c <= '9') return c - '0';
  }
  return -1;
}

// Text that trims to nothing succeeds as 0, so a caller that must refuse a blank has to test for
// it separately. On false, out is left as it was.
bool ParseNumber(const std::string& text, double& out) {
  std::string t = LTrim(RTrimBlanksAndZeros(text));
  if (t.empty()) {
    out = 0;
    return true;
  }
  int i = 0, d = 0, neg = 0;
  if (CheckNumStr(t, i, d, neg) != 0) return false;
  out = std::strtod(t.c_str(), nullptr);
  return true;
}

// The items of a choice list: separated by "," when it has one, else of the field's width.
std::vector<std::string> ChoiceItems(const std::string& list, int width) {
  std::vector<std::string> items;
  // With width 3, "A,BB" gives "A  " and "BB ", while "YESNO" gives "YES" and "NO ". A trailing
  // comma adds a blank item. Without a comma, a width of 0 or less gives no items, since the step
  // through the list would not advance.
  if (Has(list, ',')) {
    size_t start = 0;
    while (true) {
      size_t comma = list.find(',', start);
      items.push_back(Fit(list.substr(start, comma == std::string::npos ? std::string::npos
                                                                          : comma - start),
                          width));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  } else if (width > 0) {
    for (size_t i = 0; i < list.size(); i += static_cast<size_t>(width)) {
      items.push_back(Fit(list.substr(i, static_cast<size_t>(width)), width));
    }
  }
  return items;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One form run: the caller's arrays and the window.
struct Form {
  // The pointers borrow what FormEdit was given, so a Form must not outlive that call. Values,
  // positions and pictures can change during the run, which is why the accessors look them up
  // afresh instead of keeping copies.
  const std::string* formId = nullptr;
  const FormOptions* opt = nullptr;
  const std::vector<std::string>* labels = nullptr;
  std::vector<FieldPosition>* pos = nullptr;
  std::vector<std::string>* pics = nullptr;
  const std::vector<std::string>* lists = nullptr;
  std::vector<std::string>* values = nullptr;
  int n = 0;
  int cls = 1;
  int top = 4, rows = 19, left = 1, width = 80;
  int markerCol = 0;  // 0 = no markers
  std::string savedTop, savedBottom;
  bool drawn = false;
  bool gotoAvailable = false;

  const std::string& Pic(int f) const { return (*pics)[static_cast<size_t>(f - 1)]; }
  std::string& Val(int f) { return (*values)[static_cast<size_t>(f - 1)]; }
  const FieldPosition& Pos(int f) const { return (*pos)[static_cast<size_t>(f - 1)]; }
  // X and P fields are passed over when moving. They differ in display: DrawField leaves X fields
  // out but still shows P fields.
  bool Skipped(int f) const { return Has(Pic(f), 'X') || Has(Pic(f), 'P'); }
  std::string List(int f) const {
    // Index 0 means the list with the field's own number, unless listByIndexOnly is set. An index
    // outside the lists gives an empty list, so editLists may be shorter than the number of
    // fields.
    int idx = Pos(f).editList;
    if (idx == 0) {
      if (opt->listByIndexOnly != 0) return "";
      idx = f;
    }
    if (idx < 1 || idx > static_cast<int>(lists->size())) return "";
    return (*lists)[static_cast<size_t>(idx - 1)];
  }
  int FieldColour(int f) const {
    if (Has(Pic(f), 'P')) return 7;
    if (Has(Pic(f), 'O')) return cls == 4 ? 16 : 13;
    return 2;
  }
  int LineCount() const { return static_cast<int>(labels->size()); }
  // Form coordinates and screen coordinates both start at 1. With top 4 and firstLine 7, a field
  // on form row 9 lands on screen row 4 + 9 - 7 = 6.
  int ScreenRow(int f) const { return top + Pos(f).row - g_state.firstLine; }
  int ScreenCol(int f) const { return left + Pos(f).col - g_state.firstCol; }
  bool Visible(int f) const {
    const FieldPosition& p = Pos(f);
    // The field must fit in the window with its whole width; one cut off at either side counts as
    // not visible and is not drawn.
    return p.row >= g_state.firstLine && p.row < g_state.firstLine + rows &&
           p.col >= g_state.firstCol && p.col + p.width - 1 < g_state.firstCol + width;
  }
};

int ScreenRowsNow() { return ScreenOutput().ScreenRows; }

void ShowTypeLine(const std::string& text, int cls) {
  DisplayField(ScreenRowsNow() - 1, 2, 78, cls, 0, "", text);
}

void ClearTypeLine() { DisplayField(ScreenRowsNow() - 1, 2, 78, 1, 0, "", ""); }

void DrawField(Form& fm, int f, int cls) {
  const std::string& p = fm.Pic(f);
  if (Has(p, 'X')) return;
  int row = fm.ScreenRow(f), col = fm.ScreenCol(f);
  const FieldPosition& fp = fm.Pos(f);
  std::string v = fm.Val(f);
  // Radio and toggle fields take one column more on each side than their position says: the
  // brackets stand at col - 1 and col + 1, the mark at col. Labels must leave these columns free.
  if (p == "B") {
    DisplayField(row, col - 1, 3, cls, 0, "", "(" + Fit(v, 1) + ")");
  } else if (Has(p, 'T')) {
    DisplayField(row, col - 1, 3, cls, 0, "", RTrimBlanksAndZeros(v) == "X" ? "[X]" : "[ ]");
  } else {
    DisplayField(row, col, fp.width, cls, 0, p, v);
  }
  // A \x10 in the picture puts that character in the column just right of the field.
  if (Has(p, '\x10')) {
    DisplayField(row, col + fp.width, 1, fm.cls == 4 ? 16 : 13, 0, "", "\x10");
  }
}

void DrawFormFields(Form& fm) {
  for (int f = 1; f <= fm.n; ++f) {
    if (fm.Visible(f)) DrawField(fm, f, fm.FieldColour(f));
  }
}

// The form being edited, for a hook that redraws its fields.
Form* g_activeForm = nullptr;

// Draws the label lines first and the fields over them, since a label line fills the whole window
// width and would wipe out fields drawn earlier. Rows past the last label are drawn blank.
void DrawWindow(Form& fm) {
  for (int r = 0; r < fm.rows; ++r) {
    int line = g_state.firstLine + r;
    std::string text;
    if (line >= 1 && line <= fm.LineCount()) {
      const std::string& l = (*fm.labels)[static_cast<size_t>(line - 1)];
      if (static_cast<int>(l.size()) >= g_state.firstCol) text = l.substr(g_state.firstCol - 1);
    }
    DisplayField(fm.top + r, fm.left, fm.width, fm.cls, 0, "", text);
  }
  if (fm.markerCol != 0) {
    // An arrow shows that more lines lie above or below. When there are none, the character that
    // stood there before the form is put back.
    std::string up = g_state.firstLine > 1 ? std::string(1, '\x1E') : fm.savedTop;
    std::string down = g_state.firstLine + fm.rows - 1 < fm.LineCount() ? std::string(1, '\x1F')
                                                                       : fm.savedBottom;
    DisplayField(fm.top, fm.markerCol, 1, fm.cls, 0, "", up);
    DisplayField(fm.top + fm.rows - 1, fm.markerCol, 1, fm.cls, 0, "", down);
  }
  DrawFormFields(fm);
}

int FirstEditable(const Form& fm) {
  for (int f = 1; f <= fm.n; ++f) {
    if (!fm.Skipped(f)) return f;
  }
  return 0;
}

int LastEditable(const Form& fm) {
  for (int f = fm.n; f >= 1; --f) {
    if (!fm.Skipped(f)) return f;
  }
  return 0;
}

// Finds the scroll position that brings field f into the window and redraws only if it changed or
// nothing has been drawn yet. The first editable field pulls the window to the top left, the last
// one to the final label lines.
void ScrollForm(Form& fm, int f) {
  int line = g_state.firstLine, col = g_state.firstCol;
  if (f >= 1 && f <= fm.n) {
    if (f == FirstEditable(fm)) {
      line = 1;
      col = 1;
    } else if (f == LastEditable(fm)) {
      line = std::max(1, fm.LineCount() - fm.rows + 1);
    }
    const FieldPosition& p = fm.Pos(f);
    if (p.row < line) line = p.row;
    if (p.row > line + fm.rows - 1) line = p.row - fm.rows + 1;
    // Scrolling left aims to keep four columns before the field in view, room for a short label.
    // The right edge is checked last, so it decides: in an 80-column window, a field in columns 90
    // to 99 gives col 99 - 80 + 1 = 20.
    int from = std::max(1, p.col - 4);
    int to = p.col + p.width - 1;
    if (from < col) col = from;
    if (to > col + fm.width - 1) col = to - fm.width + 1;
    line = std::max(line, 1);
    col = std::max(col, 1);
  }
  if (!fm.drawn || line != g_state.firstLine || col != g_state.firstCol) {
    g_state.firstLine = line;
    g_state.firstCol = col;
    fm.drawn = true;
    DrawWindow(fm);
  }
}

// Keys that leave a field only with an accepted value. Other keys that end the input, Esc among
// them, leave it unchecked.
bool ValidationKey(int key) {
  switch (key) {
    case 0: case kValEnter: case kValUp: case kValDown: case kValShiftTab: case kValTab:
    case kValF2: case kValF5: case kValPgUp: case kValPgDn: case kValCtrlHome: case kValCtrlEnd:
      return true;
    default:
      return false;
  }
}

// An optional range ("r") left blank or, when numeric, at zero: it passes unchecked.
bool OptionalLeftEmpty(const std::string& picture, const std::string& v) {
  if (!Has(picture, 'r')) return false;
  if (RTrimBlanksAndZeros(v).empty()) return true;
  double d = 0;
  return IsNumericPicture(picture) && ParseNumber(v, d) && d == 0;
}

// The colour a field is shown in once it is left.
int LeftFieldColour(const Form& fm, const std::string& picture) {
  return Has(picture, 'O') ? (fm.cls == 4 ? 16 : 13) : 2;
}

// The validation of F5: the field's value formatted for editing and checked by its rules,
// without a key. err := 1 when it is refused.
void CheckField(const Form& fm, int row, int col, int width, std::string& value,
                const std::string& picture, const std::string& editList, int& err) {
  // Toggles and P fields pass with their value untouched.
  if (Has(picture, 'T') || Has(picture, 'P')) return;
  std::string v = value;
  if (OptionalLeftEmpty(picture, v)) return;
  int colour = LeftFieldColour(fm, picture);
  DisplayField(row, col, width, colour, kFormatForEdit, picture, v);
  int k = 0;
  std::string edited = InputField(row, col, width, colour, kFormatForEdit, "F" + picture, k);
  // The value is rewritten even when it is refused: to nothing if the input reports -1, else to
  // the text as formatted for editing. The form of it that FieldValueValid produces is kept only
  // on success.
  value = k == -1 ? std::string() : edited;
  std::string checked = value;
  if (k == -1 || !FieldValueValid(picture, editList, width, checked)) {
    err = 1;
  } else {
    value = checked;
  }
}

// A toggle field ("T"): "[X]" or "[ ]", set by Up or X, cleared by Down, switched by Space.
void EditToggle(const Form& fm, int row, int col, std::string& value, const std::string& picture,
                const std::string& typeText, int& key) {
  // These values come back in k from InputField, so the loop can tell the keys apart. After the
  // loop the keys are set to 0, because a blank or an X is ordinary text in other fields.
  SetKey(CharKeyCode(' '), kKeySpace, "");
  SetKey(CharKeyCode('X'), kKeyX, "");
  SetKey(CharKeyCode('x'), kKeyX, "");
  if (fm.opt->showTypeLine != 0) ShowTypeLine(typeText, 7);
  std::string mark = RTrimBlanksAndZeros(value) == "X" ? "X" : " ";
  while (true) {
    DisplayField(row, col - 1, 3, 3, 0, "", "[" + mark + "]");
    int k = 0;
    InputField(row, col, 1, 3, 0, "O", k);
    if (k == kValUp || k == kKeyX) {
      mark = "X";
    } else if (k == kValDown) {
      mark = " ";
    } else if (k == kKeySpace) {
      mark = mark == "X" ? " " : "X";
    } else {
      key = k;
      break;
    }
  }
  // The mark is read back from the screen cell between the brackets. GetText counts rows and
  // columns from 0 where DisplayField counts from 1, hence the two subtractions.
  value = scr::GetText(row - 1, col - 1, 1) == "X" ? "X" : " ";
  SetKey(CharKeyCode(' '), 0, "");
  SetKey(CharKeyCode('X'), 0, "");
  SetKey(CharKeyCode('x'), 0, "");
  DisplayField(row, col - 1, 3, LeftFieldColour(fm, picture), 0, "",
               value == "X" ? "[X]" : "[ ]");
}

// The choice after v in a choice field's list (the first when v is none of them).
std::string NextChoice(const std::string& editList, int width, const std::string& v) {
  std::vector<std::string> items = ChoiceItems(editList, width);
  if (items.empty()) return v;
  std::string cur = Fit(UpperAscii(v), width);
  // With the list "A,B,C" and the value "c", the match is at index 2, so next is (2 + 1) % 3 = 0
  // and "A" comes back. An unknown value leaves next at 0. An empty list returns v unchanged.
  size_t next = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (UpperAscii(items[i]) == cur) {
      next = (i + 1) % items.size();
      break;
    }
  }
  return items[next];
}

// A text, number, date or choice field, edited until a key that leaves it brings a value its
// rules accept (a warning field passes with err := 1); Space steps through a choice field's list.
void EditValue(const Form& fm, int row, int col, int width, std::string& value,
               const std::string& picture, const std::string& editList,
               const std::string& typeText, int& key, int& err) {
  bool choice = Has(picture, 'V');
  if (choice) SetKey(CharKeyCode(' '), kKeySpace, "");
  bool refused = false;
  while (true) {
    // After a refusal the type line is shown even when the form has it switched off, in colour
    // class 5 instead of 7, so the user sees what is expected. It is cleared once the next input
    // ends.
    if (fm.opt->showTypeLine != 0 || refused) ShowTypeLine(typeText, refused ? 5 : 7);
    if (Has(picture, 'I')) ScreenOutput().FormattedText = value;
    DisplayField(row, col, width, 3, 0, picture, value);
    int k = 0;
    std::string v = InputField(row, col, width, 3, 0, picture, k);
    // Space ends the input without leaving the field: the next item is shown and input resumes,
    // until some other key comes.
    while (choice && k == kKeySpace) {
      v = NextChoice(editList, width, v);
      DisplayField(row, col, width, 3, 0, picture, v);
      v = InputField(row, col, width, 3, 0, picture, k);
    }
    key = k;
    if (refused) ClearTypeLine();
    // F5 that ends the form at once (key modes 2 and 3) takes the field as it stands.
    bool quickF5 = k == kValF5 && (fm.opt->keyMode == 2 || fm.opt->keyMode == 3);
    if (!ValidationKey(k) || quickF5) {
      // The text typed so far is stored, also on Esc; a caller that wants the old values back
      // after a cancel must keep its own copy.
      value = v;
      break;
    }
    bool skip = OptionalLeftEmpty(picture, v);
    std::string checked = v;
    if (skip || FieldValueValid(picture, editList, width, checked)) {
      // An optional blank is stored as typed, without the changes FieldValueValid makes, such as
      // upper case or padding.
      value = skip ? v : checked;
      break;
    }
    scr::Beep();
    if (Has(picture, 'W') && fm.opt->warningsRefuse == 0) {
      value = v;
      err = 1;
      break;
    }
    // The refused text becomes the starting value of the next round, so the user corrects it
    // instead of typing it again.
    value = v;
    refused = true;
  }
  DisplayField(row, col, width, LeftFieldColour(fm, picture), 0, picture, value);
  if (choice) SetKey(CharKeyCode(' '), 0, "");
}

// Edits (or, validateOnly, checks) one field at (row, col). err := 1 when the value was refused
// (validate-only) or passed as a warning.
void EditField(Form& fm, int row, int col, int width, std::string& value,
               const std::string& picture, const std::string& editList, int& key, int& err,
               bool validateOnly) {
  key = 0;
  err = 0;
  if (validateOnly) {
    CheckField(fm, row, col, width, value, picture, editList, err);
    return;
  }
  std::string typeText = FieldTypeText(picture, editList, width);
  if (Has(picture, 'T')) {
    EditToggle(fm, row, col, value, picture, typeText, key);
  } else if (!Has(picture, 'P')) {
    EditValue(fm, row, col, width, value, picture, editList, typeText, key, err);
  }
}

// A radio group: the run of "B" fields around field f.
void ChooseOne(Form& fm, int& f, int& key) {
  // The group is the unbroken run of fields whose picture is exactly "B"; two groups need some
  // other field between them or they act as one. If several are marked the last counts, if none
  // the first.
  int first = f, last = f;
  while (first > 1 && fm.Pic(first - 1) == "B") --first;
  while (last < fm.n && fm.Pic(last + 1) == "B") ++last;
  int chosen = first;
  for (int i = first; i <= last; ++i) {
    if (!fm.Val(i).empty() && fm.Val(i)[0] == kRadioOn) chosen = i;
  }
  if (fm.opt->showTypeLine != 0) {
    ShowTypeLine(" Type:Choose one (\x18\x19\x1B\x1A)", 7);
  }
  std::string saved;
  // Left and Right are keys of this group only, so the key table is saved before they are set and
  // restored afterwards.
  SaveKeys(saved, 0);
  SetKey(ExtendedKeyCode(kValLeft), kValLeft, "");
  SetKey(ExtendedKeyCode(kValRight), kValRight, "");
  while (true) {
    for (int i = first; i <= last; ++i) {
      fm.Val(i) = std::string(1, i == chosen ? kRadioOn : ' ');
      if (fm.Visible(i)) DrawField(fm, i, i == chosen ? 3 : fm.FieldColour(i));
    }
    int k = 0;
    InputField(fm.ScreenRow(chosen), fm.ScreenCol(chosen), 1, 3, 0, "O", k);
    if (k == kValUp || k == kValLeft) {
      chosen = chosen == first ? last : chosen - 1;
    } else if (k == kValDown || k == kValRight) {
      chosen = chosen == last ? first : chosen + 1;
    } else {
      key = k;
      break;
    }
  }
  for (int i = first; i <= last; ++i) {
    fm.Val(i) = std::string(1, i == chosen ? kRadioOn : ' ');
    if (fm.Visible(i)) DrawField(fm, i, fm.FieldColour(i));
  }
  RestoreKeys(saved);
  // Leaves f at the edge of the group so that the next step gets out of it. For a group of fields
  // 3 to 5, Tab continues from 5 to 6 and Shift-Tab from 3 to 2.
  f = key == kValShiftTab ? first : last;
}

// One of the program's form hooks; a hook not wired changes nothing.
void CallHook(FormHook FormHooks::*which, Form& fm, int& key, int& field, int& status) {
  FormHook hook = Wired<FormHooks>().*which;
  if (hook) hook(*fm.formId, *fm.pos, *fm.values, *fm.pics, key, field, status);
}

void DrawPromptLine(const Form& fm) {
  DisplayField(ScreenRowsNow() - 3, 2, 78, fm.cls, 0, "", std::string(78, '\xC4'));
}

// Asks for a field number on the prompt row and then edits that field there instead of in its
// place in the form. The number is asked again until it lies in 1 to n, or until Esc is pressed
// with a wrong one, which falls back to field 1.
void GotoFieldNumber(Form& fm, int& field, int& key, int& status) {
  int promptRow = ScreenRowsNow() - 3;
  int k = 0;
  int number = field;
  while (true) {
    DisplayField(promptRow, 2, 78, 4, 0, "", "Field:");
    DisplayField(promptRow, 8, 3, 2, 0, "", std::to_string(number));
    std::string text = InputField(promptRow, 8, 3, 3, 0, "N", k);
    double d = 0;
    number = ParseNumber(text, d) ? static_cast<int>(d) : 0;
    if (number >= 1 && number <= fm.n) break;
    if (k == kValEsc) {
      number = 1;
      break;
    }
    ShowMessage("No such field number on this screen.");
  }
  int f = number;
  // Moves on from a field that cannot be edited, going round from n to 1; the count ends the
  // search after n steps.
  for (int i = 0; i < fm.n && fm.Skipped(f); ++i) f = f % fm.n + 1;
  field = f;
  key = k;
  // The main loop has called this hook for the field it moved to; here it runs again for the field
  // the user chose, and it may change it.
  CallHook(&FormHooks::FieldEnterHook, fm, key, field, status);
  if (status != 0) return;
  // Only Enter or a full number field goes on to edit. Any other key stays in key, and the main
  // loop acts on it as if it had left a field.
  if (k == 0 || k == kValEnter) {
    if (field >= 1 && field <= fm.n) {
      int err = 0;
      std::string list = fm.List(field);
      const FieldPosition& p = fm.Pos(field);
      DisplayField(promptRow, 2, 78, 4, 0, "", "Field:");
      // The prompt line covers columns 2 to 79, so input from column 12 has room for 68
      // characters.
      EditField(fm, promptRow, 12, std::min(p.width, 68), fm.Val(field), fm.Pic(field), list,
                key, err, false);
      if (fm.Visible(field)) DrawField(fm, field, fm.FieldColour(field));
    }
  } else if (k == kValF2) {
    DrawPromptLine(fm);
  }
}

// Returns the number of the first field refused, or 0 when all pass. Fields checked before it may
// already have had their values rewritten. A warning field stops the form only when warningsRefuse
// is set.
int ValidateForm(Form& fm) {
  for (int f = 1; f <= fm.n; ++f) {
    const std::string& p = fm.Pic(f);
    if (Has(p, 'X')) continue;
    int key = 0, err = 0;
    std::string list = fm.List(f);
    EditField(fm, 1, 1, fm.Pos(f).width, fm.Val(f), p, list, key, err, true);
    if (err != 0 && !(Has(p, 'W') && fm.opt->warningsRefuse == 0)) return f;
  }
  return 0;
}

void SetFormWindow(Form& fm) {
  const FormOptions& o = *fm.opt;
  // Zero or negative settings count from the default: topRow 0 gives 4 and -1 gives 3; on a
  // 25-line screen rows 0 gives 19 and -2 gives 17. Width 0 or less reaches to column 80.
  fm.top = o.topRow <= 0 ? o.topRow + 4 : o.topRow;
  fm.rows = o.rows <= 0 ? o.rows + ScreenRowsNow() - 6 : o.rows;
  fm.left = o.leftColumn <= 0 ? 1 : o.leftColumn;
  fm.width = o.width <= 0 ? 81 - fm.left : o.width;
  fm.cls = o.colourClass == 0 ? 1 : o.colourClass;
  fm.markerCol = 0;
  // Markers appear only when the labels do not fit the window. Column 0 puts them just right of
  // the window, or leaves them out if that is past column 80; a negative column leaves them out as
  // well.
  if (fm.LineCount() > fm.rows) {
    if (o.scrollBarColumn == 0) {
      int c = fm.left + fm.width;
      fm.markerCol = c <= 80 ? c : 0;
    } else if (o.scrollBarColumn > 0) {
      fm.markerCol = std::min(fm.left + o.scrollBarColumn, 80);
    }
  }
  if (fm.markerCol != 0) {
    fm.savedTop = scr::GetText(fm.top - 1, fm.markerCol - 1, 1);
    fm.savedBottom = scr::GetText(fm.top + fm.rows - 2, fm.markerCol - 1, 1);
  }
}

}  // namespace

FormEditState& FormEditor() { return g_state; }

void RedrawFormFields() {
  // Does nothing when no form is running, so a caller need not check first.
  if (g_activeForm) DrawFormFields(*g_activeForm);
}
void ResetFormEditState() { g_state = FormEditState{}; }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetFormEditState);
}  // namespace

// Builds the hint for the type line. Later tests replace the text of earlier ones, so the order
// sets which picture letter wins; the range and "Must Be Positive" parts are appended instead.
std::string FieldTypeText(const std::string& picture, const std::string& editList, int width) {
  std::string t;
  if (Has(picture, 'O')) t = "Action";
  if (Has(picture, 'T')) {
    t = "Toggle - 'X' or '\x18' selects, '\x19' de-selects, Space Bar toggles";
  }
  if (IsNumericPicture(picture)) {
    t = "Numeric";
    int d = PictureDigit(picture);
    if (d >= 0) t += "," + NumText(d) + " decimal places";
  }
  if (Has(picture, 'Y')) t = "Y/Blk=N";
  if (Has(picture, 'a')) t = "Alphabetic";
  if (Has(picture, 'G') || Has(picture, 'g')) t = "Alpha-Numeric, no blanks allowed";
  if (Has(picture, 'V')) {
    t = "Choice - <Space> selects";
  } else if (Has(picture, 'D')) {
    t = "Date";
  } else if (Has(picture, 'E')) {
    t = "Character Set";
  }
  if (Has(picture, 'R')) t += " Range:";
  if (t.empty()) t = "String";
  if (Has(picture, '+') && !Has(picture, 'R')) t += " (Must Be Positive) ";
  if (!editList.empty()) {
    std::string list = editList;
    std::string add;
    if (Has(picture, 'R')) {
      // The bounds "1,10" are shown as "1-10".
      std::replace(list.begin(), list.end(), ',', '-');
      add = list;
    } else {
      if (width == 1) {
        std::string shown;
        // Blanks are spelled out because in a one-character field a blank can be a permitted value
        // that would not show.
        for (char c : list) shown += c == ' ' ? std::string("<Blk>") : std::string(1, c);
        list = shown;
      }
      add = "  Edit:" + list;
    }
    // A list that would take the text past 80 characters is left out whole rather than cut.
    if (t.size() + add.size() <= 80) t += add;
  }
  if (t.size() < 74) t = " Type:" + t;
  return t;
}

// Checks a value against its picture and may rewrite it: upper case, N for a blank Y field,
// padding for G and g. Changes can remain after a refusal, so callers pass a copy. One of the Y/V,
// D, H, E and R checks applies, in that order; G, a and + are then tested in addition.
bool FieldValueValid(const std::string& picture, const std::string& editList, int width,
                     std::string& value) {
  const std::string& p = picture;
  if (Has(p, 'Y') || Has(p, 'V') || Has(p, 'E') || Has(p, 'G') || Has(p, 'g')) {
    value = UpperAscii(value);
  }
  if (Has(p, 'Y') || Has(p, 'V')) {
    std::string list = Has(p, 'Y') ? std::string("Y N") : editList;
    if (Has(p, 'Y') && RTrimBlanksAndZeros(value).empty()) value = "N";
    std::string v = Fit(value, width);
    if (Has(v, ',')) return false;
    bool found = false;
    for (const std::string& item : ChoiceItems(list, width)) {
      if (UpperAscii(item) == v) found = true;
    }
    // Cut into single characters, "Y N" also yields a blank item, so for width 1 only the two
    // letters are compared.
    if (Has(p, 'Y') && width == 1) found = v == "Y" || v == "N";
    if (!found) return false;
  } else if (Has(p, 'D')) {
    // The number as BASIC's VAL reads it: a date such as 12/31/95 counts by its leading digits.
    std::string t = LTrim(value);
    double d = std::strtod(t.c_str(), nullptr);
    // -1 is accepted without a date check. Text without a leading number reads as 0 and is
    // refused.
    if (d == 0 || d < -1) return false;
    if (d != -1 && !(editList.size() >= 6 && d < 10000)) {
      if (CheckDate(RTrimBlanksAndZeros(LTrim(value)), editList) != 0) return false;
    }
  } else if (Has(p, 'H')) {
    double d = 0;
    if (!ParseNumber(value, d) || d < -1) return false;
  } else if (Has(p, 'E')) {
    // Each character must be in the list, trailing blanks included, so a padded value needs a
    // blank in the list.
    for (char c : value) {
      if (!Has(editList, c)) return false;
    }
  } else if (Has(p, 'R')) {
    // Both bounds are included. A list without a comma refuses any value. A blank value counts as
    // 0, so with "5,10" it is refused here; the "r" picture lets it through before this check is
    // reached.
    size_t comma = editList.find(',');
    double lo = 0, hi = 0, d = 0;
    if (comma == std::string::npos || !ParseNumber(editList.substr(0, comma), lo) ||
        !ParseNumber(editList.substr(comma + 1), hi) || !ParseNumber(value, d)) {
      return false;
    }
    if (d < lo || d > hi) return false;
  }
  if (Has(p, 'G') || Has(p, 'g')) {
    std::string t = LTrim(RTrimBlanksAndZeros(value));
    // A blank is refused for G and accepted for g.
    if (t.empty()) {
      if (Has(p, 'G')) return false;
    } else {
      if (static_cast<int>(t.size()) < width) {
        // Pads on the left: in a field of width 5, "AB1" becomes "__AB1". A blank inside the text
        // is refused by the loop below.
        t = std::string(static_cast<size_t>(width) - t.size(), '_') + t;
      }
      for (char c : t) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
      }
      value = t;
    }
  }
  if (Has(p, 'a')) {
    for (char c : RTrimBlanksAndZeros(value)) {
      if (!IsLetter(c)) return false;
    }
  }
  if (Has(p, '+')) {
    double d = 0;
    if (!ParseNumber(value, d) || d <= 0) return false;
  }
  return true;
}

namespace {

// Whether the key list names F2 (the go-to mode is offered only then).
bool OffersGoto(const std::string& keyList) {
  // Takes the second item of the comma-separated list, so in "Help,Goto,Save" it finds "Goto". A
  // list with no comma has no second item.
  size_t comma = keyList.find(',');
  std::string f2;
  if (comma != std::string::npos) {
    size_t next = keyList.find(',', comma + 1);
    f2 = keyList.substr(comma + 1, next == std::string::npos ? std::string::npos
                                                             : next - comma - 1);
  }
  return !RTrimBlanksAndZeros(f2).empty();
}

// The caller's keys saved (unless key mode 3) and the form's own keys set and shown.
void SetFormKeys(const FormOptions& options, const std::string& keyList,
                 std::string& savedKeys) {
  // Key mode 3 leaves the caller's keys unsaved, and EndForm skips the restore on the same test;
  // the two must stay in step.
  if (options.keyMode != 3) SaveKeys(savedKeys, options.keyMode == 0 ? 1 : 0);
  for (int k : {kValUp, kValDown, kValPgUp, kValPgDn, kValCtrlHome, kValCtrlEnd}) {
    SetKey(ExtendedKeyCode(k), k, "");
  }
  SetKey(ExtendedKeyCode(kValShiftTab), kValShiftTab, "");
  SetKey(CharKeyCode('\t'), kValTab, "");
  SetKey(CharKeyCode('\x1B'), kValEsc, "Esc=Cancel");
  SetFunctionKeys(keyList);
  ShowKeys();
}

// The current field edited as its picture says (nothing for an "X" field); key := the key that
// left it.
void EditCurrentField(Form& fm, int& field, int& key, int& status) {
  key = 0;
  if (Has(fm.Pic(field), 'X')) return;
  ScrollForm(fm, field);
  // Go-to mode carries over from earlier forms, so it counts only if this form's key list offers
  // F2.
  if (g_state.gotoMode && fm.gotoAvailable) {
    GotoFieldNumber(fm, field, key, status);
  } else if (fm.Pic(field) == "B") {
    ChooseOne(fm, field, key);
  } else {
    int err = 0;
    std::string list = fm.List(field);
    EditField(fm, fm.ScreenRow(field), fm.ScreenCol(field), fm.Pos(field).width, fm.Val(field),
              fm.Pic(field), list, key, err, false);
  }
}

// F5: at once in key modes 2 and 3 (status := 1); else every field validated, and with all
// passing field := 0 and the form handed to FormAcceptHook.
void AcceptForm(Form& fm, int& field, int& key, int& status) {
  if (fm.opt->keyMode == 2 || fm.opt->keyMode == 3) {
    // A status other than 0 ends the main loop; field keeps its number and key stays F5, and no
    // field is validated.
    status = 1;
    return;
  }
  int bad = ValidateForm(fm);
  if (bad != 0) {
    field = bad;
    ScrollForm(fm, field);
    // Redrawn because validation may have rewritten values in fields already on the screen.
    DrawFormFields(fm);
    scr::Beep();
  } else {
    field = 0;
    // The hook sees field 0 and can keep the form open by setting a field number again; the main
    // loop ends only if field is still 0 or status is set.
    CallHook(&FormHooks::FormAcceptHook, fm, key, field, status);
  }
}

// The field the key moves to; dir := the direction to skip fields that cannot be edited in.
void MoveByKey(Form& fm, int key, int& field, int& dir) {
  dir = 1;
  switch (key) {
    case 0: case kValEnter: case kValTab: case kValDown:
      if (field < fm.n) {
        ++field;
      } else if (fm.opt->noWrap == 0) {
        field = 1;
      }
      break;
    case kValShiftTab: case kValUp:
      dir = -1;
      if (field > 1) {
        --field;
      } else if (fm.opt->noWrap == 0) {
        field = fm.n;
      }
      break;
    case kValCtrlHome: field = 1; break;
    case kValCtrlEnd: field = fm.n; dir = -1; break;
    case kValPgUp: {
      int row = fm.Pos(field).row;
      int target = field;
      // Goes back to the nearest editable field at least one window height up, or else to the
      // earliest editable one. With 19 rows and a start on row 30, it stops at the first one on
      // row 11 or above.
      for (int f = field - 1; f >= 1; --f) {
        if (fm.Skipped(f)) continue;
        target = f;
        if (fm.Pos(f).row <= row - fm.rows) break;
      }
      field = target;
      break;
    }
    case kValPgDn: {
      dir = -1;
      int row = fm.Pos(field).row;
      int target = field;
      for (int f = field + 1; f <= fm.n; ++f) {
        if (fm.Skipped(f)) continue;
        target = f;
        if (fm.Pos(f).row >= row + fm.rows) break;
      }
      field = target;
      break;
    }
    case kValF2:
      g_state.gotoMode = !g_state.gotoMode;
      if (!g_state.gotoMode) DrawPromptLine(fm);
      break;
    default:
      break;
  }
}

// Past the fields that cannot be edited in, in direction dir; without wrapping the move stops
// next to where it started.
void SkipToEditable(const Form& fm, int& field, int dir) {
  // The move has already been made when this runs, so moveEnd lies one step past the start.
  // Without wrapping, in a form of 5 where 4 and 5 are skipped, Down from 3 gives 4, runs past 5
  // to 1 and is then set back to 4 - 1 = 3.
  int moveEnd = field;
  bool wrapped = false;
  for (int i = 0; i < fm.n && fm.Skipped(field); ++i) {
    field += dir;
    if (field > fm.n) {
      field = 1;
      wrapped = true;
    } else if (field < 1) {
      field = fm.n;
      wrapped = true;
    }
  }
  if (wrapped && fm.opt->noWrap != 0) field = moveEnd + (dir < 0 ? 1 : -1);
}

// The scroll markers put back and the caller's keys restored.
void EndForm(Form& fm, const std::string& savedKeys) {
  if (fm.markerCol != 0) {
    DisplayField(fm.top, fm.markerCol, 1, fm.cls, 0, "", fm.savedTop);
    DisplayField(fm.top + fm.rows - 1, fm.markerCol, 1, fm.cls, 0, "", fm.savedBottom);
  }
  if (fm.opt->keyMode != 3) RestoreKeys(savedKeys);
}

}  // namespace

int FormEdit(const std::string& formId, const FormOptions& options,
             const std::vector<std::string>& labels, int& field,
             std::vector<FieldPosition>& positions, std::vector<std::string>& pictures,
             const std::vector<std::string>& editLists, std::vector<std::string>& values,
             const std::string& keyList) {
  Trace().ModuleTraceName = std::string(kModule) + "/FormEdit%";
  Form fm;
  // A hook may run a form of its own. The outer form is remembered and the destructor puts it back
  // on whichever return is taken, so RedrawFormFields never uses a form that has ended.
  Form* outer = g_activeForm;
  g_activeForm = &fm;
  struct Restore {
    Form* outer;
    ~Restore() { g_activeForm = outer; }
  } restore{outer};
  fm.formId = &formId;
  fm.opt = &options;
  fm.labels = &labels;
  fm.pos = &positions;
  fm.pics = &pictures;
  fm.lists = &editLists;
  fm.values = &values;
  fm.n = static_cast<int>(pictures.size());
  // Missing positions and values are filled with defaults and surplus ones dropped, because the
  // accessors index by field number without checking.
  positions.resize(static_cast<size_t>(fm.n));
  values.resize(static_cast<size_t>(fm.n));

  // Without an editable field the search for one would never end.
  if (FirstEditable(fm) == 0) return kFormNoEditableField;
  if (field <= 0 || field > fm.n) field = 1;
  while (fm.Skipped(field)) field = field % fm.n + 1;

  fm.gotoAvailable = OffersGoto(keyList);
  SetFormWindow(fm);
  // The first call draws the window even if the scroll position stays as it was, since fm.drawn is
  // still false.
  ScrollForm(fm, field);
  std::string savedKeys;
  SetFormKeys(options, keyList, savedKeys);

  int key = 0, status = 0;
  CallHook(&FormHooks::FormStartHook, fm, key, field, status);
  while (key != kValEsc && field >= 1 && field <= fm.n && status == 0) {
    CallHook(&FormHooks::FieldEnterHook, fm, key, field, status);
    if (status != 0 || field < 1 || field > fm.n) break;
    EditCurrentField(fm, field, key, status);
    if (status != 0) break;
    if (key != kValEsc) {
      CallHook(&FormHooks::FieldExitHook, fm, key, field, status);
      if (status != 0) break;
    }
    if (field < 1 || field > fm.n) break;
    if (key == kValF5) {
      AcceptForm(fm, field, key, status);
      // Field 0 means the form was accepted. Otherwise the loop continues without MoveByKey, so
      // the refused field is the next one edited.
      if (field == 0 || status != 0) break;
      continue;
    }
    int dir = 1;
    MoveByKey(fm, key, field, dir);
    if (field == 0) break;
    SkipToEditable(fm, field, dir);
  }
  EndForm(fm, savedKeys);
  // A hook that sets field to 0 ends the form as F5 would, whatever key was pressed last, unless
  // that key was Esc or status is set.
  if (field == 0 && status == 0 && key != kValEsc) key = kValF5;
  return key;
}
