// The state/module list file: reads, adds, removals and the bytes each write leaves.
#include <gtest/gtest.h>

#include "lib/system/dosfile.h"
#include "lib/system/startup.h"
#include "programs/setupmod/dcfile.h"
#include "programs/setupmod/tables.h"
#include "tests/support/testenv.h"

namespace {

using testenv::ReadFile;
using testenv::WriteFile;

// Also cuts: resize shortens a string longer than n, so an over-long name keeps only its first n
// characters.
std::string Pad(const std::string& s, size_t n) {
  std::string v = s;
  v.resize(n, ' ');
  return v;
}

// A list file's bytes: head, the states in slot order, then module entries.
std::string DcBytes(const std::string& head, const std::vector<std::pair<std::string, std::string>>& states,
                    const std::vector<std::pair<std::string, std::string>>& modules = {}) {
  std::string codes, names;
  for (const auto& [c, n] : states) {
    codes += Pad(c, 2);
    names += Pad(n, 20);
  }
  // The fixed part is 6 + 60 * 2 + 60 * 20 = 1326 bytes, with unused slots left as spaces. Codes
  // and names lie in two separate blocks, so state i has its code at 6 + 2i and its name at 126 +
  // 20i.
  std::string b = Pad(head, 6) + Pad(codes, 120) + Pad(names, 1200);
  for (const auto& [id, n] : modules) b += Pad(id, 4) + Pad(n, 35);
  return b;
}

struct DcFileTest : ::testing::Test {
  testenv::TempDrives drives;
  // The same file under two names: the tests read and write its bytes by host path, while the
  // module opens it by DOS name.
  std::string host = drives.c() + "/HNFDDC94";
  std::string name = "C:\\HNFDDC94";
  int fileNo = 0;
  void SetUp() override {
    ResetSystemModules();
    FillArrays();
  }
  void TearDown() override {
    // fileNo stays 0 in a test that never opened the file, and then there is nothing to close.
    if (fileNo) OpenDCFile(fileNo, name, kDCClose);
  }
  void Open(const std::string& bytes) {
    WriteFile(host, bytes);
    ASSERT_EQ(OpenDCFile(fileNo, name, kDCOpenUpdate), 0);
  }
};

TEST_F(DcFileTest, ANewFileHasNoModuleAndOnlyTheFederalRow) {
  Open(std::string(kDCHeadLength, ' '));
  std::vector<std::string> a, b;
  EXPECT_EQ(GetDCModuleList(fileNo, a, b), -1);
  EXPECT_TRUE(a.empty());
  // With 0 an empty state list is reported as -1; with 1 the federal row is supplied and the call
  // succeeds; 2 is refused with 5.
  EXPECT_EQ(GetDCStateList(fileNo, 0, a, b), -1);
  EXPECT_EQ(GetDCStateList(fileNo, 1, a, b), 0);
  EXPECT_EQ(a, std::vector<std::string>{"FD"});
  EXPECT_EQ(b, std::vector<std::string>{"FEDERAL"});
  EXPECT_EQ(GetDCStateList(fileNo, 2, a, b), 5);
}

TEST_F(DcFileTest, StatesAreKeptSortedAndAStateTwiceOnlyRenamed) {
  // The states start out of order on purpose: adding CA must sort the old rows too, move each name
  // along with its code and keep the module entry behind them.
  Open(DcBytes("HEAD01", {{"NY", "New York"}, {"AL", "Alabama"}}, {{"HN01", "Filing"}}));
  ASSERT_EQ(AddDCState(fileNo, "CA", Pad("California", 20)), 0);
  const std::string want =
      DcBytes("HEAD01", {{"AL", "Alabama"}, {"CA", "California"}, {"NY", "New York"}}, {{"HN01", "Filing"}});
  EXPECT_EQ(ReadFile(host), want);
  ASSERT_EQ(AddDCState(fileNo, "CA", Pad("Calif.", 20)), 0);
  EXPECT_EQ(ReadFile(host),
            DcBytes("HEAD01", {{"AL", "Alabama"}, {"CA", "Calif."}, {"NY", "New York"}}, {{"HN01", "Filing"}}));
}

TEST_F(DcFileTest, ASixtyFirstStateIsRefusedAndNothingWritten) {
  std::vector<std::pair<std::string, std::string>> states;
  // Codes run AA to AZ, BA to BZ, then CA to CH (i = 59 gives 59 / 26 = 2 and 59 % 26 = 7), so ZZ
  // is new and would need a 61st slot.
  for (int i = 0; i < 60; ++i) states.push_back({std::string(1, 'A' + i / 26) + char('A' + i % 26), "S"});
  const std::string full = DcBytes("", states);
  Open(full);
  EXPECT_EQ(AddDCState(fileNo, "ZZ", "Z"), -1);
  EXPECT_EQ(ReadFile(host), full);
}

TEST_F(DcFileTest, ModulesAreRenamedAppendedAndRemoved) {
  Open(DcBytes("XYZ", {}, {{"HN01", "One"}}));
  ASSERT_EQ(AddDCModule(fileNo, "HN01", "Uno"), 0);
  EXPECT_EQ(ReadFile(host), DcBytes("XYZ", {}, {{"HN01", "Uno"}}));
  ASSERT_EQ(AddDCModule(fileNo, "HN15", "Export"), 0);
  EXPECT_EQ(ReadFile(host), DcBytes("XYZ", {}, {{"HN01", "Uno"}, {"HN15", "Export"}}));
  EXPECT_EQ(ReadFile(host).size(), static_cast<size_t>(kDCHeadLength + 2 * kDCModuleEntry));

  std::vector<std::string> ids, names;
  ASSERT_EQ(GetDCModuleList(fileNo, ids, names), 0);
  // An entry with both id and name empty is dropped on writing; HN15 moves up and the file shrinks
  // by 39 bytes.
  ids[0].clear();
  names[0].clear();
  ASSERT_EQ(PutDCModuleList(fileNo, ids, names), 0);
  EXPECT_EQ(ReadFile(host), DcBytes("XYZ", {}, {{"HN15", "Export"}}));
  ids = {""};
  names = {""};
  ASSERT_EQ(PutDCModuleList(fileNo, ids, names), 0);
  EXPECT_EQ(ReadFile(host), DcBytes("XYZ", {}));
}

TEST_F(DcFileTest, APartialModuleEntryIsReadAsNothingAndCutOffByTheNextWrite) {
  // The tail is 11 bytes, short of the 39 of an entry. The next added entry starts where the tail
  // did, at 1326 + 39 = 1365.
  Open(DcBytes("", {}, {{"HN01", "One"}}) + "HN03partial");
  std::vector<std::string> ids, names;
  ASSERT_EQ(GetDCModuleList(fileNo, ids, names), 0);
  EXPECT_EQ(ids, std::vector<std::string>{"HN01"});
  ASSERT_EQ(AddDCModule(fileNo, "HN04", "Access"), 0);
  EXPECT_EQ(ReadFile(host), DcBytes("", {}, {{"HN01", "One"}, {"HN04", "Access"}}));
}

TEST_F(DcFileTest, AFileShorterThanItsStatePartIsLeftAlone) {
  // 1000 bytes hold all the codes but end within the names, so even adding a module, which touches
  // no state, has to fail.
  const std::string shortFile(1000, ' ');
  Open(shortFile);
  std::vector<std::string> a, b;
  EXPECT_NE(GetDCStateList(fileNo, 0, a, b), 0);
  EXPECT_NE(AddDCState(fileNo, "CA", "California"), 0);
  EXPECT_NE(AddDCModule(fileNo, "HN01", "One"), 0);
  EXPECT_EQ(ReadFile(host), shortFile);
}

TEST(SetupTables, SixtySlotsFiftyNineStatesAndFourteenModules) {
  // This test runs without the fixture, so it fills the tables itself.
  FillArrays();
  const SetupTables& t = Tables();
  ASSERT_EQ(t.StateTable.size(), 60u);
  EXPECT_EQ(t.StateTable[0].code, "AL");
  EXPECT_EQ(t.StateTable[43].code, "WG");
  EXPECT_EQ(t.StateTable[43].name, Pad("Quellin", 20));
  EXPECT_EQ(t.StateTable[58].code, "CH");
  EXPECT_EQ(t.StateTable[59].code, "  ");
  // Names are already padded to the file's 20-character slot; module names only have to fit their
  // 35.
  for (const TableRow& r : t.StateTable) EXPECT_EQ(r.name.size(), 20u);
  ASSERT_EQ(t.ModuleTable.size(), 14u);
  for (const TableRow& r : t.ModuleTable) EXPECT_LE(r.name.size(), 35u);
  EXPECT_EQ(t.ModuleTable[13].code, "19");
}

}  // namespace
