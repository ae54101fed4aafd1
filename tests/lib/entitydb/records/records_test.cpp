// Record layouts and the lock-conflict table, without files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/locks.h"
#include "lib/entitydb/records.h"
#include "tests/support/testenv.h"

namespace {

// The parent record is 32 bytes: two for the structure code, three for the entity code, three
// blanks, sixteen more blanks and eight zero bytes for the lock counters. Codes that are too long
// are cut, so "FDX" and "ABCD" give "FD" and "ABC". A state record is 2 + 16 + 1 = 19 bytes, and
// "New York State Tax" keeps its first sixteen characters, ending in the "T" before the flag "X".
TEST(EntityDbRecords, LayoutsOfNewRecords) {
  struct Case {
    const char* what;
    std::string got;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"parent record", MakeParentRecord("CA", "A01"),
       std::string("CAA01   ") + std::string(16, ' ') + std::string(8, '\0')},
      {"parent record, long codes cut", MakeParentRecord("FDX", "ABCD"),
       std::string("FDABC   ") + std::string(16, ' ') + std::string(8, '\0')},
      {"subsidiary record", MakeSubRecord("FD", "P1", "S"), "FDP1 S  "},
      {"state record, name cut to 16", MakeStateRecord("NY", "New York State Tax", "X"),
       "NYNew York State TX"},
      {"state record, blanks padded", MakeStateRecord("F", "", ""), "F" + std::string(18, ' ')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got, c.want) << c.what;
  }
  // The literals above fix the bytes. These two checks tie the length constants to them, so a
  // changed constant cannot drift away from what the makers build.
  EXPECT_EQ(MakeParentRecord("FD", "A").size(), size_t(kParentRecLen));
  EXPECT_EQ(MakeStateRecord("FD", "Federal", "").size(), size_t(kStateRecLen));
}

TEST(EntityDbRecords, EntityFieldsTileTheRecord) {
  // Positions count from 1. The variable holds the byte where the next field has to begin, so a
  // gap, an overlap or a field out of order fails at that field, and the final check catches bytes
  // left over at the end.
  int pos = 1;
  for (RecField f : kEntityFields) {
    EXPECT_EQ(f.pos, pos) << "field at " << f.pos;
    pos += f.width;
  }
  EXPECT_EQ(pos - 1, kEntityRecLen);
}

TEST(EntityDbRecords, FieldAccess) {
  std::string rec = "AB";
  // Position 4 lies past the end of "AB", so the record grows: a blank fills position 3, "xyz"
  // goes into 4 to 6 and the "w" beyond the width of 3 is dropped.
  SetField(rec, RecField{4, 3}, "xyzw");
  EXPECT_EQ(rec, "AB xyz");
  // Reading past the end never fails. Position 5 finds "yz" and two blanks complete the width of
  // 4, while position 10 lies wholly outside and gives blanks only.
  EXPECT_EQ(Field(rec, RecField{5, 4}), "yz  ");
  EXPECT_EQ(Field(rec, RecField{10, 2}), "  ");
  EXPECT_EQ(SizedRecord("ABCDEF", 4), "ABCD");
  EXPECT_EQ(SizedRecord("AB", 4), "AB  ");
}

TEST(EntityDbRecords, FileNamesArePaddedTo65) {
  testenv::ScopedEnv gid("GID", "F:\\QVDATA\\ABC\\");
  std::string name = DbFileName("GID", "dbentrec.btv");
  EXPECT_EQ(name.size(), size_t(kDbFileNameLen));
  // The folder takes 14 characters and the file name 12, so the blank at offset 26 is the first of
  // the padding and nothing else may follow it.
  EXPECT_EQ(name.substr(0, 27), "F:\\QVDATA\\ABC\\dbentrec.btv ");
  EXPECT_EQ(name.find_first_not_of(' ', 27), std::string::npos);
}

// Counters as a parent record holds them: byte n of the list is lock kind n.
std::string WithCounts(std::vector<int> counts) {
  std::string rec = MakeParentRecord("CA", "A01");
  // Offset 24 skips the codes and blanks, so the first count lands on the counter of kind 1.
  // Counts not given stay zero. A list of more than eight would write past the record.
  for (size_t i = 0; i < counts.size(); ++i) rec[24 + i] = static_cast<char>(counts[i]);
  return rec;
}

// Each row sets some counters and asks whether a lock of the given kind is refused. Rows with a
// single counter set show that this counter alone decides. Rows with all the untested counters
// set, such as kind 6 with everything but counter 3, show that the others are ignored.
TEST(EntityDbLocks, ConflictTable) {
  struct Case {
    int kind;
    std::vector<int> counts;  // counters 1..8
    const char* structure;
    bool refused;
  };
  const std::vector<Case> cases = {
      // kind 0 tests 1, 2, 3, 5
      {0, {}, "CA", false},
      {0, {1}, "CA", true},
      {0, {0, 1}, "SE", true},
      {0, {0, 0, 1}, "FD", true},
      {0, {0, 0, 0, 1}, "CA", false},
      {0, {0, 0, 0, 0, 1}, "CA", true},
      {0, {0, 0, 0, 0, 0, 1, 1, 1}, "CA", false},
      // kind 1 tests 3, 5
      {1, {1, 1, 0, 1}, "CA", false},
      {1, {0, 0, 1}, "CA", true},
      {1, {0, 0, 0, 0, 1}, "CA", true},
      // kind 2 tests 2, 3 except in "SE"
      {2, {0, 1}, "CA", true},
      {2, {0, 1}, "FD", true},
      {2, {0, 1}, "SE", false},
      {2, {0, 0, 1}, "SE", false},
      {2, {0, 0, 1}, "NY", true},
      {2, {1, 0, 0, 1, 1, 1, 1, 1}, "FD", false},
      // kind 3 tests 1, 4, 6, 7, 8, and 2, 3 except in "SE"
      {3, {1}, "SE", true},
      {3, {0, 0, 0, 1}, "SE", true},
      {3, {0, 0, 0, 0, 1}, "SE", false},
      {3, {0, 0, 0, 0, 0, 1}, "CA", true},
      {3, {0, 0, 0, 0, 0, 0, 1}, "CA", true},
      {3, {0, 0, 0, 0, 0, 0, 0, 1}, "CA", true},
      {3, {0, 1, 1}, "SE", false},
      {3, {0, 1}, "CA", true},
      {3, {0, 0, 1}, "FD", true},
      // kind 4 tests 3, 4
      {4, {1, 1, 0, 0, 1, 1, 1, 1}, "CA", false},
      {4, {0, 0, 1}, "CA", true},
      {4, {0, 0, 0, 1}, "CA", true},
      // kind 5 tests nothing
      {5, {255, 255, 255, 255, 255, 255, 255, 255}, "CA", false},
      // kind 6 tests 3
      {6, {1, 1, 0, 1, 1, 1, 1, 1}, "CA", false},
      {6, {0, 0, 1}, "SE", true},
      // kind 7 tests 3, 7, 8
      {7, {1, 1, 0, 1, 1, 1}, "CA", false},
      {7, {0, 0, 0, 0, 0, 0, 1}, "CA", true},
      {7, {0, 0, 0, 0, 0, 0, 0, 1}, "CA", true},
      {7, {0, 0, 1}, "CA", true},
      // kind 8 tests 3, 7
      {8, {0, 0, 0, 0, 0, 0, 0, 1}, "CA", false},
      {8, {0, 0, 0, 0, 0, 0, 1}, "CA", true},
      {8, {0, 0, 1}, "CA", true},
      // any other kind is always refused
      {9, {}, "CA", true},
      {-1, {}, "CA", true},
  };
  for (const auto& c : cases) {
    std::string counts;
    // The counters are joined into text only so that a failing row can be told from the others of
    // its kind.
    for (int n : c.counts) counts += std::to_string(n) + ",";
    EXPECT_EQ(LockConflict(WithCounts(c.counts), c.kind, c.structure), c.refused)
        << "kind " << c.kind << " counters " << counts << " in " << c.structure;
  }
}

TEST(EntityDbLocks, CountsReadAsUnsignedBytes) {
  // Where char is signed, 200 and 255 are stored as negative values, so the reader has to go
  // through an unsigned byte to return them as written. Kinds 0 and 9 fall outside the eight
  // counters and read as 0.
  std::string rec = WithCounts({0, 200, 0, 0, 0, 0, 0, 255});
  EXPECT_EQ(LockCount(rec, 2), 200);
  EXPECT_EQ(LockCount(rec, 8), 255);
  EXPECT_EQ(LockCount(rec, 0), 0);
  EXPECT_EQ(LockCount(rec, 9), 0);
}

}  // namespace
