/*
 * Lets the user search, scroll and choose one entry of a code list, or mark several.
 * SelectFromList counts the entries, lays out the box, saves the key table and draws; RunKeys then
 * reads a key, acts on it and redraws until a key, a hook or a failing store ends the list.
 * Session carries the geometry, the position and the first store error through the helpers. The
 * caller's ListControl receives the position before each key, which is how hooks see it and move
 * it.
 */
#include "lib/ui/picklist.h"

#include <algorithm>

#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/system/wiring.h"
#include "lib/ui/codelist.h"
#include "lib/ui/helpview.h"
#include "lib/ui/keytable.h"
#include "lib/ui/lineedit.h"
#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"
#include "platform/screen/screen.h"

namespace {

constexpr const char* kModule = "LWUISELC";

const char kMarkedChar = kCodeListMarked;
const char kNoSelectChar = kCodeListUnselectable;

// A negative width counts as 0 and gives an empty text.
std::string Fit(const std::string& text, int width) {
  std::string s = text.substr(0, static_cast<size_t>(std::max(width, 0)));
  s.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return s;
}

// One call of the list: its geometry and the visible position.
struct Session {
  // The caller's record, not owned; the hooks work on the same one.
  ListControl* lc = nullptr;
  bool multiple = false;
  bool framed = true;
  bool hasInput = false;
  int codeW = 1;
  int descW = 0;
  // Read once at the start, so entries a hook adds later are not seen.
  int count = 0;
  int rows = 1;         // visible rows
  bool rowsFromCount = false;
  int headingOffset = 0;
  int top = 1, left = 1, bottom = 1, right = 1, width = 0;
  int listTop = 1;
  int scrollCol = 0;    // 0 = none
  int inRow = 1, inCol = 1, descRow = 1, descCol = 1, descShowW = 0;
  bool descPlaceGiven = false;
  int first = 1;        // entry on the first visible row
  int cur = 0;          // current entry (0 = none)
  // Keeps the first failure only; once set, drawing and the key loop stop and SelectFromList
  // returns it.
  int err = 0;          // failing store status
};

struct Entry {
  std::string code;     // display code, as searched and shown
  std::string full;     // the code as the store returns it
  char mark = ' ';
  std::string desc;
};

int Store(Session& s, int op, std::string& code, std::string& mark, std::string& desc,
          int& index) {
  int st = SetCodeList(op, code, mark, desc, index, s.lc->slot);
  // Asking beyond the end is an ordinary answer, not a failure, so it does not end the list.
  if (st != 0 && st != kCodeListBeyond && s.err == 0) s.err = st;
  return st;
}

bool GetEntry(Session& s, int index, Entry& e) {
  std::string code, mark, desc;
  int i = index;
  int st = Store(s, kCLGetEntry, code, mark, desc, i);
  if (st != 0) return false;
  e.full = code;
  // A code longer than kCodeListCodeLen has its display code in the second stretch of that length;
  // full keeps the whole for writing back.
  e.code = code.size() > static_cast<size_t>(kCodeListCodeLen)
               ? code.substr(kCodeListCodeLen, kCodeListCodeLen)
               : code;
  e.mark = mark.empty() ? ' ' : mark[0];
  e.desc = desc;
  return true;
}

// The store is given the full code, not the shown one. Copies are passed because Store takes its
// arguments by reference.
bool SetMark(Session& s, int index, const Entry& e, char mark) {
  std::string code = e.full, m(1, mark), desc = e.desc;
  int i = index;
  return Store(s, kCLUpdate, code, m, desc, i) == 0;
}

// With first 5 and cur 7 this is row 3; without a current entry it is 1.
int CurRow(const Session& s) { return s.cur > 0 ? s.cur - s.first + 1 : 1; }

// The typed text as searched: right-trimmed, and for prefix search a trailing "*" dropped.
std::string SearchText(const Session& s, const std::string& typed) {
  std::string t = RTrimBlanksAndZeros(typed);
  // A lone "*" is kept as typed.
  if (s.lc->searchMode == 2 && t.size() > 1 && t.back() == '*') t.pop_back();
  return t;
}

// Mode 1 wants the same code and mode 2 the same beginning; any other mode stops at the first code
// not below the text, which in a sorted list is where the code would stand.
bool Matches(const Session& s, const std::string& code, const std::string& text) {
  std::string c = RTrimBlanksAndZeros(code.substr(0, static_cast<size_t>(s.codeW)));
  switch (s.lc->searchMode) {
    case 1: return c == text;
    case 2: return c.compare(0, text.size(), text) == 0;
    default: return c >= text;
  }
}

// Whether the typed code names this entry, so that Enter may choose or mark it: its code is the
// typed code, or begins with it under prefix search. A search that merely stopped on the entry
// (the next code above the text) does not name it: the user has not seen it yet.
bool Names(const Session& s, const std::string& code, const std::string& typed) {
  std::string c = RTrimBlanksAndZeros(code.substr(0, static_cast<size_t>(s.codeW)));
  std::string t = RTrimBlanksAndZeros(typed);
  if (c == t) return true;
  std::string text = SearchText(s, t);
  return s.lc->searchMode == 2 && !text.empty() && c.compare(0, text.size(), text) == 0;
}

// Walks the list from the top. Without a match the result is the last entry, so callers that need
// a real hit must check with Names. After a store failure the current entry stays.
int FindListEntry(Session& s, const std::string& typed) {
  if (s.count <= 0) return 0;
  StatusRightMessage("Searching");
  std::string text = SearchText(s, typed);
  int found = s.count;
  Entry e;
  for (int i = 1; i <= s.count; ++i) {
    if (!GetEntry(s, i, e)) {
      found = s.err != 0 ? s.cur : i;
      break;
    }
    if (Matches(s, e.code, text)) {
      found = i;
      break;
    }
  }
  StatusRightMessage("");
  return found;
}

void DrawScrollMarks(const Session& s) {
  // A list that fits its rows needs no marks. With 20 entries in 5 rows and first = 1, only the
  // bottom row gets 31; in a list of one row 31 wins over 30.
  if (s.scrollCol == 0 || s.count <= s.rows) return;
  for (int r = 0; r < s.rows; ++r) {
    char ch = static_cast<char>(179);
    if (r == 0 && s.first > 1) ch = static_cast<char>(30);
    if (r == s.rows - 1 && s.first + s.rows - 1 < s.count) ch = static_cast<char>(31);
    DisplayField(s.listTop + r, s.scrollCol, 1, s.framed ? 4 : 1, 0, "", std::string(1, ch));
  }
}

void ShowInput(Session& s, const std::string& code) {
  if (!s.hasInput) return;
  DisplayField(s.inRow, s.inCol, s.codeW, 2, 0, "", code);
}

// A non-empty code is searched first and becomes the current entry; "" redraws at the present
// position. The input then shows the current entry's code in place of what was typed.
void DrawSelectList(Session& s, const std::string& code) {
  if (!code.empty() && s.hasInput && s.count > 0) {
    s.cur = FindListEntry(s, code);
    // Puts the hit near the middle: with 10 rows, entry 50 lands on row 6 and first is 45, while
    // entry 3 stays on row 3 with first at 1.
    int row = std::min(s.cur, s.rows / 2 + 1);
    s.first = std::max(1, s.cur - row + 1);
  }
  Entry current;
  bool haveCurrent = false;
  for (int r = 0; r < s.rows && s.err == 0; ++r) {
    int idx = s.first + r;
    std::string text;
    int cls = 1;
    Entry e;
    if (idx <= s.count && GetEntry(s, idx, e)) {
      text = Fit(e.code, s.codeW) + " " + std::string(1, e.mark) + Fit(e.desc, s.descW);
      if (idx == s.cur) {
        // The current entry's colour goes before the marked one's; its mark character still shows.
        cls = 3;
        current = e;
        haveCurrent = true;
      } else if (e.mark == kMarkedChar) {
        cls = 7;
      }
    }
    DisplayField(s.listTop + r, s.left + 2, s.width - 4, cls, 0, "", text);
  }
  DrawScrollMarks(s);
  if (s.hasInput) {
    ShowInput(s, haveCurrent ? current.code : "");
    std::string d = haveCurrent ? current.desc : "";
    // Next to the input the description is led by the mark, for which Layout adds one column.
    if (!s.descPlaceGiven) d = std::string(1, haveCurrent ? current.mark : ' ') + d;
    if (s.descShowW > 0) DisplayField(s.descRow, s.descCol, s.descShowW, 4, 0, "", d);
  }
}

void MoveUp(Session& s) {
  if (s.cur <= 1) return;
  // Scrolls only from the top row; cur is above 1 here, so first stays at least 1.
  if (CurRow(s) <= 1) s.first -= 1;
  s.cur -= 1;
}

void MoveDown(Session& s) {
  if (s.cur >= s.count) return;
  if (CurRow(s) >= s.rows) s.first += 1;
  s.cur += 1;
}

void PageUp(Session& s) {
  if (s.count <= 0) return;
  // Already on the first page: go to its first entry instead.
  if (s.first <= 1) {
    s.cur = 1;
    return;
  }
  int row = CurRow(s);
  // The cursor keeps its row: with 5 rows, first 8 and cur 10 become first 3 and cur 5.
  s.first = std::max(1, s.first - s.rows);
  s.cur = std::min(s.count, s.first + row - 1);
}

void PageDown(Session& s) {
  if (s.count <= 0) return;
  int row = CurRow(s);
  int next = s.first + s.rows;
  // When no full page follows, the last page is shown with the cursor on the last entry. With 12
  // entries in 5 rows, first 1 and cur 2 become 6 and 7, then 8 and 12.
  if (next + s.rows - 1 > s.count) {
    s.first = std::max(1, s.count - s.rows + 1);
    s.cur = s.count;
  } else {
    s.first = next;
    s.cur = std::min(s.count, s.first + row - 1);
  }
}

void GoHome(Session& s) {
  if (s.count <= 0) return;
  s.first = 1;
  s.cur = 1;
}

void GoEnd(Session& s) {
  if (s.count <= 0) return;
  s.cur = s.count;
  s.first = std::max(1, s.count - s.rows + 1);
}

// Marks are kept by the store, so the count is asked for there.
int MarkedCount(Session& s) {
  std::string c, m, d;
  int n = 0;
  Store(s, kCLMarkedCount, c, m, d, n);
  return n;
}

// Enter, accept and the caller's keys: 1 chosen or accepted, -3, or 0 (stay).
int SelectListEnter(Session& s, std::string& code, int key) {
  ListControl& lc = *s.lc;
  // In an empty list a single choice ends without a match; a multiple one beeps on Enter and F5,
  // and the caller's other keys end it.
  if (s.count <= 0) {
    if (!s.multiple) return kListNoMatch;
    if (key == kValEnter || key == kValF5) {
      scr::Beep();
      return 0;
    }
    return 1;
  }
  if (s.multiple && key != kValEnter) {
    // Accepting needs a marked entry unless emptyAccept is set. In key mode 2 the caller's own
    // keys skip this condition.
    if (key == kValF5 || lc.keyMode != 2) {
      if (MarkedCount(s) > 0 || lc.emptyAccept != 0) return 1;
      scr::Beep();
      return 0;
    }
    return 1;
  }
  Entry e;
  if (!GetEntry(s, s.cur, e)) return 0;
  std::string typed = RTrimBlanksAndZeros(code);
  if (s.hasInput && typed != RTrimBlanksAndZeros(e.code.substr(0, static_cast<size_t>(s.codeW)))) {
    // The typed code differs from the current entry's, so search for it and move there. The blank
    // makes DrawSelectList search even when the input was cleared.
    DrawSelectList(s, typed.empty() ? std::string(" ") : typed);
    if (!GetEntry(s, s.cur, e)) return 0;
  }
  if (!s.hasInput || Names(s, e.code, typed)) {
    if (!s.multiple) {
      if (e.mark == kNoSelectChar) {
        scr::Beep();
        return 0;
      }
      // The entry's own code is returned, so a typed beginning comes back complete.
      code = RTrimBlanksAndZeros(e.code);
      return 1;
    }
    if (e.mark != kNoSelectChar) {
      // Enter switches the mark on or off. An entry that cannot be selected is passed over without
      // a change, and the cursor moves on either way.
      if (!SetMark(s, s.cur, e, e.mark == kMarkedChar ? ' ' : kMarkedChar)) return 0;
    }
    MoveDown(s);
    DrawSelectList(s, "");
    return 0;
  }
  // A typed pattern that names nothing ends the list and goes back to the caller. Otherwise the
  // list stays on the entry found, whose code is in the input for the next Enter.
  if (!s.multiple && !typed.empty() && typed.back() == '*') return kListNoMatch;
  return 0;
}

void DefineKeys(const Session& s) {
  ListControl& lc = *s.lc;
  if (lc.helpId != "NOHLP") SetKey(ExtendedKeyCode(kValF1), kValF1, "Help");
  SetKey(ExtendedKeyCode(kValF5), kValF5, "Accept");
  if (s.multiple) {
    SetKey(CharKeyCode('\r'), kValEnter, "Enter=Select");
    SetKey(ExtendedKeyCode(kValF6), kValF6, "All");
    SetKey(ExtendedKeyCode(kValF7), kValF7, "Clear");
  } else {
    SetKey(CharKeyCode('\r'), kValEnter, "");
  }
  // These must be in the key table, or InputField would treat Home and End as its own editing keys
  // and ignore the others.
  for (int k : {kValUp, kValDown, kValPgUp, kValPgDn, kValHome, kValEnd}) {
    SetKey(ExtendedKeyCode(k), k, "");
  }
  SetKey(CharKeyCode('\x1B'), kValEsc, "Esc=Cancel");
  ShowKeys();
  // A blank help id is filled in the caller's record and stays there after the call.
  if (RTrimBlanksAndZeros(lc.helpId).empty()) lc.helpId = s.multiple ? "SEL02" : "SEL01";
}

// Geometry; false when an inline box does not fit.
bool Layout(Session& s, const std::string& title, const std::string& h1,
            const std::string& h2) {
  ListControl& lc = *s.lc;
  int screenRows = ScreenOutput().ScreenRows;
  // The units digit 2 means multiple and the tens digit 1 means without a frame: mode 12 is both,
  // mode 1 a framed single choice.
  s.multiple = lc.mode % 10 == 2;
  s.framed = (lc.mode / 10) % 10 != 1;
  s.hasInput = lc.codeWidth > 0;
  s.codeW = s.hasInput ? lc.codeWidth : 1;
  s.descW = std::max(lc.descWidth, 0);
  s.rowsFromCount = lc.visibleRows <= 0;
  // 40 entries on a 25-row screen give min(40, 10) = 10 rows; an empty list still gets one.
  s.rows = s.rowsFromCount ? std::min(s.count, screenRows - 15) : lc.visibleRows;
  s.rows = std::max(s.rows, 1);
  s.headingOffset = (!h1.empty() || !h2.empty()) ? 3 : 0;
  s.top = lc.topRow;
  s.left = std::max(lc.leftColumn, 1);
  s.listTop = s.top + s.headingOffset + 1;
  // With an input the three extra rows are separator, input and bottom edge: top 1 and 10 rows
  // without headings put them at 12, 13 and 14.
  s.bottom = s.top + s.headingOffset + s.rows + (s.hasInput ? 3 : 1);
  // A code of 4 and a description of 20 give width 30; the entry text takes 26 of it: code, blank,
  // mark, description.
  s.width = std::max(static_cast<int>(title.size()) + 4, s.codeW + s.descW + 6);
  if (!s.framed && !s.multiple && s.descW == 0) s.width -= 2;
  s.right = s.left + s.width - 1;
  if (!s.framed &&
      (s.left + s.width > 84 || s.bottom > screenRows - 1 || s.top < 1)) {
    return false;
  }
  if (lc.scrollColumn == 0) {
    s.scrollCol = s.right - 1 <= 80 ? s.right - 1 : 0;
  } else {
    s.scrollCol = lc.scrollColumn < 0 ? 0 : std::min(lc.scrollColumn, 80);
  }
  bool inputPlace = lc.codeRow != 0 || lc.codeCol != 0;
  s.inRow = inputPlace ? lc.codeRow : s.bottom - 1;
  s.inCol = inputPlace ? lc.codeCol : s.left + 2;
  s.descPlaceGiven = lc.descRow != 0 || lc.descCol != 0;
  s.descRow = s.descPlaceGiven ? lc.descRow : s.inRow;
  s.descCol = s.descPlaceGiven ? lc.descCol : s.inCol + s.codeW + 1;
  s.descShowW = s.descPlaceGiven ? s.descW : s.descW + 1;
  // Stops the description one column short of the right edge.
  if (!s.descPlaceGiven) s.descShowW = std::min(s.descShowW, std::max(0, s.right - s.descCol));
  return true;
}

void DrawSeparator(const Session& s, int row) {
  std::string line = std::string(1, static_cast<char>(199)) +
                     std::string(static_cast<size_t>(s.width - 2), static_cast<char>(196)) +
                     std::string(1, static_cast<char>(182));
  DisplayField(row, s.left, s.width, 4, 0, "", line);
}

void Position(Session& s) {
  ListControl& lc = *s.lc;
  s.cur = std::min(lc.currentIndex, s.count);
  if (s.cur > 0) {
    int row;
    if (lc.cursorRow > 0) {
      row = std::min(lc.cursorRow, s.rows);
    } else {
      row = std::min(s.cur, s.rows / 2 + 1);
      if (s.rowsFromCount) row = std::min(row, s.count);
    }
    // The row may not exceed the entry number, or first would fall below 1.
    row = std::min(row, s.cur);
    s.first = s.cur - row + 1;
  } else {
    s.cur = s.count > 0 ? 1 : 0;
    s.first = 1;
  }
}

}  // namespace

int MarkAllEntries(int all, int slot) {
  std::string c, m, d;
  int count = 0;
  int st = SetCodeList(kCLCount, c, m, d, count, slot);
  for (int i = 1; st == 0 && i <= count; ++i) {
    int idx = i;
    st = SetCodeList(kCLGetEntry, c, m, d, idx, slot);
    if (st != 0) break;
    char mark = m.empty() ? ' ' : m[0];
    // Entries that cannot be selected keep their mark, and those already as wanted cost no update.
    if (mark == kNoSelectChar) continue;
    char want = all != 0 ? kMarkedChar : ' ';
    if (mark == want) continue;
    std::string nm(1, want);
    st = SetCodeList(kCLUpdate, c, nm, d, idx, slot);
  }
  // Running past the end counts as finished.
  return st == kCodeListBeyond ? 0 : st;
}

namespace {

// What one key of the list leaves behind: the result so far, whether the list ends, and whether
// the entries are drawn again.
struct Turn {
  std::string code;  // the typed code, or the current entry's code
  int result = 0;
  bool done = false;
  bool repaint = true;
};

// The entry count; false (s.err set) when the store fails.
bool CountEntries(Session& s) {
  std::string c, m, d;
  int n = 0;
  if (Store(s, kCLCount, c, m, d, n) != 0) return false;
  s.count = n;
  return true;
}

// The framed window with its headings and the separator above the code input; the window slot
// (0 inline).
int OpenFrame(Session& s, const std::string& title, const std::string& heading1,
              const std::string& heading2) {
  int windowSlot = 0;
  // An inline list gets no headings or separators either; slot 0 tells SelectFromList that there
  // is no window to remove.
  if (!s.framed) return windowSlot;
  WindowOp(windowSlot, 4, s.top, s.bottom, s.left, s.right, title);
  if (s.headingOffset > 0) {
    DrawSeparator(s, s.top + 3);
    DisplayField(s.top + 2, s.left + 2, s.codeW + 1, 4, 0, "", heading1);
    DisplayField(s.top + 2, s.left + s.codeW + 4, s.descW + 1, 4, 0, "", heading2);
  }
  if (s.hasInput) DrawSeparator(s, s.listTop + s.rows);
  return windowSlot;
}

// The store pages the entries itself; asking for the top one loads its page.
void LoadFirstPage(Session& s) {
  if (s.count <= 0) return;
  std::string c, m, d;
  // Needs Position to have set first.
  int idx = s.first;
  Store(s, kCLLoadPage, c, m, d, idx);
}

// A multiple list marks the entry the caller's value names before the first key.
void MarkGivenValue(Session& s, const std::string& value) {
  if (!s.multiple || RTrimBlanksAndZeros(value).empty() || s.count <= 0 || s.err != 0) return;
  int idx = FindListEntry(s, UpperAscii(value));
  Entry e;
  // The search answers with some entry even without a match, so Names must confirm it before the
  // mark is set.
  if (GetEntry(s, idx, e) && Names(s, e.code, UpperAscii(value)) && e.mark != kNoSelectChar &&
      e.mark != kMarkedChar) {
    SetMark(s, idx, e, kMarkedChar);
  }
}

// The code the next key starts from: the current entry's, "" when there is none.
std::string CurrentCode(Session& s) {
  Entry cur;
  std::string code;
  if (s.cur > 0 && GetEntry(s, s.cur, cur)) code = RTrimBlanksAndZeros(cur.code);
  return code;
}

// One key with the list hooks around it: BeforeSelectKey may act instead of the input, the
// input reads the key into lc.lastKey, AfterSelectKey sees it. Returns whether a hook ends
// the list after this key.
bool ReadKey(Session& s, std::string& code, std::string& value) {
  ListControl& lc = *s.lc;
  int flag = 0;
  if (auto hook = Wired<ListHooks>().BeforeSelectKey) hook(code, lc, flag);
  int beforeFlag = flag;
  // When the hook sets flag, no key is read and lc.lastKey stays as the hook or the previous key
  // left it; HandleKey acts on that value.
  if (flag == 0) {
    int key = 0;
    if (s.hasInput) {
      ShowInput(s, code);
      code = InputField(s.inRow, s.inCol, s.codeW, 3, 0, std::string(1, lc.codePicture) + "CU",
                        key);
    } else {
      DisplayField(ScreenOutput().ScreenRows, 1, 1, 0, 0, "", " ");
      // Without a code input a hidden one-character field on the last row waits for the key; "O"
      // ignores typing, so Enter or a key from the table ends it.
      code = InputField(ScreenOutput().ScreenRows, 1, 1, 0, 0,
                        std::string(1, lc.codePicture) + "IO", key);
    }
    lc.lastKey = key;
  } else if (flag == 2) {
    value = code;
  }
  if (auto hook = Wired<ListHooks>().AfterSelectKey) hook(code, lc, flag);
  // Any flag left set ends the list, except -1 from the first hook that is still -1 after the
  // second: that skips the input and goes on.
  return flag != 0 && !(beforeFlag == -1 && flag == -1);
}

// A hook that moved the list's position in the control record moves the list there.
void AdoptHookPosition(Session& s) {
  const ListControl& lc = *s.lc;
  // RunKeys stored both values just before the key, so a difference can only come from a hook.
  if (lc.currentIndex == s.cur && lc.cursorRow == CurRow(s)) return;
  s.cur = std::clamp(lc.currentIndex, s.count > 0 ? 1 : 0, s.count);
  int row = std::clamp(lc.cursorRow, 1, std::max(1, std::min(s.rows, s.cur)));
  s.first = std::max(1, s.cur - row + 1);
}

// Enter, F5 and the caller's keys: choose, mark or accept (SelectListEnter).
void OnChoose(Session& s, Turn& t, std::string& value, int key) {
  // Result 0 means stay, and value is then left alone.
  int r = SelectListEnter(s, t.code, key);
  if (r == 1 || r == kListNoMatch) {
    value = t.code;
    t.result = r;
    t.done = true;
  }
}

// Enter and F5 draw what they change themselves.
void OnEnterOrAccept(Session& s, Turn& t, std::string& value, int key) {
  OnChoose(s, t, value, key);
  t.repaint = false;
}

void OnHelp(Session& s, Turn& t) {
  if (s.lc->helpId != "NOHLP") {
    int variant = 0;
    // The default file name contains "FSHL", so a missing text is reported by a message box and
    // the variant that comes back is not needed.
    ShowHelp(s.lc->helpId, variant, "");
  }
  t.repaint = false;
}

void OnEsc(Turn& t) {
  t.result = kListEsc;
  t.done = true;
}

// F6 marks every entry of a multiple list, F7 clears them.
void OnMarkAll(Session& s, int key) {
  if (!s.multiple) return;
  // MarkAllEntries calls the store without the session, so its failure is recorded here. The
  // redraw afterwards shows the new marks.
  int st = MarkAllEntries(key == kValF6 ? 1 : 0, s.lc->slot);
  if (st != 0 && s.err == 0) s.err = st;
}

void HandleKey(Session& s, Turn& t, std::string& value, int key) {
  switch (key) {
    case kValEnter:
    case kValF5: OnEnterOrAccept(s, t, value, key); break;
    case kValF1: OnHelp(s, t); break;
    case kValEsc: OnEsc(t); break;
    case kValUp: MoveUp(s); break;
    case kValDown: MoveDown(s); break;
    case kValPgUp: PageUp(s); break;
    case kValPgDn: PageDown(s); break;
    case kValHome: GoHome(s); break;
    case kValEnd: GoEnd(s); break;
    case kValF6:
    case kValF7: OnMarkAll(s, key); break;
    // Other values come from keys the caller defined, which are active when keyMode is not 0.
    default: OnChoose(s, t, value, key); break;
  }
}

// Keys until one ends the list; the list's result (1 chosen or accepted, kListNoMatch,
// kListEsc, 0 when a hook or a failing store ended it).
int RunKeys(Session& s, std::string& value) {
  ListControl& lc = *s.lc;
  int result = 0;
  bool done = s.err != 0;
  while (!done) {
    lc.currentIndex = s.cur;
    lc.cursorRow = CurRow(s);
    Turn t;
    t.code = CurrentCode(s);
    // CurrentCode may have met a store failure; no key is read then.
    if (s.err != 0) break;
    bool endAfter = ReadKey(s, t.code, value);
    AdoptHookPosition(s);
    HandleKey(s, t, value, lc.lastKey);
    if (t.done) {
      result = t.result;
      done = true;
    }
    if (t.repaint && !done && s.err == 0) DrawSelectList(s, "");
    if (s.err != 0) done = true;
    // Tested after the key was handled, so a choice made in the same turn keeps its result.
    if (endAfter) done = true;
  }
  return result;
}

}  // namespace

int SelectFromList(std::string& value, ListControl& lc, const std::string& title,
                   const std::string& heading1, const std::string& heading2) {
  Trace().ModuleTraceName = std::string(kModule) + "/SelectFromList%";
  Session s;
  s.lc = &lc;
  // Both early returns come before the keys are saved and the window is opened, so there is
  // nothing to undo.
  if (!CountEntries(s)) return s.err;
  if (!Layout(s, title, heading1, heading2)) return kListNoFit;

  std::string savedKeys;
  SaveKeys(savedKeys, lc.keyMode == 0 ? 1 : 0);
  DefineKeys(s);
  int windowSlot = OpenFrame(s, title, heading1, heading2);
  Position(s);
  LoadFirstPage(s);
  MarkGivenValue(s, value);
  // A single choice starts at the entry matching the caller's value; a multiple list keeps the
  // place set by Position.
  if (s.err == 0) DrawSelectList(s, s.multiple ? "" : UpperAscii(value));

  int result = RunKeys(s, value);

  // Leaves the final value in the input place, which matters for an inline list; after Esc that is
  // normally the value passed in.
  if (s.hasInput && s.err == 0) ShowInput(s, value);
  // The caller gets 0 both for a choice and for an end by a hook.
  if (result == 1) result = 0;
  lc.currentIndex = s.cur;
  lc.cursorRow = CurRow(s);
  if (windowSlot != 0) WindowOp(windowSlot, 4, s.top, s.bottom, s.left, s.right, title);
  RestoreKeys(savedKeys);
  // A store failure takes precedence over what the keys gave.
  if (s.err != 0) result = s.err;
  return result;
}
