/*
 * Checks the record-file tool library from layout text to finished file. The first two tests work
 * in memory, on the create buffer built from a layout and on the text form of records. The last
 * one builds files on temporary drives, reads them back in key order, and checks the counts after
 * a good load and a failed one.
 */
#include <gtest/gtest.h>

#include "platform/recmgr/recmgr.h"
#include "tests/support/testenv.h"
#include "tools/rmtool/rmlib.h"

namespace {

// Low byte first: 512 (0x0200) becomes the bytes 00 02.
std::string Le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

TEST(RmLib, CreateBuffersFromLayoutText) {
  struct Case {
    const char* text;
    std::string want;  // "" = refused
  };
  const std::string z4(4, '\0'), z5(5, '\0');
  // The expected buffer is a 16-byte header followed by 16 bytes per key segment. The header
  // counts keys, not segments, so the first layout has 2 there but three segment blocks. In its
  // two-part key the first segment carries 16 on top of the flags 3, and the last carries 3 alone.
  // The second layout needs 8 + 1006 + 6 = 1020 bytes, hence a page of 1024; the third states its
  // page size itself.
  const Case cases[] = {
      // The page size follows the create rule: 3 segments x 8 + 102 + 6 = 132 -> 512.
      {"record 102\nkey 1:3\nkey 4:2 6:1 dup mod\n",
       Le16(102) + Le16(512) + Le16(2) + z4 + Le16(8) + z4 + Le16(1) + Le16(3) + Le16(0) + z4 + '\0' + z5 +
           Le16(4) + Le16(2) + Le16(16 | 3) + z4 + '\0' + z5 + Le16(6) + Le16(1) + Le16(3) + z4 + '\0' + z5},
      {"record 1006  # comment\nkey 13:2:int\n",
       Le16(1006) + Le16(1024) + Le16(1) + z4 + Le16(8) + z4 + Le16(13) + Le16(2) + Le16(256) + z4 + '\1' + z5},
      {"record 10\nvariable\npage 4096\nkey 1:4:auto\n",
       Le16(10) + Le16(4096) + Le16(1) + z4 + Le16(9) + z4 + Le16(1) + Le16(4) + Le16(256) + z4 + '\x0F' + z5},
      {"key 1:3\n", ""},
      {"record 10\nkey\n", ""},
      {"record 10\nkey 1:x\n", ""},
      {"record 10\nkey 1:2:float\n", ""},
      {"record ten\n", ""},
      {"records 10\n", ""},
  };
  for (const Case& c : cases) {
    std::string buffer, error;
    int st = rmtool::BuildCreateBuffer(c.text, buffer, error);
    if (c.want.empty()) {
      EXPECT_EQ(st, -1) << c.text;
      EXPECT_FALSE(error.empty()) << c.text;
    } else {
      EXPECT_EQ(st, 0) << c.text << error;
      EXPECT_EQ(buffer, c.want) << c.text;
    }
  }
}

TEST(RmLib, RecordTextRoundTrips) {
  struct Case {
    std::string line;
    int recLen;
    bool variable;
    std::string want;  // "" = refused
  };
  // A fixed record is padded with blanks to its length and refused when longer, while a variable
  // one may exceed it. An escape without two hex digits stays as plain text, so \x4 counts as
  // three characters and gets one blank.
  const Case cases[] = {
      {"AB", 4, false, "AB  "},
      {"A\\x00\\xFF\\\\", 4, false, std::string("A\0\xFF\\", 4)},
      {"ABCDE", 4, false, ""},
      {"ABCDEF", 4, true, "ABCDEF"},
      {"\\x4", 4, false, "\\x4 "},
  };
  for (const Case& c : cases) {
    std::string rec, error;
    int st = rmtool::DecodeRecord(c.line, c.recLen, c.variable, rec, error);
    if (c.want.empty()) {
      EXPECT_EQ(st, -1) << c.line;
      continue;
    }
    ASSERT_EQ(st, 0) << c.line;
    EXPECT_EQ(rec, c.want) << c.line;
    std::string back;
    // The bytes are compared, not the text, since AB and AB with two blanks decode to the same
    // record.
    ASSERT_EQ(rmtool::DecodeRecord(rmtool::EncodeRecord(rec), c.recLen, c.variable, back, error), 0);
    EXPECT_EQ(back, rec);
  }
}

TEST(RmLib, BuildReadEveryKeyAndStat) {
  testenv::TempDrives drives;
  recmgr::ResetRecMgrState();
  const std::string spec = "record 8\nkey 1:3 dup\nkey 4:2:int mod\n";
  const std::vector<std::string> lines = {"BBB\\x05\\x00b1", "AAA\\x01\\x00a1", "BBB\\xFF\\xFFb2"};
  std::string error;
  // Host paths and DOS names reach the same file.
  ASSERT_EQ(rmtool::BuildFile(drives.f() + "/Sample.btv", spec, lines, error), 0) << error;
  std::vector<std::string> byKey0, byKey1;
  ASSERT_EQ(rmtool::ReadByKey("F:\\SAMPLE.BTV", 0, byKey0, error), 0) << error;
  ASSERT_EQ(rmtool::ReadByKey(drives.f() + "/SAMPLE.BTV", 1, byKey1, error), 0) << error;
  auto rec = [](const std::string& line) {
    std::string r, e;
    rmtool::DecodeRecord(line, 8, false, r, e);
    return r;
  };
  EXPECT_EQ(byKey0, (std::vector<std::string>{rec(lines[1]), rec(lines[0]), rec(lines[2])}));
  // Key 1 is a signed integer, low byte first: the lines hold 5, 1 and -1, so the order is the
  // third, the second, the first. Under key 0 the two BBB records keep the order in which they
  // were loaded.
  EXPECT_EQ(byKey1, (std::vector<std::string>{rec(lines[2]), rec(lines[1]), rec(lines[0])}));
  rmtool::FileStats stats;
  ASSERT_EQ(rmtool::StatFile("F:\\SAMPLE.BTV", stats, error), 0) << error;
  EXPECT_EQ(stats.recordLength, 8);
  EXPECT_EQ(stats.records, 3);
  EXPECT_EQ(stats.distinct, (std::vector<long>{2, 3}));
  // A load that fails part-way inserts nothing.
  EXPECT_EQ(rmtool::InsertRecords("F:\\SAMPLE.BTV", {"CCC\\x07\\x00c1", "DDD\\x01\\x00d1"}, error),
            recmgr::kStatDuplicateKey);
  // The first new record is acceptable alone, but the second repeats the value 1 in key 1, which
  // allows no duplicates. A count still at 3 shows that the first did not stay either.
  ASSERT_EQ(rmtool::StatFile("F:\\SAMPLE.BTV", stats, error), 0);
  EXPECT_EQ(stats.records, 3);
  // A host path's folder is made for a new file.
  ASSERT_EQ(rmtool::BuildFile(drives.c() + "/NEW/DIR/X.BTV", spec, {"ZZZ\\x01\\x00zz"}, error), 0) << error;
  ASSERT_EQ(rmtool::ReadByKey("C:\\NEW\\DIR\\X.BTV", 0, byKey0, error), 0) << error;
  EXPECT_EQ(byKey0.size(), 1u);
  EXPECT_NE(rmtool::ReadByKey("F:\\NONE.BTV", 0, byKey0, error), 0);
  EXPECT_FALSE(error.empty());
  recmgr::ResetRecMgrState();
}

}  // namespace
