/*
 * Runs the entity selection lists without a screen or a person: a key script feeds the keyboard,
 * and the results are read from the screen buffer, the code list slots and the system control
 * fields. Each test gets a fresh group, and every shared state is reset before the group is
 * opened. A list filled by EntList or SelectEntities stays in its slot until the caller deletes
 * it, while SelectEntity and SelectEntitiesToPrint leave no slot in use. The program's print hook
 * and its error reporting are replaced by recorders.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/entitydb/entities.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/entitylist.h"
#include "lib/system/sysctl.h"
#include "lib/system/wiring.h"
#include "lib/ui/codelist.h"
#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "tests/lib/entitydb/fixture/group.h"
#include "tests/support/headless.h"

namespace {

int g_etpCalls = 0;
int g_etpMarked = -1;
int g_etpResult = 0;

// Stands in for the program's print set-up. It asks the code list for the number of marked
// entries, which works only while the list is still in its slot, and returns whatever result the
// test has chosen.
int EtpInit(ListControl& lc) {
  ++g_etpCalls;
  std::string c, m, d;
  int n = 0;
  SetCodeList(kCLMarkedCount, c, m, d, n, lc.slot);
  g_etpMarked = n;
  return g_etpResult;
}

std::vector<std::string> g_reports;
void Record(const std::string& text, int status, const std::string&) {
  g_reports.push_back(text + " " + std::to_string(status));
}

// A group of the sample layout run headless from a key script.
class EntityListTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, not of this list: keys_ must stay
  // declared before headless_, which takes its script path from it.
  EntityListTest()
      : group_("QV"), headless_(keys_.path() + "/keys.txt"),
        entityListWiring_(EntityListHooks{EtpInit}),
        codeListWiring_(CodeListHooks{.programException = Record}) {
    scr::Reset();
    kbd::Reset();
    ResetScreenOutput();
    ResetKeyTable();
    ResetCodeListState();
    ResetEntityListState();
    g_reports.clear();
    g_etpCalls = 0;
    g_etpMarked = -1;
    g_etpResult = 0;
    group_.Open();
  }
  ~EntityListTest() override {
    scr::Reset();
    kbd::Reset();
  }
  void Keys(const std::string& keys) { headless_.SetKeys(keys); }
  void AddEntity(const std::string& code, const std::string& name, const std::string& fed,
                 const std::string& status) {
    // Starting from a blank record of full length leaves blanks in the fields that are not set
    // here.
    std::string rec(kEntityRecLen, ' ');
    SetField(rec, kEntCode, code);
    SetField(rec, kEntName, name);
    SetField(rec, kEntFedId, fed);
    SetField(rec, kEntStatusText, status);
    // The leading colons reach the library's function; without them the name would find this
    // method.
    ASSERT_EQ(::AddEntity(rec), 0) << code;
  }
  void AddSample() {
    AddEntity("ABC", "Alpha Beta Company of a name longer than thirty", "12-3456789",
              "ACTIVE    XYZ");
    AddEntity("DEF", "Delta", "98-7654321", "INACTIVE  QQQ");
    // Added last although its code sorts first, so that a list in the order of adding would be
    // noticed.
    AddEntity("A01", "First", "11-1111111", "NEW       AAA");
  }
  static std::string ContextRow() {
    return scr::GetText(ScreenOutput().ScreenRows - 3, 0, 80);
  }

  testenv::TempDir keys_;
  entfix::Group group_;
  testenv::HeadlessKeys headless_;
  ScopedWiring<EntityListHooks> entityListWiring_;
  ScopedWiring<CodeListHooks> codeListWiring_;
};

TEST(EntityListCapacity, BoundedByFreeMemory) {
  struct Case { int32_t n, memory, capacity; };
  // The result is the smaller of the entity count and what memory allows. With 82000 free, 2000
  // entities just fit and 2001 are cut to 2000.
  for (const Case& c : {Case{1000, 30000, 700}, Case{5, 512000, 5}, Case{2000, 82000, 2000},
                        Case{2001, 82000, 2000}}) {
    EXPECT_EQ(EntityListCapacity(c.n, c.memory), c.capacity) << c.n << " " << c.memory;
  }
}

TEST_F(EntityListTest, GroupWithoutEntities) {
  ListControl lc = EntityListControl(2);
  int count = -1;
  EXPECT_EQ(EntList(lc, count), 0);
  EXPECT_EQ(count, 0);
  // An empty group is not an error for EntList, but no slot is taken, so there is nothing to
  // delete.
  EXPECT_EQ(lc.slot, 0);
  std::string code = "ABC";
  EXPECT_EQ(SelectEntity(code), 1);
  EXPECT_EQ(scr::DumpText(false).find("Select Entity"), std::string::npos);
  EXPECT_EQ(SelectEntitiesToPrint(""), 1);
  EXPECT_EQ(g_etpCalls, 0);
  EXPECT_TRUE(g_reports.empty());
}

TEST_F(EntityListTest, ListInCodeOrderWithNamesCut) {
  AddSample();
  ListControl lc = EntityListControl(2);
  int count = 0;
  ASSERT_EQ(EntList(lc, count), 0);
  EXPECT_EQ(count, 3);
  std::vector<std::string> got;
  for (int i = 1; i <= 4; ++i) {
    std::string c, m, d;
    // The index is passed as a copy, so that the call cannot disturb the loop counter.
    int idx = i;
    int st = SetCodeList(kCLGetEntry, c, m, d, idx, lc.slot);
    if (st != 0) {
      EXPECT_EQ(st, kCodeListBeyond);
      break;
    }
    got.push_back(c.substr(0, 3) + "|" + d);
  }
  // The long name is cut to 30 characters.
  EXPECT_EQ(got, (std::vector<std::string>{"A01|First", "ABC|Alpha Beta Company of a name l",
                                           "DEF|Delta"}));
  std::string c, m, d;
  int i = 0;
  SetCodeList(kCLDelete, c, m, d, i, lc.slot);
}

TEST_F(EntityListTest, ChoosingAnEntitySetsTheControlFieldsInMemory) {
  AddSample();
  // The control file on disk is kept for comparison: choosing an entity must change the fields in
  // memory and leave the file as it was.
  std::string before = testenv::ReadFile(group_.groupHost() + "/../../../c/QV/WORK/QVFDSC01");
  Keys("\"ABC\" Enter");
  std::string code;
  EXPECT_EQ(SelectEntity(code), 0);
  EXPECT_EQ(code, "ABC");
  EXPECT_EQ(SysCtlFld(8), "ABC");
  // The hyphen of 12-3456789 is dropped in the control field and put back when the context line is
  // drawn.
  EXPECT_EQ(SysCtlFld(3), "123456789");
  // The record's status text ACTIVE    XYZ is split: the first ten characters go to field 128 and
  // the rest to 129.
  EXPECT_EQ(SysCtlFld(128), "ACTIVE");
  EXPECT_EQ(SysCtlFld(129), "XYZ");
  EXPECT_EQ(testenv::ReadFile(group_.groupHost() + "/../../../c/QV/WORK/QVFDSC01"), before);
  for (int slot = 1; slot <= kCodeListSlots; ++slot) {
    EXPECT_EQ(PlainCodeLists().slots[slot].state, 0) << slot;  // the list is gone
  }

  ShowStatusLine(0);
  std::string row = ContextRow();
  EXPECT_NE(row.find("12-3456789 ACTIVEXYZ"), std::string::npos) << row;
  EXPECT_EQ(row.find("Release:"), std::string::npos);
  SetSysCtlFld(1, "5.1", "");
  ShowStatusLine(1);
  row = ContextRow();
  EXPECT_NE(row.find("12-3456789 ACTIVEXYZ  Release: 5.1"), std::string::npos) << row;
}

TEST_F(EntityListTest, CancelLeavesTheCurrentEntity) {
  AddSample();
  SetSysCtlFld(8, "DEF", "");
  // Down moves the highlight before Esc, so a cancelled list that still took over the highlighted
  // entity would show up here.
  Keys("Down Esc");
  std::string code = "DEF";
  EXPECT_EQ(SelectEntity(code), kListEsc);
  EXPECT_EQ(code, "DEF");
  EXPECT_EQ(SysCtlFld(8), "DEF");
}

TEST_F(EntityListTest, MultipleSelectionKeepsTheMarksForTheCaller) {
  AddSample();
  ListControl lc = EntityListControl(2);
  // Enter marks A01 and moves on to ABC, Down passes over ABC, the second Enter marks DEF, and F5
  // accepts the list.
  Keys("Enter Down Enter F5");
  EXPECT_EQ(SelectEntities("", "Pick Entities", lc), 0);
  ASSERT_NE(lc.slot, 0);
  std::string c, m, d;
  int n = 0;
  SetCodeList(kCLMarkedCount, c, m, d, n, lc.slot);
  EXPECT_EQ(n, 2);
  int idx = 2;
  SetCodeList(kCLGetEntry, c, m, d, idx, lc.slot);
  EXPECT_EQ(m, "");  // ABC was stepped over
  SetCodeList(kCLDelete, c, m, d, idx, lc.slot);
}

TEST_F(EntityListTest, EntitiesToPrintGoToTheProgramHook) {
  AddSample();
  struct Case { std::string keys; int etpResult; int result; int calls; int marked; };
  // F6 marks all three entities. A hook result such as 7 becomes the result of the selection, and
  // after Esc the hook is not called, so the marked count stays at -1.
  const std::vector<Case> cases = {
      {"F6 F5", 0, 0, 1, 3},
      {"Enter F5", 7, 7, 1, 1},
      {"Esc", 0, kListEsc, 0, -1},
  };
  for (const auto& c : cases) {
    g_etpCalls = 0;
    g_etpMarked = -1;
    g_etpResult = c.etpResult;
    Keys(c.keys);
    EXPECT_EQ(SelectEntitiesToPrint(""), c.result) << c.keys;
    EXPECT_EQ(g_etpCalls, c.calls) << c.keys;
    EXPECT_EQ(g_etpMarked, c.marked) << c.keys;
    // The slots must be free after each outcome, including a hook that returns an error and a
    // cancelled list.
    for (int slot = 1; slot <= kCodeListSlots; ++slot) {
      EXPECT_EQ(PlainCodeLists().slots[slot].state, 0) << slot;
    }
  }
}

TEST_F(EntityListTest, ContextLineForEachManager) {
  struct Case { std::string product, manager, entity; std::string starts; std::string has; };
  const std::vector<Case> cases = {
      {"QV", "QV", "ABC", " Ent:", "ABC.GRP"},
      {"QV", "QV", "", " Grp:", "GRP"},
      {"QV", "JR", "ABC", " Ent:", "State:"},
      {"PN", "VZ", "ABC", " Entity:", "Tax Year:"},
      {"PN", "KB", "ABC", " Entity:", "12-3456789"},
      {"PN", "HN", "ABC", " Group:", "Tax Year:"},
  };
  // Each pass sets every field again, so the rows differ only in product, manager and entity. In
  // the first row the entity and the group in field 4 join to ABC.GRP; with no entity the line
  // falls back to the group.
  for (const auto& c : cases) {
    SetSysCtlFld(6, c.product, "");
    SetSysCtlFld(18, c.manager, "");
    SetSysCtlFld(8, c.entity, "");
    SetSysCtlFld(4, "GRP", "");
    SetSysCtlFld(9, "95", "");
    SetSysCtlFld(17, "CA", "");
    SetSysCtlFld(55, "G1", "");
    SetSysCtlFld(3, "123456789", "");
    SetSysCtlFld(128, "ACTIVE", "");
    SetSysCtlFld(129, "XYZ", "");
    ShowStatusLine(0);
    std::string row = ContextRow();
    EXPECT_EQ(row.substr(0, c.starts.size()), c.starts) << c.manager << ": " << row;
    EXPECT_NE(row.find(c.has), std::string::npos) << c.manager << ": " << row;
    // Checked in both directions: KB must not show the tax year, and the other rows must.
    EXPECT_EQ(row.find("Tax Year:") != std::string::npos, c.manager != "KB") << row;
  }
}

}  // namespace
