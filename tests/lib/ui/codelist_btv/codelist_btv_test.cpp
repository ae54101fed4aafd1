/*
 * Exercises the code list on the record-manager store, where work files are Btrieve files ordered
 * by entry number or by code. The fixture's members carry the arguments into SetCodeList and its
 * results back, and lists are usually built, flushed and then read, searched, changed or reopened.
 * The slots share one page in memory, so work on one list can push out the unwritten entries of
 * another. Failures go to a shared report record through hooks, which have to be wired together
 * with the store. The last tests do without the fixture and reset the list state themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/system/btrieve.h"
#include "lib/system/trace.h"
#include "lib/system/wiring.h"
#include "lib/ui/codelist_btv.h"
#include "lib/ui/screen_output.h"
#include "platform/keyboard/keyboard.h"
#include "platform/recmgr/recmgr.h"
#include "platform/screen/screen.h"
#include "tests/support/codelist_fixture.h"
#include "tests/support/ui_fixture.h"
#include "tests/support/workstation.h"

namespace {

using testenv::CodeListCalls;
using testenv::Pad12;

// The hook functions write to this same record, which Reset replaces with an empty one before and
// after each test.
testenv::CodeListReports& g_reports = testenv::RecordedCodeListReports();

// Every test of this program runs on the record-manager store, with the reports given.
void WireStore(CodeListHooks hooks) {
  // The store is one of the hook settings, so it is filled in at every wiring; hooks built by a
  // test do not name it.
  hooks.store = kCodeListRecordManager;
  Wire(hooks);
}
// The constructor of this namespace-scope object selects the store before the first test runs, so
// it also holds for tests that start without the fixture.
struct RecordManagerStore {
  RecordManagerStore() { WireStore(CodeListHooks{}); }
} const kRecordManagerStore;

const std::string kMarked(1, kCodeListMarked);

// A workstation whose temporary directory is C:\QV\TMP\ (TMP), with a fresh store.
class CodeListTest : public ::testing::Test, protected CodeListCalls {
 protected:
  // The temporary directory has to exist before a list is created, as the work files are made in
  // it. Members are set up in the order workstation, TMP, TEMP and go in reverse, after the Reset
  // in the destructor body.
  CodeListTest() : tmp_("TMP", "C:\\QV\\TMP"), temp_("TEMP", "\x01") {
    std::filesystem::create_directories(tmpHost());
    Reset();
  }
  ~CodeListTest() override { Reset(); }
  // Clears the layers under the list as well as the list itself, so no open file or position
  // carries over. Screen output is included because the page size depends on ScreenRows, which one
  // test changes.
  static void Reset() {
    recmgr::ResetRecMgrState();
    ResetBtrieveState();
    ResetCodeListState();
    ResetScreenOutput();
    g_reports = testenv::CodeListReports{};
    WireStore(CodeListHooks{.showMessage = testenv::RecordCodeListMessage,
                            .programException = testenv::RecordCodeListException});
  }
  std::string tmpHost() const { return ws_.c() + "/QV/TMP"; }
  // The name follows the slot and workstation number: slot 1 at workstation 01 gives WKSEL101.BTV.
  std::string workFile(int slot) const {
    return tmpHost() + "/WKSEL" + std::to_string(slot) + "01.BTV";
  }

  testenv::Workstation ws_;
  testenv::ScopedEnv tmp_;
  testenv::ScopedEnv temp_;
};

TEST_F(CodeListTest, CodeOrderedListAfterFlush) {
  Build(kCLCreateCodeOrder, {"B", "A", "C"});
  // Build ends with a flush unless told otherwise, and the flush leaves the number of entries in
  // index_.
  EXPECT_EQ(index_, 3);
  EXPECT_TRUE(std::filesystem::exists(workFile(1)));
  struct Case {
    int index;
    const char* code;
  };
  // Appended as B, A, C, the entries are numbered by code once they are in the file.
  for (const Case& c : {Case{1, "A"}, Case{2, "B"}, Case{3, "C"}}) {
    EXPECT_EQ(OpAt(kCLGetEntry, c.index), 0);
    EXPECT_EQ(code_, Pad12(c.code));
    EXPECT_EQ(desc_, std::string("Desc ") + c.code);
    EXPECT_EQ(mark_, "");
  }
  struct Search {
    const char* code;
    int index;
  };
  // Besides two hits these cover a code after the last one (Q), one between two entries (AB) and
  // one before the first (0).
  for (const Search& s : {Search{"C", 3}, Search{"A", 1}, Search{"Q", 0}, Search{"AB", 0},
                          Search{"0", 0}}) {
    SCOPED_TRACE(s.code);
    // The 99 makes a miss visible: the search itself has to write the 0. A miss is still status 0.
    EXPECT_EQ(OpAt(kCLSearchCode, 99, s.code), 0);
    EXPECT_EQ(index_, s.index);
    if (s.index) {
      EXPECT_EQ(desc_, std::string("Desc ") + s.code);
    }
  }
  EXPECT_TRUE(g_reports.exceptions.empty());
}

TEST_F(CodeListTest, SearchBeyondThePageUsesTheKey) {
  std::vector<std::string> codes;
  // Added from K149 down to K100, so the order read back cannot be the order of adding.
  for (int i = 49; i >= 0; --i) codes.push_back("K" + std::to_string(100 + i));
  Build(kCLCreateCodeOrder, codes);
  ASSERT_EQ(OpAt(kCLLoadPage, 1), 0);  // page 1..20 in code order: K100..K119
  // K137 is entry 137 - 100 + 1 = 38, outside the loaded entries 1 to 20, so it has to be found
  // through the file. The index returned is its place in the whole list, not on a page.
  EXPECT_EQ(OpAt(kCLSearchCode, 0, "K137"), 0);
  EXPECT_EQ(index_, 38);
  EXPECT_EQ(code_, Pad12("K137"));
  EXPECT_EQ(desc_, "Desc K137");
  // A code near the start is found after the search has gone further on: K105 is entry 6.
  EXPECT_EQ(OpAt(kCLSearchCode, 0, "K105"), 0);
  EXPECT_EQ(index_, 6);
  EXPECT_EQ(OpAt(kCLSearchCode, 0, "K999"), 0);
  EXPECT_EQ(index_, 0);
  EXPECT_EQ(OpAt(kCLGetEntry, 50), 0);
  EXPECT_EQ(code_, Pad12("K149"));
}

TEST_F(CodeListTest, SearchOnEntryNumberListsDoesNothing) {
  for (int op : {kCLCreateMemory, kCLCreateFile}) {
    SCOPED_TRACE(op);
    Build(op, {"B", "A"});
    // The index keeps its 7, so the call returns 0 without searching. A caller cannot take status
    // 0 alone as a hit.
    EXPECT_EQ(OpAt(kCLSearchCode, 7, "A"), 0);
    EXPECT_EQ(index_, 7);
    EXPECT_EQ(OpAt(kCLDelete, 0), 0);
  }
  Build(kCLCreateFile, {"B", "A"});
  // Deleting by code is ignored in the same way on a list ordered by entry number: status 0 and
  // both entries still there.
  EXPECT_EQ(OpAt(kCLDeleteCode, 0, "A"), 0);
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(g_reports.exceptions.empty());
}

TEST_F(CodeListTest, DeleteByCode) {
  ASSERT_EQ(OpAt(kCLCreateCodeOrder, 0), 0);
  ASSERT_EQ(Op(kCLAppend, "B", "", "b"), 0);
  ASSERT_EQ(Op(kCLAppend, "A", kMarked, "a"), 0);
  ASSERT_EQ(Op(kCLAppend, "C", "", "c"), 0);
  ASSERT_EQ(OpAt(kCLFlush, 0), 0);
  struct Case {
    const char* code;
    int count, marked;
  };
  // The deletions add up. Q is not in the list and changes nothing; A takes its mark along, so the
  // marked count drops to 0; a second A finds nothing; C leaves one entry.
  for (const Case& c : {Case{"Q", 3, 1}, Case{"A", 2, 0}, Case{"A", 2, 0}, Case{"C", 1, 0}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(OpAt(kCLDeleteCode, 0, c.code), 0);
    EXPECT_EQ(Count(), c.count);
    EXPECT_EQ(Marked(), c.marked);
  }
  // The entries left are numbered anew: B is now entry 1.
  EXPECT_EQ(OpAt(kCLGetEntry, 1), 0);
  EXPECT_EQ(code_, Pad12("B"));
  // Only an open work file can lose an entry by code.
  ASSERT_EQ(OpAt(kCLClose, 0), 0);
  EXPECT_EQ(OpAt(kCLDeleteCode, 0, "B"), kCodeListBadCall);
  EXPECT_EQ(g_reports.exceptions.size(), 1u);
}

TEST_F(CodeListTest, MemoryListOverflowsIntoAWorkFile) {
  ASSERT_EQ(OpAt(kCLCreateMemory, 0), 0);
  const int page = CodeLists().slots[slot_].pageSize;
  ASSERT_EQ(page, 20);  // 25 rows - 5
  for (int i = 1; i <= page; ++i) ASSERT_EQ(Op(kCLAppend, "C" + std::to_string(i)), 0);
  // State 1 is a list held in memory only; with the entry after a full page it becomes 2, a list
  // with an open work file.
  EXPECT_EQ(CodeLists().slots[slot_].state, 1);
  EXPECT_FALSE(std::filesystem::exists(workFile(slot_)));
  ASSERT_EQ(Op(kCLAppend, "C21"), 0);
  EXPECT_EQ(CodeLists().slots[slot_].state, 2);
  // A memory list that overflows gets a file ordered by entry number, so entries keep the order
  // they were added in.
  EXPECT_EQ(CodeLists().slots[slot_].seqSearch, 1);
  EXPECT_TRUE(std::filesystem::exists(workFile(slot_)));
  EXPECT_EQ(CodeLists().pageFirst, page + 1);
  // The count includes entry 21, which is still on the page and not yet in the file.
  EXPECT_EQ(Count(), 21);
  // Entry 1 comes from the file, entry 21 from the page (written by the flush).
  ASSERT_EQ(OpAt(kCLFlush, 0), 0);
  EXPECT_EQ(OpAt(kCLGetEntry, 1), 0);
  EXPECT_EQ(code_, Pad12("C1"));
  // Loading a page from the file fills in the entry numbers.
  EXPECT_EQ(CodeLists().page[0].entryNo, 1);
  EXPECT_EQ(OpAt(kCLGetEntry, 21), 0);
  EXPECT_EQ(code_, Pad12("C21"));
  EXPECT_EQ(OpAt(kCLGetEntry, 20), 0);
  EXPECT_EQ(code_, Pad12("C20"));
}

TEST_F(CodeListTest, EntriesReadBackAcrossPages) {
  for (int op : {kCLCreateMemory, kCLCreateFile, kCLCreateCodeOrder}) {
    SCOPED_TRACE(op);
    std::vector<std::string> codes;
    // The codes rise with the entry number, E101 to E155, so the code-ordered list must give the
    // same entries as the other two.
    for (int i = 1; i <= 55; ++i) codes.push_back("E" + std::to_string(100 + i));
    Build(op, codes);
    EXPECT_EQ(index_, 55);
    // With pages of 20 these indexes fall on both sides of the page edges (20 and 21, 40 and 41)
    // and move in both directions.
    for (int i : {55, 1, 21, 20, 40, 41, 2, 54}) {
      EXPECT_EQ(OpAt(kCLGetEntry, i), 0);
      EXPECT_EQ(code_, Pad12("E" + std::to_string(100 + i))) << i;
      EXPECT_EQ(desc_, "Desc E" + std::to_string(100 + i));
    }
    ASSERT_EQ(OpAt(kCLDelete, 0), 0);
  }
}

TEST_F(CodeListTest, GetEntryBeyondTheList) {
  Build(kCLCreateMemory, {"A", "B"});
  for (int index : {3, 0, -1}) {
    SCOPED_TRACE(index);
    // The strings start as "x", so finding them empty proves that the call cleared them.
    code_ = mark_ = desc_ = "x";
    index_ = index;
    EXPECT_EQ(SetCodeList(kCLGetEntry, code_, mark_, desc_, index_, slot_), kCodeListBeyond);
    EXPECT_EQ(code_ + mark_ + desc_, "");
  }
  EXPECT_TRUE(g_reports.exceptions.empty());
}

TEST_F(CodeListTest, UpdateKeepsTheMarkedCount) {
  for (int op : {kCLCreateMemory, kCLCreateFile}) {
    SCOPED_TRACE(op);
    ASSERT_EQ(OpAt(op, 0), 0);
    ASSERT_EQ(Op(kCLAppend, "A", kMarked, "a"), 0);
    ASSERT_EQ(Op(kCLAppend, "B", "", "b"), 0);
    EXPECT_EQ(Marked(), 1);
    struct Step {
      int index;
      std::string mark;
      int marked;
    };
    // The steps follow one another on one list. A blank and an empty mark both count as unmarked,
    // setting a mark twice counts once, and updating entry 9 of 2 returns 0 and changes no count.
    for (const Step& s : {Step{1, " ", 0}, Step{2, "", 0}, Step{2, kMarked, 1}, Step{2, kMarked, 1},
                          Step{9, "", 1}}) {
      EXPECT_EQ(OpAt(kCLUpdate, s.index, "N" + std::to_string(s.index), s.mark, "new"), 0);
      EXPECT_EQ(Marked(), s.marked);
    }
    EXPECT_EQ(OpAt(kCLGetEntry, 2), 0);
    EXPECT_EQ(code_, Pad12("N2"));
    EXPECT_EQ(mark_, kMarked);
    ASSERT_EQ(OpAt(kCLDelete, 0), 0);
  }
}

TEST_F(CodeListTest, UpdateReachesTheFile) {
  for (int op : {kCLCreateFile, kCLCreateCodeOrder}) {
    SCOPED_TRACE(op);
    Build(op, {"A", "B", "C"});
    int slot = slot_;
    // B2 still sorts between A and C, so the changed entry remains number 2 in the code-ordered
    // list as well.
    ASSERT_EQ(OpAt(kCLUpdate, 2, "B2", kMarked, "changed"), 0);
    ASSERT_EQ(OpAt(kCLClose, 0), 0);
    EXPECT_EQ(CodeLists().slots[slot].state, 3);
    slot_ = slot;
    ASSERT_EQ(OpAt(kCLReopen, 0), 0);
    EXPECT_EQ(Count(), 3);
    // A reopened list has the ordering it was created with: 1 for entry numbers, 0 for codes.
    EXPECT_EQ(CodeLists().slots[slot].seqSearch, op == kCLCreateFile ? 1 : 0);
    EXPECT_EQ(OpAt(kCLGetEntry, 2), 0);
    EXPECT_EQ(code_, Pad12("B2"));
    EXPECT_EQ(desc_, "changed");
    EXPECT_EQ(mark_, kMarked);
    ASSERT_EQ(OpAt(kCLDelete, 0), 0);
  }
}

TEST_F(CodeListTest, ReopenOfAnEmptyWorkFileFails) {
  ASSERT_EQ(OpAt(kCLCreateFile, 0), 0);
  int slot = slot_;
  ASSERT_EQ(OpAt(kCLClose, 0), 0);
  slot_ = slot;
  // The file exists but has no record to read, so reopening ends with end of file. The slot is
  // given up (state 0) and the failure is reported once.
  EXPECT_EQ(OpAt(kCLReopen, 0), kBtvEndOfFile);
  EXPECT_EQ(CodeLists().slots[slot].state, 0);
  ASSERT_EQ(g_reports.statuses.size(), 1u);
  EXPECT_EQ(g_reports.statuses[0], kBtvEndOfFile);
  // Finding the text at position 0 makes this a test of the beginning only; the key that follows
  // is not compared.
  EXPECT_EQ(g_reports.exceptions[0].rfind("Error processing list: Table= 1 Op= 4 ele= 0 key=", 0),
            0u);
  EXPECT_NE(g_reports.exceptions[0].find(" Path=C:\\QV\\TMP\\|LWUISCLB/SetCodeList%"),
            std::string::npos);
}

TEST_F(CodeListTest, CloseThenDeleteRemovesTheWorkFile) {
  Build(kCLCreateFile, {"A"});
  int slot = slot_;
  ASSERT_EQ(OpAt(kCLClose, 0), 0);
  EXPECT_TRUE(std::filesystem::exists(workFile(slot)));
  slot_ = slot;
  // A closed list still owns its work file here: the delete removes the file, frees the slot and
  // sets slot_ to 0.
  ASSERT_EQ(OpAt(kCLDelete, 0), 0);
  EXPECT_EQ(slot_, 0);
  EXPECT_FALSE(std::filesystem::exists(workFile(slot)));
  EXPECT_EQ(CodeLists().slots[slot].state, 0);
  // Deleting an open list removes its file as well.
  Build(kCLCreateCodeOrder, {"A"});
  EXPECT_TRUE(std::filesystem::exists(workFile(slot_)));
  ASSERT_EQ(OpAt(kCLDelete, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(workFile(1)));
}

TEST_F(CodeListTest, TwoPartCodes) {
  ASSERT_EQ(OpAt(kCLCreateMemory, 0), 0);
  ASSERT_EQ(OpAt(kCLTwoPart, 0), 0);
  // The flag is held as -1, not 1, when it is on.
  EXPECT_EQ(CodeLists().slots[slot_].twoPart, -1);
  // Each half is padded to 12 characters so that the split falls between them. The entry comes
  // back as the same 24 characters.
  std::string code = Pad12("INNER") + Pad12("SHOWN");
  ASSERT_EQ(Op(kCLAppend, code, "", "two"), 0);
  EXPECT_EQ(CodeLists().page[0].code, Pad12("INNER"));
  EXPECT_EQ(CodeLists().page[0].display, Pad12("SHOWN"));
  EXPECT_EQ(OpAt(kCLGetEntry, 1), 0);
  EXPECT_EQ(code_, code);
}

TEST_F(CodeListTest, SlotsAndBadCalls) {
  // Slots go 1, 2, ...; a list kept in memory only gives its slot to the next create.
  ASSERT_EQ(OpAt(kCLCreateFile, 0), 0);
  EXPECT_EQ(slot_, 1);
  // Two memory lists in a row both get slot 2, so the second create gives up the first list. A
  // list has to have a work file before its slot is kept from the next create.
  ASSERT_EQ(OpAt(kCLCreateMemory, 0), 0);
  EXPECT_EQ(slot_, 2);
  ASSERT_EQ(OpAt(kCLCreateMemory, 0), 0);
  EXPECT_EQ(slot_, 2);
  ASSERT_EQ(OpAt(kCLCreateFile, 0), 0);  // slot 2 was still in memory only
  EXPECT_EQ(slot_, 2);
  for (int i = 3; i <= 9; ++i) {
    ASSERT_EQ(OpAt(kCLCreateFile, 0), 0);
    EXPECT_EQ(slot_, i);
  }
  EXPECT_EQ(OpAt(kCLCreateFile, 0), kCodeListBadCall);  // every slot has a work file
  struct Case {
    int op, slot, status;
  };
  const Case cases[] = {{0, 1, -4},  {12, 1, -4}, {19, 1, -4}, {kCLCount, 0, -4},
                        {kCLCount, 10, -4}, {kCLDelete, 0, 0}, {kCLCount, 3, 0}};
  // The refused create above has already left a report, so counting starts again here.
  g_reports = testenv::CodeListReports{};
  int reports = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    slot_ = c.slot;
    EXPECT_EQ(OpAt(c.op, 0), c.status);
    // Each refused call must leave exactly one report. Deleting slot 0 and counting the empty list
    // in slot 3 succeed and leave none.
    if (c.status != 0) ++reports;
  }
  EXPECT_EQ(static_cast<int>(g_reports.exceptions.size()), reports);
}

TEST_F(CodeListTest, PageSizeFollowsTheRequest) {
  struct Case {
    int rows, requested, size;
  };
  // The size is the request held between the screen rows less 5 and 522. A request of 10 on 50
  // rows gives 45, and 5000 gives 522.
  for (const Case& c : {Case{25, 0, 20}, Case{25, 100, 100}, Case{50, 10, 45},
                        Case{25, 5000, 522}}) {
    ScreenOutput().ScreenRows = c.rows;
    ASSERT_EQ(OpAt(kCLCreateMemory, c.requested), 0);
    EXPECT_EQ(CodeLists().slots[slot_].pageSize, c.size);
    // The separate page size call has to follow the same limits as the create: 1 gives 20 again,
    // and 101 is taken as it is.
    EXPECT_EQ(OpAt(kCLPageSize, c.requested + 1), 0);
    EXPECT_EQ(CodeLists().slots[slot_].pageSize,
              std::min(std::max(c.requested + 1, c.rows - 5), 522));
  }
}

TEST_F(CodeListTest, ShrinkingAPageKeepsItsEntries) {
  for (int op : {kCLCreateMemory, kCLCreateFile, kCLCreateCodeOrder}) {
    SCOPED_TRACE(op);
    ASSERT_EQ(OpAt(op, 100), 0);
    AppendNumbered(60);
    // Sixty entries do not fit a page of 20, so they are written out; even the memory list is in
    // state 2 afterwards.
    ASSERT_EQ(OpAt(kCLPageSize, 20), 0);
    EXPECT_EQ(CodeLists().slots[slot_].state, 2);
    // The numbering of the helper starts at 1 again, so entry 61 has the code C1 a second time.
    // The code-ordered list takes the duplicate as well and counts 61.
    AppendNumbered(1);  // entry 61
    ASSERT_EQ(OpAt(kCLFlush, 0), 0);
    EXPECT_EQ(Count(), 61);
    if (op != kCLCreateCodeOrder) {
      EXPECT_EQ(Code(60), Pad12("C60"));
      EXPECT_EQ(Code(1), Pad12("C1"));
      EXPECT_EQ(Code(61), Pad12("C1"));
    }
    std::string code = "C60";
    // In code order C60 is not entry 60, so it is looked up by its code.
    if (op == kCLCreateCodeOrder) {
      EXPECT_EQ(OpAt(kCLSearchCode, 0, code), 0);
      EXPECT_NE(index_, 0);
      EXPECT_EQ(desc_, "Desc 60");
    }
    ASSERT_EQ(OpAt(kCLDelete, 0), 0);
  }
  EXPECT_TRUE(g_reports.exceptions.empty());
}

TEST_F(CodeListTest, AppendToAnotherListDropsThePage) {
  // Built without the flush, so both entries exist only on the shared page that the next list
  // takes over.
  Build(kCLCreateFile, {"A", "B"}, false);
  int first = slot_;
  Build(kCLCreateMemory, {"X"});
  // The first list's page went unwritten; its count still says two.
  slot_ = first;
  EXPECT_EQ(Count(), 2);
  // The entry reads as twelve blanks with status 0, so the status does not tell a lost entry from
  // a real one.
  EXPECT_EQ(OpAt(kCLGetEntry, 1), 0);
  EXPECT_EQ(code_, Pad12(""));
}

TEST_F(CodeListTest, FailingPageLoadShowsItsMessage) {
  Build(kCLCreateFile, {"A", "B"});
  // The work file goes away under the list: the next load fails.
  int fileSlot = CodeLists().slots[slot_].fileNo;
  int len = 0;
  std::string key;
  // Closes the file through the Btrieve layer, so the list still takes it for open and meets the
  // failure only when it loads a page.
  ASSERT_EQ(BtrieveFar(kOpClose, fileSlot, nullptr, len, key, 0), 0);
  int st = OpAt(kCLLoadPage, 1);
  EXPECT_NE(st, 0);
  // One failure is reported twice: the page load gives its message, then SetCodeList raises the
  // exception with the same status.
  ASSERT_EQ(g_reports.messages.size(), 1u);
  EXPECT_EQ(g_reports.messages[0], "LWUISELC(LoadCodeList): Error " + NumText(st) +
                                       " loading codeList. Table= 1 Element= 1");
  ASSERT_EQ(g_reports.statuses.size(), 1u);
  EXPECT_EQ(g_reports.statuses[0], st);
  EXPECT_EQ(g_reports.exceptions[0].rfind("Error processing list: Table= 1 Op= 7 ele= 1 key=", 0),
            0u);
}

TEST(CodeListPath, TooLongForItsFieldIsRefused) {
  testenv::Workstation ws;
  // No TMP or TEMP: the work directory, C:\QVQVQVQVQV\WORKFOLDE\, leaves no room.
  testenv::ScopedEnv tmp("TMP", "\x01"), temp("TEMP", "\x01");
  // The directory takes 24 characters, and WKSEL1, 01 and .BTV add 12, which makes a path of 36.
  ws.WriteControl(testenv::ControlRecord(
      {{21, "01"}, {59, "QVQVQVQVQV"}, {60, "\\WORKFOLDE"}, {61, "C"}, {52, "C"}}));
  ResetCodeListState();
  WireStore(CodeListHooks{.programException = testenv::RecordCodeListException});
  std::string code, mark, desc;
  int index = 0, slot = 0;
  EXPECT_EQ(SetCodeList(kCLCreateFile, code, mark, desc, index, slot), kCodeListBadPath);
  // The create is refused before the slot is taken.
  EXPECT_EQ(CodeLists().slots[1].state, 0);
  // Drops the recording hook, which would otherwise stay wired after this test.
  WireStore(CodeListHooks{});
  ResetCodeListState();
}

// Without hooks the failures reach the user: the page load's message box (answered with
// Enter), then the program-exception screen (Enter again), which stays on the screen.
TEST(CodeListReports, MessageBoxThenExceptionScreen) {
  // One Enter for each of the two stops. If either did not wait, a key would be left over and the
  // check below would fail.
  testenv::HeadlessUi ui("Enter Enter");
  ui.WriteControlFile({{21, "01"}});
  recmgr::ResetRecMgrState();
  ResetBtrieveState();
  ResetCodeListState();
  WireStore(CodeListHooks{});
  std::string code, mark, desc;
  int index = 0, slot = 0;
  ASSERT_EQ(SetCodeList(kCLCreateFile, code, mark, desc, index, slot), 0);
  code = "A";
  ASSERT_EQ(SetCodeList(kCLAppend, code, mark, desc, index, slot), 0);
  ASSERT_EQ(SetCodeList(kCLFlush, code, mark, desc, index, slot), 0);
  // The file slot is read from the list's own table, so that exactly its work file is closed and
  // the page load has to fail.
  int fileSlot = CodeLists().slots[slot].fileNo;
  int len = 0;
  std::string key;
  ASSERT_EQ(BtrieveFar(kOpClose, fileSlot, nullptr, len, key, 0), 0);
  // Taken just before the failing call, so the three beeps belong to it alone.
  int beeps = scr::BeepCount();
  index = 1;
  int st = SetCodeList(kCLLoadPage, code, mark, desc, index, slot);
  EXPECT_NE(st, 0);
  EXPECT_FALSE(kbd::KeyAvailable());     // both waited for their Enter
  EXPECT_EQ(scr::BeepCount(), beeps + 3);  // one for the box, two for the exception
  EXPECT_EQ(testenv::HeadlessUi::Text(3, 22, 30), "PROGRAM EXCEPTION HAS OCCURRED");
  EXPECT_EQ(testenv::HeadlessUi::Text(6, 3, 70).rfind("PROGRAM EXCEPTION:  Error processing list: "
                                                      "Table= 1 Op= 7",
                                                      0),
            0u);
  EXPECT_EQ(testenv::HeadlessUi::Text(10, 3, 41), "MODULE:             LWUISCLB/SetCodeList%");
  // Gives the slot back, as there is no fixture here to do it.
  SetCodeList(kCLDelete, code, mark, desc, index, slot);
}

}  // namespace
