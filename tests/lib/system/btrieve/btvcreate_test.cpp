/*
 * Checks how file and key specifications are built byte by byte, and how files are created from
 * them through the record-manager wrapper. The specification tests compare returned strings with
 * tables of expected numbers and need no workstation. The others set up a BtvGroup first, join one
 * file part and one key part into a specification, and create files in the group's data directory.
 * Small helpers then open, use and close such a file, so that a test can tell a kept file from a
 * replaced one by its record count.
 */
#include <gtest/gtest.h>

#include "lib/system/btvcreate.h"
#include "lib/system/btrieve.h"
#include "lib/system/trace.h"
#include "platform/dos/basicfile.h"
#include "platform/recmgr/recmgr.h"
#include "tests/support/group_workstation.h"
#include "tests/support/trace_lines.h"

namespace {

// A workstation with group ABC; the record manager's state fresh before and after.
struct BtvGroup {
  // The group member is built before this body runs and destroyed after the destructor's body, so
  // both resets happen while the workstation exists.
  BtvGroup() { Reset(); }
  ~BtvGroup() { Reset(); }
  static void Reset() {
    recmgr::ResetRecMgrState();
    ResetBtrieveState();
  }
  testenv::GroupWorkstation group;
};

// The casts to unsigned char prevent sign extension: 1010 is stored as 0xF2, 0x03, and 0xF2 could
// otherwise turn negative.
int U16(const std::string& s, size_t at) {
  return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

struct FileSpecCase {
  int recLen, nKeys, nSegs, autoInc, varLen;
  size_t size;
  int page, keys, flags;
};

TEST(BtvCreate, FileSpecification) {
  // The expected pages fit record length + 6 + 8 per segment, rounded up to a multiple of 512. So
  // 1010 + 6 + 8 = 1024 fits exactly, while 1011 gives 1025 and needs 1536.
  const FileSpecCase cases[] = {
      {102, 2, 3, 0, 0, 16, 512, 2, 8},    // 24 + 102 + 6 = 132
      {506, 1, 1, 0, 0, 16, 1024, 1, 8},   // exactly 520: one page more
      {1010, 1, 1, 0, 0, 16, 1024, 1, 8},  // exactly 1024 stays 1024
      {1011, 1, 1, 0, 0, 16, 1536, 1, 8},
      {102, 1, 0, 0, 1, 16, 516, 1, 9},    // variable length: +4 and flag 1
      {93, 1, 1, 1, 0, 32, 512, 2, 8},     // auto-increment key appended
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recLen);
    std::string s = BTFileSpec(c.recLen, c.nKeys, c.nSegs, c.autoInc, c.varLen);
    ASSERT_EQ(s.size(), c.size);
    EXPECT_EQ(U16(s, 0), c.recLen);
    EXPECT_EQ(U16(s, 2), c.page);
    EXPECT_EQ(U16(s, 4), c.keys);
    EXPECT_EQ(U16(s, 10), c.flags);
    EXPECT_EQ(s.substr(6, 4), std::string(4, '\0'));
    EXPECT_EQ(s.substr(12, 4), std::string(4, '\0'));
    // The auto-increment key adds 16 bytes and raises the key count from 1 to 2. It covers the 4
    // bytes at position 1 and has flag 256 and type 15.
    if (c.autoInc == 1) {
      std::string k = s.substr(16);
      EXPECT_EQ(U16(k, 0), 1);
      EXPECT_EQ(U16(k, 2), 4);
      EXPECT_EQ(U16(k, 4), 256);
      EXPECT_EQ(k[10], 15);
    }
  }
}

struct KeySpecCase {
  int pos, len, dup, mod, ext, seg;
  int flags, type;
};

TEST(BtvCreate, KeySpecification) {
  // dup adds 1, mod 2 and seg 16, so the third row gives 19. ext follows another rule: both 1 and
  // 14 add 256, and the value itself goes into byte 10 as the type.
  const KeySpecCase cases[] = {
      {1, 14, 0, 1, 0, 0, 2, 0},
      {13, 2, 0, 0, 1, 0, 256, 1},
      {1, 3, 1, 1, 0, 1, 1 + 2 + 16, 0},
      {4, 5, 2, -1, 0, 2, 0, 0},  // flags count only when exactly 1
      {1, 8, 1, 0, 14, 0, 1 + 256, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pos * 100 + c.len);
    std::string k = BTKeySpec(c.pos, c.len, c.dup, c.mod, c.ext, c.seg);
    ASSERT_EQ(k.size(), 16u);
    EXPECT_EQ(U16(k, 0), c.pos);
    EXPECT_EQ(U16(k, 2), c.len);
    EXPECT_EQ(U16(k, 4), c.flags);
    EXPECT_EQ(k[10], c.type);
    EXPECT_EQ(k.substr(6, 4) + k.substr(11), std::string(9, '\0'));
  }
}

// Inserts one record into a file of 10-byte records keyed on its first 4 bytes.
int InsertOne(const std::string& file, const std::string& rec) {
  // The key string carries the file name for the open and then the record's first 4 bytes. The
  // insert's status is returned, and the file is closed even if the insert failed.
  int slot = 0, len = 0;
  std::string key = file;
  int st = BtrieveFar(kOpOpen, slot, nullptr, len, key, 0);
  if (st) return st;
  std::string data = rec;
  len = static_cast<int>(data.size());
  key = rec.substr(0, 4);
  st = BtrieveFar(kOpInsert, slot, data.data(), len, key, 0);
  len = 0;
  BtrieveFar(kOpClose, slot, nullptr, len, key, 0);
  return st;
}

// Returns the number of records, or the negated status on failure, which can't be mistaken for a
// count. Two bytes of the count are enough for the 0 or 1 record used here.
int RecordCount(const std::string& file, int& recLen) {
  int slot = 0, len = 0;
  std::string key = file;
  int st = BtrieveFar(kOpOpen, slot, nullptr, len, key, 0);
  if (st) return -st;
  std::string buf;
  st = BtStat(slot, buf);
  len = 0;
  BtrieveFar(kOpClose, slot, nullptr, len, key, 0);
  if (st) return -st;
  EXPECT_EQ(buf.size(), 80u);
  recLen = U16(buf, 0);
  return static_cast<int>(U16(buf, 6));
}

TEST(BtvCreate, CreateHandlesAnExistingFile) {
  BtvGroup g;
  const std::string file = "F:\\QVDATA\\ABC\\TEST.BTV";
  const std::string spec = BTFileSpec(10, 1, 1, 0, 0) + BTKeySpec(1, 4, 0, 0, 0, 0);
  ASSERT_EQ(CreateBtrieveFile(file, spec, 1), 0);  // new file, noOverwrite does not matter
  ASSERT_EQ(InsertOne(file, "AAAArecord"), 0);

  struct Case {
    int noOverwrite;
    int status;
    int recordsAfter;
  };
  // The order matters: the two refusals must come first, as they check that the inserted record
  // survives. The final 0 replaces the file and leaves it empty.
  const Case cases[] = {{1, kBtvFileExists, 1}, {-1, kBtvFileExists, 1}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noOverwrite);
    EXPECT_EQ(CreateBtrieveFile(file, spec, c.noOverwrite), c.status);
    int recLen = 0;
    EXPECT_EQ(RecordCount(file, recLen), c.recordsAfter);
    EXPECT_EQ(recLen, 10);
  }
}

TEST(BtvCreate, BlankPaddedNameAndBadSpecification) {
  BtvGroup g;
  // A fixed-width name field: the blanks after the name are not part of it.
  std::string padded = "F:\\QVDATA\\ABC\\PAD.BTV" + std::string(12, ' ');
  std::string spec = BTFileSpec(10, 1, 1, 0, 0) + BTKeySpec(1, 4, 0, 0, 0, 0);
  // Nothing exists yet, so this also shows that 0 works without a file to replace.
  ASSERT_EQ(CreateBtrieveFile(padded, spec, 0), 0);
  EXPECT_EQ(CreateBtrieveFile(padded, spec, 1), kBtvFileExists);
  EXPECT_EQ(CreateBtrieveFile(padded, spec, 0), 0);  // replaced
  // A key beyond the record is the record manager's refusal.
  std::string bad = BTFileSpec(10, 1, 1, 0, 0) + BTKeySpec(9, 4, 0, 0, 0, 0);
  // Position 9 with length 4 would reach byte 12 of a 10-byte record.
  EXPECT_EQ(CreateBtrieveFile("F:\\QVDATA\\ABC\\BAD.BTV", bad, 0), 19027);
}

TEST(BtvCreate, StatOfAClosedSlotFails) {
  BtvGroup g;
  std::string buf;
  EXPECT_NE(BtStat(5, buf), 0);
  // The buffer has its full 80 bytes even after a failure, so its size says nothing about success;
  // the status must be checked.
  EXPECT_EQ(buf.size(), 80u);
}

}  // namespace

namespace {

TEST(BtvCreate, FailedDeleteIsTrappedAndTraced) {
  BtvGroup g;
  const std::string file = "F:\\QVDATA\\ABC\\RO.BTV";
  const std::string spec = BTFileSpec(10, 1, 1, 0, 0) + BTKeySpec(1, 4, 0, 0, 0, 0);
  ASSERT_EQ(CreateBtrieveFile(file, spec, 0), 0);
  // The file is open as a numbered file of this program: the delete is refused.
  ASSERT_EQ(basic::Open(file, 7, basic::Mode::Binary), 0);
  std::vector<std::string> lines;
  testenv::TraceCapture capture(lines);
  Trace().TraceLevel = 1000;
  int st = CreateBtrieveFile(file, spec, 0);
  // The level, the capture and file 7 are all put back before the first check, so a failed
  // assertion can't leave them behind for later tests.
  Trace().TraceLevel = 0;
  capture.Stop();
  basic::Close(7);
  // The status is the file layer's own error number, passed on as it is and also recorded in the
  // trace state.
  EXPECT_EQ(st, basic::kErrFileAlreadyOpen);
  EXPECT_EQ(Trace().ErrorNumber, st);
  EXPECT_EQ(Trace().ErrorProcName, "LWBTCREA/CreateBtrieveFile%");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("LWBTCREA/CreateBtrieveFile%"), std::string::npos) << lines.back();
}

}  // namespace
