/*
 * Exercises the selection list from building its entries to the code or marks it gives back. A
 * test fills a list through SetCodeList, describes the box in a ListControl and calls
 * SelectFromList with a key script. Two hooks run around each key, and the tests use them to look
 * at the screen while the box is open or to change the key. The ListControl is read and written by
 * the call, so position and last key carry over to the next call. The last test repeats a
 * selection over the record-manager store.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/system/btrieve.h"
#include "lib/system/wiring.h"
#include "lib/ui/codelist.h"
#include "lib/ui/codelist_btv.h"
#include "lib/ui/keytable.h"
#include "lib/ui/picklist.h"
#include "platform/recmgr/recmgr.h"
#include "tests/support/ui_fixture.h"

namespace {

// The hooks of this test program: each test may put its own behaviour behind them.
std::function<void(std::string&, ListControl&, int&)> g_before;
std::function<void(std::string&, ListControl&, int&)> g_after;
// Counted for every call, whether or not a test has set a function, so it also tells how often the
// list asked for a key.
int g_beforeCalls = 0;

// The count rises before the test's function runs, so that function sees 1 on the first call.
int BeforeSelectKey(std::string& code, ListControl& lc, int& flag) {
  ++g_beforeCalls;
  if (g_before) g_before(code, lc, flag);
  return 0;
}
int AfterSelectKey(std::string& code, ListControl& lc, int& flag) {
  if (g_after) g_after(code, lc, flag);
  return 0;
}

const char kMarked = kCodeListMarked;
const char kNoSelect = kCodeListUnselectable;

// An entry as the tests write it. A blank mark means selectable and not marked.
struct Item {
  std::string code;
  char mark = ' ';
  std::string desc;
};

// Holds the hooks, the headless screen and the slot of the list under test. The helpers copy that
// slot, so Build has to run before Single or Multiple.
class PickListTest : public ::testing::Test {
 protected:
  // Hooks, list state and key table are global, so each test starts by putting them back.
  PickListTest() : wiring_(ListHooks{BeforeSelectKey, AfterSelectKey}) {
    g_before = nullptr;
    g_after = nullptr;
    g_beforeCalls = 0;
    ResetCodeListState();
    ResetKeyTable();
  }
  // The functions capture locals of the test body by reference, and those are gone by now, so they
  // are dropped before the wiring is undone.
  ~PickListTest() override {
    g_before = nullptr;
    g_after = nullptr;
  }

  ScopedWiring<ListHooks> wiring_;

  // A list in the store, finished as a program finishes it.
  void Build(const std::vector<Item>& items, int createOp = kCLCreateMemory) {
    std::string c, m, d;
    int index = 0;
    // Slot 0 asks for a new list. The create call takes the slot by reference and leaves the
    // chosen number in it for the later calls.
    lc_.slot = 0;
    ASSERT_EQ(SetCodeList(createOp, c, m, d, index, lc_.slot), 0);
    for (const auto& it : items) {
      c = it.code;
      m = std::string(1, it.mark);
      d = it.desc;
      ASSERT_EQ(SetCodeList(kCLAppend, c, m, d, index, lc_.slot), 0);
    }
    // Flushing closes the building phase and must follow the last append.
    ASSERT_EQ(SetCodeList(kCLFlush, c, m, d, index, lc_.slot), 0);
  }
  void BuildNumbered(int n, int createOp = kCLCreateMemory) {
    std::vector<Item> items;
    char buf[16];
    for (int i = 1; i <= n; ++i) {
      // Zero padding makes the text order of the codes equal to their number order, which the
      // search depends on.
      snprintf(buf, sizeof buf, "%05d", i);
      items.push_back({buf, ' ', std::string("Entry ") + buf});
    }
    Build(items, createOp);
  }
  // Mode 1 chooses one entry. The widths give a box of 2 + 10 + 6 = 18 columns, a figure the
  // fitting and heading tests use.
  ListControl Single(int searchMode = 0) {
    ListControl lc;
    lc.slot = lc_.slot;
    lc.mode = 1;
    lc.searchMode = searchMode;
    lc.codeWidth = 2;
    lc.descWidth = 10;
    lc.topRow = 4;
    lc.leftColumn = 10;
    return lc;
  }
  ListControl Multiple() {
    ListControl lc = Single();
    lc.mode = 2;
    return lc;
  }
  // Loads the script before the call, because the list reads keys as soon as it opens. The
  // position kept in lc is left as the caller set it.
  int Run(const std::string& keys, ListControl& lc, std::string& value,
          const std::string& title = "Pick") {
    ui_.SetKeys(keys);
    return SelectFromList(value, lc, title, "", "");
  }
  // The index is copied because the store takes it by reference. An entry without a mark comes
  // back as an empty string, not as a blank.
  std::string Mark(int index) {
    std::string c, m, d;
    int i = index;
    SetCodeList(kCLGetEntry, c, m, d, i, lc_.slot);
    return m;
  }

  testenv::HeadlessUi ui_;
  ListControl lc_;
};

const std::vector<Item> kABC = {{"A1", ' ', "first"}, {"B2", ' ', "second"}, {"C3", ' ', "third"}};

TEST_F(PickListTest, SingleSelectionBySearchMode) {
  struct Case {
    int searchMode;
    std::string keys;
    int result;
    std::string value;
  };
  // In mode 2 a single Enter ends the list, and a text that matches nothing is returned as typed
  // with kListNoMatch. In mode 0 the first Enter only moves the cursor: B stops on B2, and BZ
  // stops on the next higher code, C3. Mode 1 accepts B2 but not the shortened B, so that case
  // needs Esc to end.
  const std::vector<Case> cases = {
      {2, "\"B\" Enter", 0, "B2"},
      {2, "\"Z*\" Enter", kListNoMatch, "Z*"},
      {0, "\"B\" Enter Enter", 0, "B2"},
      {0, "\"BZ\" Enter Enter", 0, "C3"},
      {1, "\"B2\" Enter", 0, "B2"},
      {1, "\"B\" Enter Esc", kListEsc, ""},
      {0, "Down Down Enter", 0, "C3"},
      {0, "End Up Enter", 0, "B2"},
      {0, "Esc", kListEsc, ""},
  };
  for (const auto& c : cases) {
    Build(kABC);
    ListControl lc = Single(c.searchMode);
    std::string value;
    EXPECT_EQ(Run(c.keys, lc, value), c.result) << c.keys;
    // After Esc the value is left out of the comparison.
    if (c.result != kListEsc) {
      EXPECT_EQ(value, c.value) << c.keys;
    }
    std::string cc, m, d;
    int i = 0;
    // Gives the slot back, since each pass builds a new list.
    SetCodeList(kCLDelete, cc, m, d, i, lc_.slot);
  }
}

// Enter chooses (or marks) only the entry the typed code names; a search that stops on another
// entry moves the cursor there and the next Enter acts on it.
TEST_F(PickListTest, TypedCodeAndEnterActOnlyOnTheEntryItNames) {
  struct Case {
    int mode;
    int searchMode;
    std::string start;   // value on entry
    std::string keys;
    int result;
    std::string value;   // when chosen (single)
    int current;         // current entry at the end
    std::string marks;   // marks of A1, B2, C3 at the end (multiple)
  };
  const std::string m(1, kMarked);
  // With B the first Enter stops on B2 without acting; in a multiple list the second marks it and
  // steps to C3, hence current entry 3 at F5. A full code such as B2 is acted on at once. A start
  // value marks its entry only when it is a complete code, and the cursor still begins at entry 1.
  const std::vector<Case> cases = {
      {1, 0, "", "\"B\" Enter Esc", kListEsc, "", 2, ""},
      {1, 0, "", "\"B\" Enter Enter", 0, "B2", 2, ""},
      {1, 0, "", "\"BZ\" Enter Esc", kListEsc, "", 3, ""},
      {1, 0, "", "\"B2\" Enter", 0, "B2", 2, ""},
      {1, 1, "", "\"C3\" Enter", 0, "C3", 3, ""},
      {1, 2, "", "\"C\" Enter", 0, "C3", 3, ""},
      {2, 0, "", "\"B\" Enter Esc", kListEsc, "", 2, "   "},
      {2, 0, "", "\"B\" Enter Enter F5", 0, "", 3, " " + m + " "},
      {2, 0, "", "\"B2\" Enter F5", 0, "", 3, " " + m + " "},
      {2, 0, "", "\"BZ\" Enter Esc", kListEsc, "", 3, "   "},
      {2, 2, "", "\"C\" Enter F5", 0, "", 3, "  " + m},
      {2, 0, "B", "Esc", kListEsc, "", 1, "   "},
      {2, 0, "B2", "F5", 0, "", 1, " " + m + " "},
  };
  for (const auto& c : cases) {
    Build(kABC);
    ListControl lc = Single(c.searchMode);
    lc.mode = c.mode;
    std::string value = c.start;
    std::string label = std::to_string(c.mode) + "/" + std::to_string(c.searchMode) + " " + c.keys;
    EXPECT_EQ(Run(c.keys, lc, value), c.result) << label;
    if (c.mode == 1 && c.result == 0) {
      EXPECT_EQ(value, c.value) << label;
    }
    EXPECT_EQ(lc.currentIndex, c.current) << label;
    if (c.mode == 2) {
      std::string marks;
      // An empty mark is turned into a blank so that each entry keeps its place in the string of
      // three.
      for (int i = 1; i <= 3; ++i) marks += Mark(i).empty() ? " " : Mark(i);
      EXPECT_EQ(marks, c.marks) << label;
    }
    // An Enter that chose too early would end the list and leave the rest of the script unread.
    EXPECT_FALSE(kbd::KeyAvailable()) << label;
    std::string cc, mm, d;
    int i = 0;
    SetCodeList(kCLDelete, cc, mm, d, i, lc_.slot);
  }
}

TEST_F(PickListTest, SingleStartsOnTheGivenCodeAndRefusesUnselectable) {
  Build({{"A1", ' ', "a"}, {"B2", kNoSelect, "b"}, {"C3", ' ', "c"}});
  ListControl lc = Single();
  // The start value is found without regard to case, and the code comes back as stored.
  std::string value = "c3";
  EXPECT_EQ(Run("Enter", lc, value), 0);
  EXPECT_EQ(value, "C3");
  EXPECT_EQ(lc.currentIndex, 3);
  value = "B2";
  // The counter runs on across calls, so only the difference is compared.
  int beeps = scr::BeepCount();
  EXPECT_EQ(Run("Enter Esc", lc, value), kListEsc);
  EXPECT_EQ(scr::BeepCount(), beeps + 1);
}

TEST_F(PickListTest, MultipleMarksTogglesAndAccepts) {
  Build(kABC);
  ListControl lc = Multiple();
  std::string value;
  int beeps = scr::BeepCount();
  // Enter marks A1 and moves to B2; Up, Enter clears A1 again; F5 with nothing marked beeps.
  EXPECT_EQ(Run("Enter Up Enter F5 Esc", lc, value), kListEsc);
  EXPECT_EQ(scr::BeepCount(), beeps + 1);
  EXPECT_EQ(Mark(1), "");
  // The position survives in lc from the previous call, and 0 makes the list start at its first
  // entry again.
  lc.currentIndex = 0;
  EXPECT_EQ(Run("Down Enter F5", lc, value), 0);
  EXPECT_EQ(Mark(2), std::string(1, kMarked));
  // The last key is F5, 58 + 5. Marking B2 has already moved the cursor on to C3.
  EXPECT_EQ(lc.lastKey, 63);
  EXPECT_EQ(lc.currentIndex, 3);
  // Without this F5 is refused when nothing is marked, as the first call showed.
  lc.emptyAccept = 1;
  // Entry and screen row are set together so that the cursor opens on B2, the one marked entry.
  lc.currentIndex = 2;
  lc.cursorRow = 2;
  EXPECT_EQ(Run("Enter F5", lc, value), 0);  // clears B2, accepts with nothing marked
  EXPECT_EQ(Mark(2), "");
}

TEST_F(PickListTest, MultipleStartValueMarksItsEntry) {
  Build(kABC);
  ListControl lc = Multiple();
  std::string value = "c3";
  EXPECT_EQ(Run("F5", lc, value), 0);
  EXPECT_EQ(Mark(3), std::string(1, kMarked));
  EXPECT_EQ(Mark(1), "");
}

TEST_F(PickListTest, AllAndClearLeaveUnselectableEntries) {
  Build({{"A1", ' ', "a"}, {"B2", kNoSelect, "b"}, {"C3", ' ', "c"}});
  ListControl lc = Multiple();
  std::string value;
  // F6 marks every selectable entry and F7 clears the marks; both must pass over B2, whose mark
  // character says that it cannot be selected.
  EXPECT_EQ(Run("F6 F5", lc, value), 0);
  EXPECT_EQ(Mark(1), std::string(1, kMarked));
  EXPECT_EQ(Mark(2), std::string(1, kNoSelect));
  EXPECT_EQ(Mark(3), std::string(1, kMarked));
  // After F7 nothing is marked, so F5 could not end the list without this.
  lc.emptyAccept = 1;
  EXPECT_EQ(Run("F7 F5", lc, value), 0);
  EXPECT_EQ(Mark(1), "");
  EXPECT_EQ(Mark(2), std::string(1, kNoSelect));
  EXPECT_EQ(Mark(3), "");
}

TEST_F(PickListTest, CallerKeyEndsAMultipleListUnderKeyMode2) {
  Build(kABC);
  // Seven commas put the label on F8, value 66, a key the list does not define itself.
  SetFunctionKeys(",,,,,,,Print");
  struct Case { int keyMode; std::string keys; int result; int lastKey; };
  // Under key mode 2 the caller's key ends the list with result 0 even though nothing is marked,
  // and lastKey tells the caller which key it was.
  const std::vector<Case> cases = {
      {2, "F8", 0, 66},
      {1, "F8 Esc", kListEsc, 27},  // nothing marked: the key beeps
  };
  for (const auto& c : cases) {
    ListControl lc = Multiple();
    lc.keyMode = c.keyMode;
    std::string value;
    EXPECT_EQ(Run(c.keys, lc, value), c.result) << c.keyMode;
    EXPECT_EQ(lc.lastKey, c.lastKey);
  }
}

TEST_F(PickListTest, ScrollMarkerShowsEntriesBelowUntilTheEnd) {
  BuildNumbered(30);
  ListControl lc = Single();
  lc.codeWidth = 5;
  lc.visibleRows = 5;
  std::string value;
  // Box: rows 4..12 (list rows 5-9), columns 10..30; scroll column 29.
  g_before = [&](std::string&, ListControl& l, int&) {
    int bottomRow = 9;
    std::string mark = testenv::HeadlessUi::Text(bottomRow, 29, 1);
    // The cursor stands on entries 1, 6, 11 and 30 at the four waits, so only the last has nothing
    // below it.
    bool atEnd = l.currentIndex == 30;
    // Text returns raw screen characters, one byte each: 31 is the down arrow and 179 the plain
    // bar.
    EXPECT_EQ(mark, std::string(1, atEnd ? static_cast<char>(179) : static_cast<char>(31)))
        << l.currentIndex;
    std::string topMark = testenv::HeadlessUi::Text(5, 29, 1);
    // The first page holds entries 1 to 5, so a higher index means that there are entries above.
    EXPECT_EQ(topMark, std::string(1, l.currentIndex > 5 ? static_cast<char>(30)
                                                         : static_cast<char>(179)));
  };
  EXPECT_EQ(Run("PgDn PgDn End Enter", lc, value), 0);
  EXPECT_EQ(value, "00030");
  // One call before each of the four keys.
  EXPECT_EQ(g_beforeCalls, 4);
}

TEST_F(PickListTest, Paging) {
  BuildNumbered(100, kCLCreateFile);
  struct Case { std::string keys; std::string value; int cursorRow; };
  // PgDn moves ten entries and keeps the cursor row, so Down and PgDn give entry 12 on row 2. At
  // the ends the position is held: eleven PgDn stop at entry 100 on row 10. A search places the
  // entry it finds on row 6, so finding 57 leaves 52 at the top.
  const std::vector<Case> cases = {
      {"PgDn Enter", "00011", 1},
      {"Down PgDn Enter", "00012", 2},
      {"End Enter", "00100", 10},
      {"End PgUp Enter", "00090", 10},
      {"End Home Enter", "00001", 1},
      {"End Down Enter", "00100", 10},
      {"Up Enter", "00001", 1},
      {"PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn Enter", "00100", 10},
      {"\"00057\" Enter", "00057", 6},
  };
  for (const auto& c : cases) {
    ListControl lc = Single();
    lc.codeWidth = 5;
    lc.visibleRows = 10;
    std::string value;
    EXPECT_EQ(Run(c.keys, lc, value), 0) << c.keys;
    EXPECT_EQ(value, c.value) << c.keys;
    EXPECT_EQ(lc.cursorRow, c.cursorRow) << c.keys;
  }
}

TEST_F(PickListTest, MovingThroughAFileBackedListReadsOnlyItsPages) {
  BuildNumbered(2000, kCLCreateFile);
  ListControl lc = Single();
  lc.codeWidth = 5;
  lc.visibleRows = 10;
  std::string value;
  // The read counter is global and already includes the building of the list, so it is taken here
  // and subtracted later.
  long before = PlainCodeLists().pageReads;
  std::string keys;
  // Down and Up cancel out, so each round advances ten entries and thirty rounds go from 1 to 301.
  // That reaches the 16th page of 20 entries, and the bound of 20 reads leaves a little room while
  // still failing if each key press read a page again.
  for (int i = 0; i < 30; ++i) keys += "PgDn Down Up ";
  EXPECT_EQ(Run(keys + "Enter", lc, value), 0);
  EXPECT_EQ(value, "00301");
  // 300 entries passed over pages of 20 entries (25 rows - 5).
  EXPECT_LE(PlainCodeLists().pageReads - before, 20);
}

TEST_F(PickListTest, BeforeHookSuppliesTheKey) {
  Build(kABC);
  struct Case { int flag; int key; std::string code; int result; std::string value; };
  const std::vector<Case> cases = {
      {2, 13, "X", 0, "X"},          // ends with value X, no key read
      {5, 80, "", 0, ""},            // acts on Down and ends
      {-1, 27, "", kListEsc, ""},    // acts on Esc
  };
  for (const auto& c : cases) {
    ListControl lc = Single();
    g_beforeCalls = 0;
    g_before = [&](std::string& code, ListControl& l, int& flag) {
      // The flag says how the list treats the key that the hook has put into lastKey.
      flag = c.flag;
      l.lastKey = c.key;
      if (!c.code.empty()) code = c.code;
    };
    std::string value;
    // The script's Esc is never read when the hook supplies every key.
    EXPECT_EQ(Run("Esc", lc, value), c.result) << c.flag;
    if (c.flag == 2) {
      EXPECT_EQ(value, c.value);
    }
    if (c.flag == 5) {
      // The list opened on entry 1, so the supplied Down must have been carried out before it
      // ended.
      EXPECT_EQ(lc.currentIndex, 2);
    }
    EXPECT_EQ(g_beforeCalls, 1) << c.flag;
    EXPECT_TRUE(kbd::KeyAvailable());
  }
}

TEST_F(PickListTest, AfterHookChangesTheKeyOrKeepsTheListGoing) {
  Build(kABC);
  ListControl lc = Single();
  // Esc becomes Down; the next Enter chooses B2.
  g_after = [&](std::string&, ListControl& l, int&) {
    // Code 80 is Down. The after-hook runs before the key takes effect, so the Esc never closes
    // the list.
    if (l.lastKey == 27) l.lastKey = 80;
  };
  std::string value;
  EXPECT_EQ(Run("Esc Enter", lc, value), 0);
  EXPECT_EQ(value, "B2");
  // A before-hook flag set back to 0 keeps the list going.
  g_before = [&](std::string&, ListControl& l, int& flag) {
    // Only the first call supplies a key; the second leaves the list to read Enter from the
    // script.
    if (g_beforeCalls == 1) {
      flag = 5;
      l.lastKey = 80;
    }
  };
  // Flag 5 alone would end the list after the Down. Clearing it here keeps the list open, so Enter
  // can take B2.
  g_after = [&](std::string&, ListControl&, int& flag) { flag = 0; };
  // The before-hook tests for the first call, and the earlier Run has already raised the count.
  g_beforeCalls = 0;
  value.clear();
  lc.currentIndex = 1;
  EXPECT_EQ(Run("Enter", lc, value), 0);
  EXPECT_EQ(value, "B2");
}

TEST_F(PickListTest, InlineBoxThatDoesNotFitDrawsNothing) {
  Build(kABC);
  struct Case { int top; int left; int visible; int result; };
  // The bottom row is top + visible rows + 3, so 20 + 3 + 3 = 26 is refused and 18 + 3 + 3 = 24
  // just fits. Sideways the left column plus the 18 of the box may not exceed 84.
  const std::vector<Case> cases = {
      {20, 10, 3, kListNoFit},   // bottom 26 > 24
      {18, 10, 3, 0},            // bottom 24
      {0, 10, 3, kListNoFit},
      {4, 67, 3, kListNoFit},    // 67 + 18 > 84
      {4, 66, 3, 0},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh screen, or the box of a case that fitted could show up in the
    // comparison.
    ui_.ResetAll();
    ListControl lc = Single();
    lc.mode = 11;
    lc.topRow = c.top;
    lc.leftColumn = c.left;
    lc.visibleRows = c.visible;
    std::string before = scr::DumpText(false);
    std::string value;
    EXPECT_EQ(Run("Enter", lc, value), c.result) << c.top << "," << c.left;
    if (c.result == kListNoFit) {
      EXPECT_EQ(scr::DumpText(false), before);
      // A refused box must return before it reads a key, so Enter is still waiting.
      EXPECT_TRUE(kbd::KeyAvailable());
    }
  }
}

TEST_F(PickListTest, HelpKey) {
  Build(kABC);
  struct Case { int mode; std::string helpId; std::string after; bool f1; };
  // A blank or empty help id is replaced by a default, SEL01 for a single list and SEL02 for a
  // multiple one, and written back to lc. NOHLP is kept and leaves F1 inactive.
  const std::vector<Case> cases = {
      {1, "     ", "SEL01", true},
      {2, "", "SEL02", true},
      {1, "NOHLP", "NOHLP", false},
      {1, "PN900", "PN900", true},
  };
  for (const auto& c : cases) {
    ListControl lc = Single();
    lc.mode = c.mode;
    lc.helpId = c.helpId;
    bool f1 = false;
    g_before = [&](std::string&, ListControl&, int&) {
      // The key table is read inside the hook, while the list's own keys are in force.
      f1 = KeyValue(ExtendedKeyCode(59)) == 59;
    };
    std::string value;
    Run("Esc", lc, value);
    EXPECT_EQ(lc.helpId, c.after);
    EXPECT_EQ(f1, c.f1) << c.helpId;
  }
}

TEST_F(PickListTest, EmptyList) {
  Build({});
  struct Case { int mode; std::string keys; int result; };
  // With no entries, Enter ends a single list with kListNoMatch. A multiple list stays open after
  // Enter or F5, so the script has to close it with Esc.
  const std::vector<Case> cases = {
      {1, "Enter", kListNoMatch},
      {2, "Enter Esc", kListEsc},
      {2, "F5 Esc", kListEsc},
  };
  for (const auto& c : cases) {
    ListControl lc = Single();
    lc.mode = c.mode;
    std::string value;
    EXPECT_EQ(Run(c.keys, lc, value), c.result) << c.keys;
  }
}

TEST_F(PickListTest, FramedListShowsTitleRowsAndRestoresTheScreen) {
  Build(kABC);
  ListControl lc = Single();
  std::string rows;
  // The box is gone once the call returns, so its contents are collected while it waits for a key.
  g_before = [&](std::string&, ListControl&, int&) {
    rows = testenv::HeadlessUi::Text(5, 12, 14) + "|" + testenv::HeadlessUi::Text(6, 12, 14);
    EXPECT_NE(testenv::HeadlessUi::Row(4).find("Pick"), std::string::npos);
    // The cursor row is drawn in class 3 and the other rows in class 1.
    EXPECT_EQ(testenv::HeadlessUi::Attr(5, 12), ClassAttribute(3));
    EXPECT_EQ(testenv::HeadlessUi::Attr(6, 12), ClassAttribute(1));
  };
  std::string value;
  EXPECT_EQ(Run("Enter", lc, value), 0);
  EXPECT_EQ(rows, "A1  first     |B2  second    ");
  // The area under the box was blank before and has to be blank again.
  EXPECT_EQ(testenv::HeadlessUi::Text(5, 12, 14), std::string(14, ' '));
}

}  // namespace

namespace {

TEST_F(PickListTest, HeadingsAndSeparators) {
  Build(kABC);
  ListControl lc = Single();
  std::vector<std::string> rows;
  g_before = [&](std::string&, ListControl&, int&) {
    // Starts at the top row 4, so the index into rows is the distance from the top of the box.
    for (int r = 4; r <= 13; ++r) rows.push_back(testenv::HeadlessUi::Text(r, 10, 18));
  };
  std::string value;
  ui_.SetKeys("Enter");
  EXPECT_EQ(SelectFromList(value, lc, "Pick", "Cd", "Name"), 0);
  // Ten rows also prove that the hook ran once; a second key wait would have added ten more.
  ASSERT_EQ(rows.size(), 10u);
  // Heading on top + 2, separators on top + 3 and below the three rows, input below that.
  EXPECT_EQ(rows[2].substr(2, 8), "Cd  Name");
  // Eighteen raw characters, the full width of the box: a left junction, sixteen line pieces and a
  // right junction.
  const std::string sep = std::string(1, '\xC7') + std::string(16, '\xC4') + "\xB6";
  EXPECT_EQ(rows[3], sep);
  EXPECT_EQ(rows[4].substr(2, 10), "A1  first ");
  EXPECT_EQ(rows[7], sep);
  // The input line shows the code of the current entry before anything is typed.
  EXPECT_EQ(rows[8].substr(2, 2), "A1");
  EXPECT_EQ(value, "A1");
}

TEST_F(PickListTest, WithoutCodeInputOnlyKeysWork) {
  Build(kABC);
  ListControl lc = Single();
  // Width 0 removes the code input, leaving only the cursor keys to reach B2.
  lc.codeWidth = 0;
  std::string value;
  EXPECT_EQ(Run("Down Enter", lc, value), 0);
  EXPECT_EQ(value, "B2");
}

// The store is chosen at run time: the same list works over the record-manager work file.
TEST_F(PickListTest, RecordManagerStoreAnswersTheSameList) {
  recmgr::ResetRecMgrState();
  ResetBtrieveState();
  // Has to be in place before Build, because the create call decides which store holds the list.
  // It ends with the test, so later tests get the earlier store back.
  ScopedWiring<CodeListHooks> store(CodeListHooks{.store = kCodeListRecordManager});
  Build(kABC, kCLCreateFile);
  EXPECT_EQ(CodeLists().slots[lc_.slot].state, 2);       // a record-manager work file
  EXPECT_EQ(PlainCodeLists().slots[lc_.slot].state, 0);  // the plain store is untouched
  ListControl lc = Single();
  std::string value;
  EXPECT_EQ(Run("Down Down Enter", lc, value), 0);
  EXPECT_EQ(value, "C3");
  std::string c, m, d;
  int i = 0;
  // The list is deleted while this store is still wired, so the call reaches the one that owns the
  // work file.
  EXPECT_EQ(SetCodeList(kCLDelete, c, m, d, i, lc_.slot), 0);
  EXPECT_EQ(CodeLists().slots[lc_.slot].state, 0);
  ResetBtrieveState();
}

}  // namespace
