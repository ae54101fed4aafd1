// State records of the group's list and the product's master list, and group records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/groups.h"
#include "lib/entitydb/states.h"
#include "lib/system/btrieve.h"
#include "tests/lib/entitydb/fixture/group.h"

namespace {

// These tests write state and group records through the library and read them back, by key, by
// scan and, for groups, as raw bytes. The state calls take a slot, so the same functions serve the
// group's own list and the master list, and a state added to one must not show up in the other.
// Group calls choose a field by a two-letter selector and accept group codes in either case.
// Failing calls are checked for what they leave untouched as well as for their status.
TEST(EntityDbStates, GroupListAndMasterList) {
  entfix::Group g;
  g.Open();
  ASSERT_EQ(OpenStateMaster(), 0);
  ASSERT_EQ(AddState("FD", "Federal", "", kSlotState), 0);
  ASSERT_EQ(AddState("CA", "California Franchise", "Y", kSlotState), 0);
  ASSERT_EQ(AddState("NY", "New York", "", kSlotStateMaster), 0);

  std::string rec = "FD";
  ASSERT_EQ(GetState(rec, kSlotState), 0);
  EXPECT_EQ(rec, "FDFederal          ");
  rec = "CA";
  ASSERT_EQ(GetState(rec, kSlotState), 0);
  // The record is 19 characters: 2 for the code, 16 for the name and 1 for the flag. "California
  // Franchise" is therefore cut to "California Franc".
  EXPECT_EQ(rec, "CACalifornia FrancY");
  rec = "NY";
  EXPECT_EQ(GetState(rec, kSlotState), kBtvKeyNotFound);
  // The failed read above has to leave "NY" in rec, because it serves as the key again here.
  ASSERT_EQ(GetState(rec, kSlotStateMaster), 0);

  std::vector<std::string> codes;
  for (int st = GetFirstState(rec, kSlotState); st == 0; st = GetNextState(rec, kSlotState))
    codes.push_back(rec.substr(0, 2));
  EXPECT_EQ(codes, (std::vector<std::string>{"CA", "FD"}));
  EXPECT_EQ(GetNextState(rec, kSlotState), kBtvEndOfFile);

  EXPECT_EQ(AddState("CA", "Again", "", kSlotState), 19005);
  rec = "CA";
  ASSERT_EQ(DeleteState(rec), 0);
  EXPECT_EQ(rec.substr(2, 10), "California");
  // The first deletion filled rec with the deleted record, which still starts with "CA", so the
  // same buffer names the same state.
  EXPECT_EQ(DeleteState(rec), kBtvKeyNotFound);
  EXPECT_EQ(CloseStateMaster(), 0);
}

class Groups : public ::testing::Test {
 protected:
  // Groups go in out of order and in mixed case. XYZ gets no name, flag or text, so that
  // RecordLayout can see how a new record is filled.
  void SetUp() override {
    g.Open();
    for (const char* c : {"abc", "XYZ", "MNO"}) ASSERT_EQ(AddGroup(c), 0) << c;
    ASSERT_EQ(SetGroupName("ABC", "Alpha Holdings"), 0);
    ASSERT_EQ(SetGroupFlag("ABC", "HN", "F"), 0);
    ASSERT_EQ(SetGroupFlag("abc", "JR", "G"), 0);
    ASSERT_EQ(SetGroupFlag("ABC", "GP", "1"), 0);
    ASSERT_EQ(SetGroupText("ABC", "group text"), 0);
    ASSERT_EQ(SetGroupFlag("MNO", "HN", "H"), 0);
  }
  entfix::Group g;
};

TEST_F(Groups, RecordLayout) {
  std::vector<std::string> all;
  int slot = 0;
  std::string name = "F:\\QV\\DBGRPREC.BTV ";
  std::string rec(kGroupRecLen, ' ');
  int len = kGroupRecLen;
  ASSERT_EQ(BtrieveFar(kOpOpen, slot, rec.data(), len, name, 0), 0);
  std::string key(3, ' ');
  // The first pass reads the lowest key and later passes step on from there, until a non-zero
  // status ends the loop.
  for (int op = kOpGetFirst; BtrieveFar(op, slot, rec.data(), len, key, 0) == 0; op = kOpGetNext)
    all.push_back(rec);
  std::string none;
  BtrieveFar(kOpClose, slot, nullptr, len, none, 0);
  ASSERT_EQ(all.size(), 3u);
  // The order is code (3), name (50), the HN, JR and GP flags (1 each) and text (30), 86
  // characters in all.
  EXPECT_EQ(all[0], "ABC" + Fit("Alpha Holdings", 50) + "FG1" + Fit("group text", 30));
  // In a new record the name and the first two flags are blanks (50 + 2 = 52), while the GP flag
  // and the text are zero bytes (1 + 30 = 31).
  EXPECT_EQ(all[2], "XYZ" + std::string(52, ' ') + std::string(31, '\0'));
}

TEST_F(Groups, ReadsBySelector) {
  struct Case {
    const char* code;
    const char* which;
    int want;
    std::string value;
  };
  const std::vector<Case> cases = {
      {"abc", "HN", 0, "F"},     {"ABC", "JR", 0, "G"},  {"ABC", "GP", 0, "1"},
      {"ABC", "XY", 19004, "?"}, {"MNO", "HN", 0, "H"},  {"QQQ", "HN", 19004, "?"},
      {"ab", "HN", 19004, "?"},
  };
  for (const auto& c : cases) {
    // The marker "?" shows that a failing read does not touch the output. An unknown selector, an
    // absent group and a code that is too short all give 19004.
    std::string value = "?";
    EXPECT_EQ(GetGroupFlag(c.code, c.which, value), c.want) << c.code << " " << c.which;
    EXPECT_EQ(value, c.value) << c.code << " " << c.which;
  }
  std::string name, text;
  ASSERT_EQ(GetGroupName("abc", name), 0);
  EXPECT_EQ(name, Fit("Alpha Holdings", 50));
  ASSERT_EQ(GetGroupText("ABC", text), 0);
  EXPECT_EQ(text, Fit("group text", 30));
}

TEST_F(Groups, ScansBySelector) {
  std::string code = "in", value, gp;
  ASSERT_EQ(GetFirstGroup(code, "PN", value, gp), 0);
  EXPECT_EQ(code + "|" + value + "|" + gp, "ABC||1");
  ASSERT_EQ(GetNextGroup(code, "PN", value, gp), 0);
  EXPECT_EQ(code, "MNO");
  ASSERT_EQ(GetNextGroup(code, "HN", value, gp), 0);
  // This step has moved on to XYZ, as its blank flag and zero GP byte show. With "HN" the flag
  // comes back in value and code keeps "MNO" from the previous call, whereas "PN" delivers the
  // code.
  EXPECT_EQ(code + "|" + value, "MNO| ");
  EXPECT_EQ(gp, std::string(1, '\0'));
  EXPECT_EQ(GetNextGroup(code, "HN", value, gp), kBtvEndOfFile);
  EXPECT_EQ(GetFirstGroup(code, "ZZ", value, gp), 19004);
}

TEST_F(Groups, WritesAndDeletes) {
  EXPECT_EQ(SetGroupFlag("QQQ", "HN", "X"), kBtvKeyNotFound);
  // The selector is judged before the group is looked up, so this gives 19004 although QQQ does
  // not exist either.
  EXPECT_EQ(SetGroupFlag("QQQ", "XY", "X"), 19004);
  EXPECT_EQ(SetGroupFlag("ABC", "XY", "X"), 19004);
  std::string v;
  ASSERT_EQ(GetGroupFlag("ABC", "HN", v), 0);
  EXPECT_EQ(v, "F");
  EXPECT_EQ(SetGroupName("QQQ", "Nobody"), kBtvKeyNotFound);
  EXPECT_EQ(AddGroup("ABC"), 19005);
  EXPECT_EQ(DeleteGroup("xyz"), 0);
  EXPECT_EQ(DeleteGroup("XYZ"), kBtvKeyNotFound);
}

}  // namespace
