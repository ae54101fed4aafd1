/*
 * Exercises the code list on its plain work file store, where slots share one page of entries in
 * memory and a fixed-length file takes what the page cannot hold. Calls go through SetCodeList
 * with the members code_, mark_, desc_, index_ and slot_ serving as both input and result. Tests
 * create a list, append, flush and then read back, checking the slot table and the bytes on disk
 * as well as the returned values. Failures land in a shared report record that the fixture
 * empties, and one test without that hook follows a failure to the screen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/system/trace.h"
#include "lib/system/wiring.h"
#include "lib/ui/codelist.h"
#include "platform/keyboard/keyboard.h"
#include "tests/support/codelist_fixture.h"
#include "tests/support/ui_fixture.h"

namespace {

using testenv::CodeListCalls;

// A reference to the one record that the hook function writes to. Reset assigns a fresh value to
// it, so counts in a test start from zero.
testenv::CodeListReports& g_reports = testenv::RecordedCodeListReports();

const std::string kMarked(1, kCodeListMarked);
const std::string kNoSelect(1, kCodeListUnselectable);

// A headless workstation (TMP = C:\, WSID 01) with a fresh store.
class PlainCodeListTest : public ::testing::Test, protected CodeListCalls {
 protected:
  // Reset runs here when ui_ already exists, and in the destructor body while it still does, so
  // the list state never outlives its workstation.
  PlainCodeListTest() { Reset(); }
  ~PlainCodeListTest() override { Reset(); }
  static void Reset() {
    ResetCodeListState();
    g_reports = testenv::CodeListReports{};
    // With this hook a failure is recorded; without it the exception screen would come up and wait
    // for a key.
    Wire(CodeListHooks{.programException = testenv::RecordCodeListException});
  }
  // The name is built from the slot and the workstation number: slot 1 at workstation 01 gives
  // WKSEL101.TMP.
  std::string workFile(int slot) const {
    return ui_.drives().c() + "/WKSEL" + std::to_string(slot) + "01.TMP";
  }
  int PageSize() const { return PlainCodeLists().slots[slot_].pageSize; }
  testenv::HeadlessUi ui_;
};

TEST_F(PlainCodeListTest, OverflowWritesTheFirstPageAndStartsTheNext) {
  ASSERT_EQ(OpAt(kCLCreateMemory, 0), 0);
  EXPECT_EQ(slot_, 1);
  int size = PageSize();
  // The page is the screen's 25 rows less 5, so 20 entries.
  ASSERT_EQ(size, 25 - 5);
  AppendNumbered(size);
  // A page that is exactly full is still held in memory; the file appears with the entry after it.
  EXPECT_FALSE(std::filesystem::exists(workFile(1)));
  AppendNumbered(1);  // entry size + 1
  ASSERT_TRUE(std::filesystem::exists(workFile(1)));
  EXPECT_EQ(PlainCodeLists().slots[1].state, 2);
  // Records are 102 bytes, so the first page makes 20 * 102 = 2040 bytes. Entry 21 is held in
  // memory until the flush, which brings the file to 2142.
  EXPECT_EQ(std::filesystem::file_size(workFile(1)), static_cast<size_t>(size) * 102);
  EXPECT_EQ(PlainCodeLists().pageFirst, size + 1);
  std::string file = testenv::ReadFile(workFile(1));
  PlainCodeListEntry first = DecodePlainEntry(file.substr(0, 102));
  EXPECT_EQ(first.code, "C1          ");
  EXPECT_EQ(first.display, "C1          ");
  EXPECT_EQ(first.entryNo, 0);
  EXPECT_EQ(first.desc.substr(0, 7), "Desc 1 ");
  ASSERT_EQ(OpAt(kCLFlush, 0), 0);
  // A flush returns the number of entries in index_.
  EXPECT_EQ(index_, size + 1);
  EXPECT_EQ(std::filesystem::file_size(workFile(1)), static_cast<size_t>(size + 1) * 102);
}

TEST_F(PlainCodeListTest, EntriesReadBackAcrossPages) {
  ASSERT_EQ(OpAt(kCLCreateFile, 0), 0);
  AppendNumbered(95);
  ASSERT_EQ(OpAt(kCLFlush, 0), 0);
  EXPECT_EQ(index_, 95);
  struct Case { int index; std::string code; int status; };
  // The indexes jump forward and back over pages of 20, so entries have to be loaded again from
  // the file. 96 and 0 lie just outside the 95 entries and give an empty code.
  const std::vector<Case> cases = {
      {1, "C1          ", 0}, {21, "C21         ", 0}, {95, "C95         ", 0},
      {40, "C40         ", 0}, {2, "C2          ", 0}, {96, "", kCodeListBeyond},
      {0, "", kCodeListBeyond},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpAt(kCLGetEntry, c.index), c.status) << c.index;
    // Codes come back padded to 12 characters, descriptions without their padding.
    EXPECT_EQ(code_, c.code) << c.index;
    if (c.status == 0) {
      EXPECT_EQ(desc_, "Desc " + std::to_string(c.index));
    }
  }
  EXPECT_TRUE(g_reports.exceptions.empty());  // -2 is no failure
}

TEST_F(PlainCodeListTest, UpdateKeepsTheMarkedCount) {
  ASSERT_EQ(OpAt(kCLCreateFile, 0), 0);
  AppendNumbered(30);
  ASSERT_EQ(Op(kCLAppend, "M1", kMarked, "marked"), 0);
  ASSERT_EQ(OpAt(kCLFlush, 0), 0);
  struct Case { int index; std::string mark; int marked; };
  // The cases work on the same list one after another, so each count builds on the one before. An
  // unselectable entry does not count as marked: giving that mark to entry 2 takes the count from
  // 1 to 0.
  const std::vector<Case> cases = {
      {31, "", 0},       // 175 -> blank lowers the count
      {31, "", 0},       // blank -> blank leaves it
      {2, kMarked, 1},   // a page that is not loaded
      {2, kMarked, 1},   // 175 -> 175
      {3, kNoSelect, 1},
      {2, kNoSelect, 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(OpAt(kCLUpdate, c.index, "U" + std::to_string(c.index), c.mark, "new"), 0);
    ASSERT_EQ(OpAt(kCLMarkedCount, 0), 0);
    EXPECT_EQ(index_, c.marked) << c.index;
  }
  // The file holds the update at once.
  std::string file = testenv::ReadFile(workFile(1));
  // Record 2 starts at byte 102, and its mark is 26 bytes into the record.
  EXPECT_EQ(file.substr(102, 12), "U2          ");
  EXPECT_EQ(file[102 + 26], kCodeListUnselectable);
  EXPECT_EQ(OpAt(kCLGetEntry, 2), 0);
  EXPECT_EQ(code_, "U2          ");
  EXPECT_EQ(mark_, kNoSelect);
  EXPECT_EQ(desc_, "new");
}

TEST_F(PlainCodeListTest, CloseKeepsTheFileUntilTheSlotIsCreatedAgain) {
  ASSERT_EQ(OpAt(kCLCreateFile, 0), 0);
  AppendNumbered(3);
  ASSERT_EQ(OpAt(kCLFlush, 0), 0);
  ASSERT_EQ(Op(kCLClose), 0);
  EXPECT_EQ(PlainCodeLists().slots[1].state, 3);
  EXPECT_EQ(Code(2), "C2          ");  // a closed list is still readable
  // Deleting a closed list frees the slot but leaves the work file on disk.
  ASSERT_EQ(Op(kCLDelete), 0);
  EXPECT_EQ(slot_, 0);
  EXPECT_EQ(PlainCodeLists().slots[1].state, 0);
  EXPECT_TRUE(std::filesystem::exists(workFile(1)));
  // Creating in the same slot takes the file over and empties it, so none of the old entries show
  // up in the new list.
  ASSERT_EQ(OpAt(kCLCreateFile, 0), 0);
  EXPECT_EQ(slot_, 1);
  EXPECT_EQ(std::filesystem::file_size(workFile(1)), 0u);
  // The list is open this time, and deleting it removes the file too.
  ASSERT_EQ(Op(kCLDelete), 0);
  EXPECT_FALSE(std::filesystem::exists(workFile(1)));
  EXPECT_EQ(Op(kCLDelete), 0);  // slot 0
}

TEST_F(PlainCodeListTest, ReopenCountsTheFile) {
  ASSERT_EQ(OpAt(kCLCreateFile, 0), 0);
  AppendNumbered(50);
  ASSERT_EQ(OpAt(kCLFlush, 0), 0);
  ASSERT_EQ(Op(kCLClose), 0);
  ResetCodeListState();  // a later program
  // After the reset the slot number is all that leads back to the file. The count of 50 must
  // therefore come from the file itself.
  slot_ = 1;
  ASSERT_EQ(OpAt(kCLReopen, 0), 0);
  EXPECT_EQ(PlainCodeLists().slots[1].state, 2);
  ASSERT_EQ(OpAt(kCLCount, 0), 0);
  EXPECT_EQ(index_, 50);
  EXPECT_EQ(Code(44), "C44         ");
}

TEST_F(PlainCodeListTest, TwoPartCodes) {
  ASSERT_EQ(OpAt(kCLCreateMemory, 0), 0);
  ASSERT_EQ(Op(kCLTwoPart), 0);
  // The code is split after 12 characters: the first part is the code proper, the rest is what is
  // displayed, padded to 12. Reading the entry joins both into 24 characters.
  ASSERT_EQ(Op(kCLAppend, "CODE12345678SHOWN", "", "two"), 0);
  EXPECT_EQ(PlainCodeLists().page[0].code, "CODE12345678");
  EXPECT_EQ(PlainCodeLists().page[0].display, "SHOWN       ");
  EXPECT_EQ(Code(1), "CODE12345678SHOWN       ");
}

TEST_F(PlainCodeListTest, RefusedCalls) {
  struct Case { int op; int slot; int status; bool reported; };
  const std::vector<Case> cases = {
      {16, 1, kCodeListBadCall, true}, {3, 1, kCodeListBadCall, true},
      {18, 1, kCodeListBadCall, true}, {12, 1, kCodeListBadCall, true},
      {kCLGetEntry, 0, kCodeListBadCall, true}, {kCLAppend, 10, kCodeListBadCall, true},
      {kCLReopen, -1, kCodeListBadCall, true}, {kCLDelete, 0, 0, false},
      {kCLGetEntry, 1, kCodeListBeyond, false},
  };
  // Each case starts from a fresh memory list in slot 1 and then points slot_ elsewhere if the
  // case asks for it. Deleting slot 0 is a harmless 0, and reading past an empty list is a plain
  // result, so neither is reported.
  for (const auto& c : cases) {
    Reset();
    slot_ = 0;
    ASSERT_EQ(OpAt(kCLCreateMemory, 0), 0);
    slot_ = c.slot;
    EXPECT_EQ(OpAt(c.op, 1), c.status) << c.op;
    EXPECT_EQ(g_reports.exceptions.size(), c.reported ? 1u : 0u) << c.op;
    if (c.op == 16) {
      ASSERT_EQ(g_reports.exceptions.size(), 1u);
      // The report holds the message, a bar and the name of the module and routine.
      EXPECT_EQ(g_reports.exceptions[0],
                "Error processing list: Table= 1 Op= 16 ele= 1 Path=C:\\|LWUISCLR/SetCodeList%");
    }
  }
}

TEST_F(PlainCodeListTest, AllSlotsTakenAndFreed) {
  // A create with slot_ at 0 takes the lowest free slot. When none is left it is refused and slot_
  // stays 0.
  for (int i = 1; i <= kCodeListSlots; ++i) {
    slot_ = 0;
    ASSERT_EQ(OpAt(kCLCreateFile, 0), 0);
    EXPECT_EQ(slot_, i);
  }
  slot_ = 0;
  EXPECT_EQ(OpAt(kCLCreateFile, 0), kCodeListBadCall);
  EXPECT_EQ(slot_, 0);
  slot_ = 4;
  ASSERT_EQ(Op(kCLDelete), 0);
  // The delete has set slot_ back to 0, so this create searches again and finds the gap at 4.
  ASSERT_EQ(OpAt(kCLCreateMemory, 0), 0);
  EXPECT_EQ(slot_, 4);
}

TEST_F(PlainCodeListTest, AWorkFileNameTooLongIsRefusedNotCut) {
  // 18 + "WKSEL1" + WSID + ".TMP": 33 characters fit, 34 do not.
  testenv::ScopedEnv tmp("TMP", "C:\\ABCDEFGH\\IJKLM");
  std::filesystem::create_directories(ui_.drives().c() + "/ABCDEFGH/IJKLM");
  struct Case { std::string wsid; int status; };
  for (const Case& c : {Case{"01234", 0}, Case{"012345", kCodeListBadPath}}) {
    testenv::ScopedEnv wsid("WSID", c.wsid);
    // Reset after WSID has changed, so that each case starts with its own value.
    ResetSystemModules();
    Reset();
    slot_ = 0;
    EXPECT_EQ(OpAt(kCLCreateFile, 0), c.status) << c.wsid;
    // A refused create leaves the slot free and its path blank, and reports one status.
    EXPECT_EQ(PlainCodeLists().slots[1].state, c.status == 0 ? 2 : 0);
    EXPECT_EQ(g_reports.statuses.size(), c.status == 0 ? 0u : 1u);
    EXPECT_EQ(PlainCodeLists().slots[1].path,
              c.status == 0 ? "C:\\ABCDEFGH\\IJKLM\\WKSEL101234.TMP" : std::string(33, ' '));
    if (c.status == 0) {
      ASSERT_EQ(Op(kCLDelete), 0);
    }
  }
}

TEST_F(PlainCodeListTest, PageSize) {
  struct Case { int requested; int expected; int status; };
  // The lower limit is the 20 rows shown. The upper one is 53248 / 102 = 522 whole entries.
  const std::vector<Case> cases = {
      {0, 20, 0}, {5, 20, 0}, {100, 100, 0}, {5000, (65536 - 12288) / 102, 0},
  };
  ASSERT_EQ(OpAt(kCLCreateMemory, 0), 0);
  for (const auto& c : cases) {
    EXPECT_EQ(OpAt(kCLPageSize, c.requested), c.status);
    EXPECT_EQ(PageSize(), c.expected) << c.requested;
  }
  // Shrinking a full memory page below its entries keeps them in the work file.
  ASSERT_EQ(OpAt(kCLPageSize, 100), 0);
  AppendNumbered(60);
  ASSERT_EQ(OpAt(kCLPageSize, 20), 0);
  EXPECT_EQ(Code(60), "C60         ");
  EXPECT_EQ(Code(1), "C1          ");
}

TEST_F(PlainCodeListTest, AppendToAnotherSlotDiscardsThePage) {
  int a = 0, b = 0;
  ASSERT_EQ(OpAt(kCLCreateFile, 0), 0);
  a = slot_;
  AppendNumbered(5);
  ASSERT_EQ(OpAt(kCLFlush, 0), 0);
  slot_ = 0;
  ASSERT_EQ(OpAt(kCLCreateMemory, 0), 0);
  b = slot_;
  ASSERT_EQ(Op(kCLAppend, "B1"), 0);
  slot_ = a;
  // Reading list a loads its page over the one entry of b, which was never written to a file.
  EXPECT_EQ(Code(3), "C3          ");  // reloaded from its file
  slot_ = b;
  ASSERT_EQ(OpAt(kCLGetEntry, 1), 0);  // the memory list's page is gone
  EXPECT_EQ(PlainCodeLists().loadedList, a);
}

// Without a report hook a failure reaches the program-exception screen, which waits for Enter
// and stays on the screen.
TEST(PlainCodeListReports, ExceptionScreen) {
  // The single Enter is for the exception screen; that no key is left afterwards shows that the
  // screen waited for it.
  testenv::HeadlessUi ui("Enter");
  ResetCodeListState();
  Wire(CodeListHooks{});
  std::string code, mark, desc;
  int index = 0, slot = 0;
  ASSERT_EQ(SetCodeList(kCLCreateMemory, code, mark, desc, index, slot), 0);
  index = 1;
  // A search by code is refused by this store, which makes it an easy failure to cause.
  EXPECT_EQ(SetCodeList(kCLSearchCode, code, mark, desc, index, slot), kCodeListBadCall);
  EXPECT_FALSE(kbd::KeyAvailable());
  EXPECT_EQ(testenv::HeadlessUi::Text(3, 22, 30), "PROGRAM EXCEPTION HAS OCCURRED");
  EXPECT_EQ(testenv::HeadlessUi::Text(6, 3, 70),
            "PROGRAM EXCEPTION:  Error processing list: Table= 1 Op= 16 ele= 1 Path");
  EXPECT_EQ(testenv::HeadlessUi::Text(10, 3, 41), "MODULE:             LWUISCLR/SetCodeList%");
  // Frees the slot, since this test has no fixture to reset the list state.
  SetCodeList(kCLDelete, code, mark, desc, index, slot);
}

}  // namespace
