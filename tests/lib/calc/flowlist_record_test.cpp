// The flow list as stored in fields 168-192 of the in-memory system-control record, and the
// calculation control file name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/calc/calcctl.h"
#include "lib/calc/flowlist.h"
#include "lib/system/sysctl.h"
#include "tests/support/testenv.h"

namespace {

// Ten characters is the width of one field, so this is an unused list entry as stored.
const std::string kBlank10(10, ' ');

// A workstation with its control file (all blanks) in the current directory.
class FlowRecord : public ::testing::Test {
 protected:
  // The file is written before the reset, so the record is next read from these blanks and not
  // left over from an earlier test. 3000 bytes are 300 fields of 10.
  FlowRecord() : wsid_("WSID", "01") {
    testenv::WriteFile(ControlFile(), std::string(3000, ' '));
    ResetSysCtlState();
  }
  // The body runs before the members are destroyed, so the state is reset while the drives and
  // WSID are still in place.
  ~FlowRecord() override { ResetSysCtlState(); }
  std::string ControlFile() const { return drives_.c() + "/QVFDSC01"; }
  // Field n as stored: right-trimmed by the reader, so padded back to its width here.
  static std::string Stored(int n) {
    std::string f = SysCtlFld(n);
    // The size is tested first because 10 - f.size() is unsigned and would wrap for a longer
    // field.
    return f + std::string(f.size() < 10 ? 10 - f.size() : 0, ' ');
  }
  testenv::TempDrives drives_;
  testenv::ScopedEnv wsid_;
};

TEST_F(FlowRecord, EmptyListPushSave) {
  FlowArray flow{};
  // Starting at 9 proves that loading an empty list sets both to 0.
  int cur = 9, count = 9;
  EXPECT_EQ(FlowLoad(flow, cur, count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(cur, 0);
  ASSERT_EQ(FlowPush(flow, 6450, 2, count, cur), 0);
  EXPECT_EQ(FlowSave(flow, cur, count), 0);
  // Columns 1-4 hold the id, column 5 the state and column 6 the mark, * for the current entry and
  // N for the others.
  EXPECT_EQ(Stored(168), "64502*    ");
  for (int n = 169; n <= 192; ++n) EXPECT_EQ(Stored(n), kBlank10) << n;
  // Saving changes the record in memory only; the caller's write-through stores it.
  EXPECT_EQ(testenv::ReadFile(ControlFile()), std::string(3000, ' '));
  // The W makes this call write the whole record to disk, so the list saved earlier goes out along
  // with field 219.
  SetSysCtlFld(219, "X", "W");
  const std::string file = testenv::ReadFile(ControlFile());
  ASSERT_EQ(file.size(), 3000u);
  // Field n starts at byte (n - 1) * 10, which puts field 168 at 1670.
  EXPECT_EQ(file.substr(167 * 10, 10), "64502*    ");
  EXPECT_EQ(file.substr(168 * 10, 24 * 10), std::string(240, ' '));
}

TEST_F(FlowRecord, LoadTruncatePushSave) {
  SetSysCtlFld(168, "75  3N", "");
  SetSysCtlFld(169, "85  4*", "");
  SetSysCtlFld(170, "65503N", "");
  FlowArray flow{};
  int cur = 0, count = 0;
  FlowLoad(flow, cur, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(cur, 2);
  EXPECT_EQ(flow[3].id, 6550);
  EXPECT_EQ(flow[3].state, 3);
  // Cutting after entry 2 drops 6550, so the push reuses entry 3 and field 170 changes from 65503N
  // to 64502N. The mark stays on 85.
  EXPECT_EQ(FlowTruncate(flow, cur, count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(FlowPush(flow, 6450, 2, count, cur), 0);
  EXPECT_EQ(cur, 2);
  FlowSave(flow, cur, count);
  EXPECT_EQ(Stored(168), "75  3N    ");
  EXPECT_EQ(Stored(169), "85  4*    ");
  EXPECT_EQ(Stored(170), "64502N    ");
  EXPECT_EQ(Stored(171), kBlank10);
}

TEST_F(FlowRecord, LoadReadsWhatIsStored) {
  struct Case {
    const char* name;
    std::vector<std::string> fields;  // from field 168
    // The cases show that a blank field ends the list even if more follow, while text that is not
    // a number still counts as an entry with id 0 and state 0.
    int count, cur, id1, state1;
  } cases[] = {
      {"two current marks: the later wins", {"1   2*", "2   2N", "3   2*"}, 3, 3, 1, 2},
      {"no mark", {"1   2N", "2   2N"}, 2, 0, 1, 2},
      {"not numeric loads as 0", {"ab  x*"}, 1, 1, 0, 0},
      {"blanks around the id", {" 12 3N"}, 1, 0, 12, 3},
      {"an empty field ends the list", {"1   2N", "", "3   2*"}, 1, 0, 1, 2},
      {"short field", {"7"}, 1, 0, 7, 0},
  };
  for (const auto& c : cases) {
    // All 25 fields are blanked, because a shorter case would otherwise pick up entries of the one
    // before.
    for (int n = 168; n <= 192; ++n) SetSysCtlFld(n, kBlank10, "");
    for (size_t i = 0; i < c.fields.size(); ++i)
      SetSysCtlFld(168 + static_cast<int>(i), c.fields[i], "");
    FlowArray flow{};
    int cur = -1, count = -1;
    FlowLoad(flow, cur, count);
    EXPECT_EQ(count, c.count) << c.name;
    EXPECT_EQ(cur, c.cur) << c.name;
    EXPECT_EQ(flow[1].id, c.id1) << c.name;
    EXPECT_EQ(flow[1].state, c.state1) << c.name;
  }
}

TEST_F(FlowRecord, FullListStopsAtField192) {
  for (int n = 168; n <= 192; ++n) SetSysCtlFld(n, std::to_string(n) + " 3N", "");
  // Its mark would also make cur nonzero if the loader went one field too far.
  SetSysCtlFld(193, "9999 3*", "");  // beyond the list: never read
  FlowArray flow{};
  int cur = 0, count = 0;
  FlowLoad(flow, cur, count);
  EXPECT_EQ(count, 25);
  EXPECT_EQ(cur, 0);
  EXPECT_EQ(flow[25].id, 192);
  EXPECT_EQ(FlowPush(flow, 1, 2, count, cur), 1);
  SetSysCtlFld(193, "", "");
}

TEST_F(FlowRecord, SaveCutsLongIdsAndCurrentIdReadsTheMark) {
  FlowArray flow{};
  int count = 0, cur = 0;
  // The id field has room for four digits, so 12345 is stored as 1234 followed by the state 3.
  FlowPush(flow, 12345, 3, count, cur);
  FlowPush(flow, 85, 4, count, cur);
  FlowPush(flow, 6500, 3, count, cur);
  cur = 2;
  FlowSave(flow, cur, count);
  EXPECT_EQ(Stored(168), "12343N    ");
  EXPECT_EQ(Stored(169), "85  4*    ");
  EXPECT_EQ(Stored(170), "65003N    ");
  int id = -1;
  // FlowCurrentId looks for the mark in the record, not in the array, so a change of cur counts
  // only after FlowSave. Saving with cur 0 writes no mark, and the id found is then 0.
  EXPECT_EQ(FlowCurrentId(id), 0);
  EXPECT_EQ(id, 85);
  FlowSave(flow, 0, count);
  EXPECT_EQ(FlowCurrentId(id), 0);
  EXPECT_EQ(id, 0);
}

TEST_F(FlowRecord, CalcControlFileName) {
  SetSysCtlFld(18, "JR", "");
  SetSysCtlFld(21, "002", "");
  std::string name;
  CalcCtlFileName(name);
  // The name is field 18, then CLC, then field 21, placed in the work directory.
  EXPECT_EQ(name, WorkDir() + "JRCLC002");
}

}  // namespace
