/*
 * Shows the print queue as a list and turns keystrokes into changed queue records. RunQueueList
 * loads the entries, then loops on SelectFromList and sends each key to a mark, an option, the
 * printer choice or the edit line. Changes to an entry go through Rewrite, which keeps the work
 * file, g_screen.entries and the visible list line in step. The edit form hands its values back
 * through QueueFieldExit, which finds its entry by g_screen.editing, so that index must be set
 * before the form runs.
 */
#include "programs/printque/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lib/print/printers.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/ui/codelist.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/formedit.h"
#include "lib/ui/keytable.h"
#include "lib/ui/picklist.h"
#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"
#include "programs/printque/queue.h"
#include "programs/printque/reportprint.h"

namespace {

constexpr int kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67;
constexpr int kEnter = 13, kEsc = 27;
const char* const kHeading =
    " Filename      Description                              Seq Print Delete Copies";

struct ScreenState {
  int listSlot = 0;
  std::vector<QueueEntry> entries;  // in list order
  int editing = -1;                 // the entry in the edit fields
};
ScreenState g_screen;
void ResetModule() { g_screen = ScreenState{}; }
const StartupReset kStartupReset(ResetModule);

void Show(int row, int col, const std::string& text) {
  DisplayField(row, col, static_cast<int>(text.size()), 1, kShowPlain, "", text);
}

// Drops the old list before building a new one from the work file. The delete call gets the old
// entry count, so it has to run before entries is replaced. Callers holding the slot number must
// copy listSlot again afterwards.
void FillQueueList() {
  auto& s = g_screen;
  std::string code, mark, desc;
  int index = static_cast<int>(s.entries.size());
  if (s.listSlot != 0) SetCodeList(kCLDelete, code, mark, desc, index, s.listSlot);
  s.listSlot = 0;
  s.entries = QueueEntries();
  index = static_cast<int>(s.entries.size());
  SetCodeList(kCLCreateMemory, code, mark, desc, index, s.listSlot);
  for (const auto& e : s.entries) {
    code = e.name;
    mark.clear();
    desc = e.ListLine();
    SetCodeList(kCLAppend, code, mark, desc, index, s.listSlot);
  }
  SetCodeList(kCLFlush, code, mark, desc, index, s.listSlot);
}

// The entry and its list line after a change.
void Rewrite(size_t i, const QueueEntry& e) {
  auto& s = g_screen;
  // The record is looked up by the sequence it had before the change, so this call must come
  // before entries[i] is overwritten.
  UpdateQueueRecord(e, s.entries[i].sequence);
  s.entries[i] = e;
  std::string code = e.name, mark, desc = e.ListLine();
  int index = static_cast<int>(i) + 1;
  SetCodeList(kCLUpdate, code, mark, desc, index, s.listSlot);
}

// With laserOnly, entries of kinds other than L and A keep their marks. Cleared entries get copies
// '0' as well as blank print and delete marks.
void ClearQueueMarks(bool laserOnly) {
  for (size_t i = 0; i < g_screen.entries.size(); ++i) {
    QueueEntry e = g_screen.entries[i];
    if (laserOnly && e.kind != 'L' && e.kind != 'A') continue;
    e.print = ' ';
    e.del = ' ';
    e.copies = '0';
    Rewrite(i, e);
  }
}

// Any character other than on counts as off: at position 0, both 'N' and a blank become 'W'.
void ToggleOption(size_t at, char on, char off) {
  std::string o = PrintOptions();
  o[at] = o[at] == on ? off : on;
  SetSysCtlFld(108, o, "W");
}

// The edit line (row 22) of one entry: its six fields, editing from the sequence on.
void EditEntry(size_t i) {
  const QueueEntry& e = g_screen.entries[i];
  // The field hooks save each value as its field is left, so nothing is copied back from values
  // after FormEdit. Setting editing to -1 afterwards makes QueueFieldExit ignore fields of other
  // forms.
  g_screen.editing = static_cast<int>(i);
  FormOptions o;
  o.topRow = 22;
  o.rows = 1;
  o.leftColumn = 1;
  o.width = 80;
  o.keyMode = 1;
  o.noWrap = 1;
  std::vector<FieldPosition> pos = {{1, 2, 12, 0}, {1, 16, 40, 0}, {1, 57, 3, 0},
                                    {1, 63, 1, 0}, {1, 69, 1, 0},  {1, 76, 1, 0}};
  std::vector<std::string> pictures = {"FP", "P", "N", "VUS", "VUS", "N"};
  std::vector<std::string> lists = {"", "", "", "X,D, ", "X, ", ""};
  std::vector<std::string> values = {e.name, e.description, e.sequence, std::string(1, e.print),
                                     std::string(1, e.del), std::string(1, e.copies)};
  int field = 3;
  FormEdit("PN100", o, {std::string(80, ' ')}, field, pos, pictures, lists, values,
           ",,,,Accept,View,Paper,Printer,TimeStamp");
  g_screen.editing = -1;
}

const char* const kPrompts[] = {
    "Filename: ENTER to select, enter Filename to find, or use TOGGLE SWITCHES.", "",
    "Seq: Enter a number to alter the form collating sequence.",
    "Print: Enter an 'X' to print this file to the Printer, or 'D' to Disk.",
    "Delete: Enter an 'X' to delete this file, leave blank to retain it.",
    "Copies: Enter the number of copies you wish to print (1-9)."};

}  // namespace

// Blanks the row first, so that a short prompt leaves no tail of a longer one; the empty prompt of
// field 2 just clears it.
void QueueFieldEnter(int field) {
  if (field < 1 || field > 6) return;
  Show(3, 2, std::string(78, ' '));
  Show(3, 2, kPrompts[field - 1]);
}

// Stores the value of the field just left in the entry being edited. Fields 1 and 2 are not taken
// over, and an empty mark or copies field is stored as a blank.
void QueueFieldExit(int field, const std::string& value) {
  int i = g_screen.editing;
  if (i < 0 || static_cast<size_t>(i) >= g_screen.entries.size()) return;
  QueueEntry e = g_screen.entries[static_cast<size_t>(i)];
  std::string v = value;
  switch (field) {
    case 3: {
      int n = std::atoi(v.c_str());
      char seq[8];
      // Right-aligned to three characters: "7" becomes "  7", "-4" becomes "  0", and text without
      // a leading number also gives "  0".
      snprintf(seq, sizeof seq, "%3d", std::clamp(n, 0, 999));
      e.sequence = seq;
      break;
    }
    case 4: e.print = v.empty() ? ' ' : v[0]; break;
    case 5: e.del = v.empty() ? ' ' : v[0]; break;
    case 6: e.copies = v.empty() ? ' ' : v[0]; break;
    default: return;
  }
  Rewrite(static_cast<size_t>(i), e);
}

void ResetQueueScreen() { ResetModule(); }

void DrawQueueScreen() {
  ShowScreenTitle("Print Facility");
  DrawFrame(2, 7, 1, 80, 0, "");
  Show(8, 1, kHeading);
  Show(20, 1, std::string(80, '\xcd'));
  Show(21, 1, kHeading);
  Show(23, 1, std::string(80, '\xcd'));
  SetFunctionKeys(kQueueKeyBar);
  // The key bar has blank labels for F2 to F4, so these three keys are set up separately after it.
  for (int k : {kF2, kF3, kF4}) SetKey(ExtendedKeyCode(k), k, "");
  ShowKeys();
}

void ShowQueueHeader(const std::string& date, bool listActive) {
  std::string o = PrintOptions();
  Show(3, 2, std::string(78, ' '));
  Show(3, 2, "Filename: ENTER to select, enter Filename to find, or use TOGGLE SWITCHES.");
  Show(4, 2, "PAPER:           TIME STAMP:                 File date:                   ");
  Show(4, 9, o[0] == 'W' ? "WIDE  " : "NARROW");
  Show(4, 31, o[4] == 'T' ? "On " : "Off");
  Show(4, 57, date);
  int active = 0;
  std::vector<std::string> lines;
  BuildPrinterList(active, lines);
  std::string row5 = "ACTIVE PRINTER:";
  row5.resize(78, ' ');
  Show(5, 2, row5);
  // Printer slots count from 1 and index lines directly: slot 2 reads lines[2]. With no valid slot
  // the row shows only its label.
  if (active >= 1 && active <= kPrinterSlots) {
    Show(5, 18, std::to_string(active));
    Show(5, 21, "-" + lines[static_cast<size_t>(active)]);
  }
  Show(6, 2, listActive ? "TOGGLE SWITCHES:  F2 = Print to Printer,   F3 = Print to Disk,   F4 = Delete"
                        : std::string(78, ' '));
}

// Repaints the header for the current entry of the queue's own list, so the file date follows the
// cursor. An index outside 1 to the entry count, as in an empty queue, shows a blank date.
int QueueBeforeKey(std::string&, ListControl& lc, int&) {
  if (lc.slot != g_screen.listSlot || g_screen.listSlot == 0) return 0;
  size_t i = static_cast<size_t>(lc.currentIndex);
  std::string date = i >= 1 && i <= g_screen.entries.size() ? g_screen.entries[i - 1].date : "";
  ShowQueueHeader(date, true);
  return 0;
}

int QueueAfterKey(std::string&, ListControl&, int&) { return 0; }

bool RunQueueList() {
  FillQueueList();
  ListControl lc;
  lc.slot = g_screen.listSlot;
  lc.mode = 10;  // one entry at a time, in the program's screen
  lc.searchMode = 1;
  lc.keyMode = 1;
  lc.codeWidth = 12;
  lc.codeRow = 22;
  lc.codeCol = 2;
  lc.descWidth = 65;
  lc.descRow = 22;
  lc.descCol = 16;
  lc.visibleRows = 11;
  lc.topRow = 8;
  lc.leftColumn = 1;
  lc.helpId = "PN100";
  lc.currentIndex = 1;
  for (;;) {
    std::string value;
    int result = SelectFromList(value, lc, "", "", "");
    int key = lc.lastKey;
    if (result == kListEsc || key == kEsc) return false;
    if (result != 0 && result != 1) return false;
    // A negative index turns into a huge unsigned value and fails the upper bound, so have covers
    // both ends. The keys below change a copy, because Rewrite still needs the stored old
    // sequence.
    size_t i = static_cast<size_t>(lc.currentIndex);
    bool have = i >= 1 && i <= g_screen.entries.size();
    QueueEntry e = have ? g_screen.entries[i - 1] : QueueEntry{};
    switch (key) {
      // Print to printer and print to disk share one character, so they exclude each other: F2 on
      // an entry marked 'D' makes it 'X', and a second F2 clears it.
      case kF2: if (have) { e.print = e.print == 'X' ? ' ' : 'X'; Rewrite(i - 1, e); } break;
      case kF3: if (have) { e.print = e.print == 'D' ? ' ' : 'D'; Rewrite(i - 1, e); } break;
      case kF4: if (have) { e.del = e.del == 'X' ? ' ' : 'X'; Rewrite(i - 1, e); } break;
      case kF5: return true;
      case kF6:
        if (have && (e.kind == 'L' || e.kind == 'A' || e.kind == 'O')) {
          ShowMessage("Cannot display a Laser Form File.");
        }
        break;
      case kF7: ToggleOption(0, 'W', 'N'); break;
      case kF8: {
        std::string choice;
        ChoosePrinter(choice);
        // The printer list is a code list of the same store: the queue's list is laid out
        // again from the work file afterwards.
        FillQueueList();
        lc.slot = g_screen.listSlot;
        // Runs after the refill, because Rewrite updates lines in the new list slot.
        if (ReadActivePrinterType() != 11) ClearQueueMarks(true);
        break;
      }
      case kF9: ToggleOption(4, 'T', 'N'); break;
      case kEnter:
        if (have) {
          EditEntry(i - 1);
          // A new sequence moves the entry: the list follows the work file's order.
          FillQueueList();
          lc.slot = g_screen.listSlot;
          // Moves on to the next entry after an edit, but stays on the last one: of 5 entries, 3
          // goes to 4 and 5 stays 5.
          if (i < g_screen.entries.size()) ++lc.currentIndex;
          lc.cursorRow = std::min(lc.currentIndex, lc.visibleRows);
          // The edit form showed its own key labels, so the list's keys are set up again.
          SetFunctionKeys(kQueueKeyBar);
          for (int k : {kF2, kF3, kF4}) SetKey(ExtendedKeyCode(k), k, "");
          ShowKeys();
        }
        break;
      default: break;
    }
  }
}
