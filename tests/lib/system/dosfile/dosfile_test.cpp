/*
 * Exercises OpenCloseDOSFile, one entry point that opens, looks up, closes and deletes files by
 * action code and keeps a table of the names and numbers it handed out. The tests compare its
 * return value, the arguments it writes back and the table, and turn to the basic layer below to
 * see which numbers are really open. Opening a listed name again leads back to the same number, so
 * several tests depend on what earlier steps left open. Trace settings and captured lines are
 * shared state too, and tests that count lines empty them before each call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "lib/system/dosfile.h"
#include "lib/system/trace.h"
#include "platform/dos/basicfile.h"
#include "tests/support/trace_lines.h"
#include "tests/support/workstation.h"

namespace {

// OpenCloseDOSFile writes into its name, mode and length arguments, so both helpers give it local
// copies and drop what comes back. Tests that check those values call it directly.
struct DosFileTest : testenv::TracedWorkstationTest {
  // Action 0 with the given mode and record length; returns the result, fills no.
  int Open(const std::string& name, int mode, int recLen, int flags, int& no) {
    std::string n = name;
    no = 0;
    return OpenCloseDOSFile(kDosFileOpen, no, n, mode, recLen, flags);
  }
  int Act(int action, int& no) {
    std::string n;
    int mode = 0, recLen = 0;
    return OpenCloseDOSFile(action, no, n, mode, recLen, 0);
  }
  // Entries are numbered from 1 to kDosFileEntries inclusive, and an empty name marks a free one.
  int TableCount() {
    int n = 0;
    for (int i = 1; i <= kDosFileEntries; ++i) n += !DosFileTableEntry(i).name.empty();
    return n;
  }
};

TEST_F(DosFileTest, SameNameTwiceIsOpenedOnce) {
  int no1 = 0, no2 = 0;
  ASSERT_EQ(Open("A.DAT", 0x4320, 0, 0, no1), 0);
  std::string name = "A.DAT";
  // Mode and length differ from the first open on purpose: both come back replaced by what the
  // entry holds, 0x4320 and -1, so the first open decides and the second request changes nothing.
  int mode = kModeInput, recLen = 77;
  ASSERT_EQ(OpenCloseDOSFile(kDosFileOpen, no2, name, mode, recLen, 0), 0);
  EXPECT_EQ(no2, no1);
  EXPECT_EQ(mode, 0x4320);
  EXPECT_EQ(recLen, -1);
  EXPECT_EQ(basic::OpenFileNumbers().size(), 1u);
  // Names are compared exactly: another spelling is another entry.
  int no3 = 0;
  ASSERT_EQ(Open("a.dat", kModeBinary | 0x4100, 0, 0, no3), 0);
  EXPECT_NE(no3, no1);
  EXPECT_EQ(TableCount(), 2);
}

TEST_F(DosFileTest, RecordLengthRules) {
  struct Case { int mode; int recLen; int want; };
  // -1 stands for no record length. A binary file drops the 50 it was given, and 0 turns into -1
  // for random and output files, while 64 and 10 pass through unchanged.
  Case cases[] = {{kModeBinary, 50, -1}, {kModeRandom, 0, -1}, {kModeRandom, 64, 64},
                  {kModeOutput, 0, -1},  {kModeOutput, 10, 10}};
  int i = 0;
  for (auto& c : cases) {
    std::string name = "R" + std::to_string(i++) + ".DAT";
    int no = 0, mode = c.mode, recLen = c.recLen;
    ASSERT_EQ(OpenCloseDOSFile(kDosFileOpen, no, name, mode, recLen, 0), 0) << name;
    EXPECT_EQ(recLen, c.want) << name;
  }
}

TEST_F(DosFileTest, MustExistOnAMissingFileIs53AndChangesNothing) {
  // Starts at 99 so that the 0 expected below proves the number is cleared when the open fails.
  int no = 99;
  std::string name = "NONE.DAT";
  int mode = kModeInput | 0x0100, recLen = 0;
  EXPECT_EQ(OpenCloseDOSFile(kDosFileOpen, no, name, mode, recLen, kDosFileMustExist), 53);
  EXPECT_EQ(no, 0);
  EXPECT_EQ(TableCount(), 0);
  EXPECT_EQ(Trace().LastDosError, 53);
  EXPECT_EQ(Trace().LastDosFile, "NONE.DAT");
  // Without the flag an output file is simply created.
  mode = kModeOutput;
  EXPECT_EQ(OpenCloseDOSFile(kDosFileOpen, no, name, mode, recLen, 0), 0);
  EXPECT_TRUE(std::filesystem::exists(ws.work() + "/NONE.DAT"));
}

TEST_F(DosFileTest, OpenErrorsAreTrappedWithTheirNumbers) {
  // 1000 is enough for the error line and lies below 1500, where successful opens begin to be
  // traced, so one line for each failure is what should arrive.
  Trace().TraceLevel = 1000;
  struct Case { const char* name; int mode; int err; };
  Case cases[] = {{"NODIR\\X.DAT", kModeOutput, 76}, {"X?.DAT", kModeOutput, 64},
                  {"MISSING.DAT", kModeInput, 53},   {"Q:\\X.DAT", kModeOutput, 68},
                  {"X.DAT", 0x40, 54}};
  for (auto& c : cases) {
    lines.clear();
    int no = 5;
    EXPECT_EQ(Open(c.name, c.mode, 0, 0, no), c.err) << c.name;
    EXPECT_EQ(no, 0);
    EXPECT_EQ(Trace().LastDosError, c.err);
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0], "Error Trace, proc:LWDBXXOC/OpenCloseDOSFile% 0" + NumText(c.err));
  }
  EXPECT_EQ(TableCount(), 0);
}

TEST_F(DosFileTest, ToEndPositionsBinaryFilesOnlyAndRewindOnlyOpenFiles) {
  testenv::WriteFile(ws.work() + "/B.BIN", "12345");
  testenv::WriteFile(ws.work() + "/T.TXT", "one\r\ntwo\r\n");
  int no = 0;
  ASSERT_EQ(Open("B.BIN", kModeBinary, 0, kDosFileToEnd, no), 0);
  long pos = 0;
  basic::SeekPos(no, pos);
  // Positions count from 1: the five bytes occupy 1 to 5, and the end, where the next byte would
  // go, is 6.
  EXPECT_EQ(pos, 6);
  basic::Seek(no, 2);
  int again = 0;
  // The file is still open at position 2. The repeated open reuses it but applies the flag once
  // more, which moves the position back to 6.
  ASSERT_EQ(Open("B.BIN", kModeBinary, 0, kDosFileToEnd, again), 0);
  basic::SeekPos(again, pos);
  EXPECT_EQ(pos, 6);

  int t = 0;
  // kDosFileToEnd has no effect on an input file. If it had, the read below would find no line
  // left.
  ASSERT_EQ(Open("T.TXT", kModeInput, 0, kDosFileRewind | kDosFileToEnd, t), 0);
  std::string line;
  ASSERT_EQ(basic::LineInput(t, line), 0);
  EXPECT_EQ(line, "one");
  // The reused entry keeps its read position after the first line, so the next read gives the
  // second.
  ASSERT_EQ(Open("T.TXT", kModeInput, 0, kDosFileToEnd, t), 0);  // no rewind asked
  ASSERT_EQ(basic::LineInput(t, line), 0);
  EXPECT_EQ(line, "two");
  ASSERT_EQ(Open("T.TXT", kModeInput, 0, kDosFileRewind, t), 0);
  ASSERT_EQ(basic::LineInput(t, line), 0);
  EXPECT_EQ(line, "one");
}

TEST_F(DosFileTest, CloseDeleteLookUpAndCloseAll) {
  int a = 0, b = 0;
  ASSERT_EQ(Open("A.DAT", kModeOutput, 0, 0, a), 0);
  ASSERT_EQ(Open("B.DAT", kModeRandom, 32, 0, b), 0);
  // Opened past the table, to show how the close actions treat a number that OpenCloseDOSFile
  // never gave out.
  int direct = basic::FreeFile();
  ASSERT_EQ(basic::Open("D.DAT", direct, basic::Mode::Output), 0);

  std::string name = "junk";
  int mode = 0, recLen = 0;
  int look = b;
  EXPECT_EQ(OpenCloseDOSFile(kDosFileLookUp, look, name, mode, recLen, 0), 0);
  EXPECT_EQ(name, "B.DAT");
  EXPECT_EQ(mode, kModeRandom);
  EXPECT_EQ(recLen, 32);
  // 200 belongs to no entry. The answer is -1 instead of an error number, and the name is emptied
  // so that the B.DAT of the previous look-up cannot linger in it.
  look = 200;
  EXPECT_EQ(OpenCloseDOSFile(kDosFileLookUp, look, name, mode, recLen, 0), -1);
  EXPECT_EQ(name, "");

  int d = direct;
  EXPECT_EQ(Act(kDosFileClose, d), 0);  // not in the table: closed, number kept
  EXPECT_EQ(d, direct);
  EXPECT_FALSE(basic::IsOpen(direct));

  // A listed number is set to 0 once closed, unlike the unlisted one above, so the caller cannot
  // go on using it.
  EXPECT_EQ(Act(kDosFileClose, a), 0);
  EXPECT_EQ(a, 0);
  EXPECT_TRUE(std::filesystem::exists(ws.work() + "/A.DAT"));
  EXPECT_EQ(Act(kDosFileCloseDelete, b), 0);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(std::filesystem::exists(ws.work() + "/B.DAT"));
  EXPECT_EQ(TableCount(), 0);

  ASSERT_EQ(Open("A.DAT", kModeAppend, 0, 0, a), 0);
  ASSERT_EQ(basic::Open("D.DAT", direct, basic::Mode::Append), 0);
  // Closing everything needs no number, and it reaches the directly opened D.DAT as well as the
  // listed A.DAT.
  int none = 0;
  EXPECT_EQ(Act(kDosFileCloseAll, none), 0);
  EXPECT_TRUE(basic::OpenFileNumbers().empty());
  EXPECT_EQ(TableCount(), 0);
}

TEST_F(DosFileTest, AFailedDeleteStillFreesTheEntry) {
  int a = 0;
  ASSERT_EQ(Open("A.DAT", kModeOutput, 0, 0, a), 0);
  // Taking the file away while it is open lets the close succeed and the delete after it fail with
  // 53.
  std::filesystem::remove(ws.work() + "/A.DAT");
  EXPECT_EQ(Act(kDosFileCloseDelete, a), 53);
  EXPECT_EQ(TableCount(), 0);
  int again = 0;
  ASSERT_EQ(Open("A.DAT", kModeOutput, 0, 0, again), 0);  // a fresh open, not a stale number
  EXPECT_TRUE(basic::IsOpen(again));
}

TEST_F(DosFileTest, AFullTableLeavesTheFileOpenButUnlisted) {
  int no = 0;
  for (int i = 1; i <= kDosFileEntries; ++i)
    ASSERT_EQ(Open("F" + std::to_string(i) + ".DAT", kModeOutput, 0, 0, no), 0);
  int extra = 0;
  // A full table is not an error: the caller gets a working number, and only a later look-up gives
  // -1. A missing entry therefore does not prove that a file is closed.
  ASSERT_EQ(Open("EXTRA.DAT", kModeOutput, 0, 0, extra), 0);
  EXPECT_TRUE(basic::IsOpen(extra));
  EXPECT_EQ(TableCount(), kDosFileEntries);
  std::string name;
  int mode = 0, recLen = 0;
  EXPECT_EQ(OpenCloseDOSFile(kDosFileLookUp, extra, name, mode, recLen, 0), -1);
}

TEST_F(DosFileTest, TraceLinesFromLevel1500ButNeverForTheTraceFile) {
  struct Case { int level; const char* name; bool traced; };
  std::filesystem::create_directories(ws.c() + "/T");
  // 1500 is the threshold, so 1499 stays silent. WKDSPM01.TMP is exempt even at 19000, with a path
  // in front of it or in lower case.
  Case cases[] = {{1500, "A.DAT", true},         {1499, "A.DAT", false},
                  {1500, "WKDSPM01.TMP", false}, {19000, "C:\\T\\WKDSPM01.TMP", false},
                  {19000, "wkdspm01.tmp", false}};
  for (auto& c : cases) {
    lines.clear();
    Trace().TraceLevel = c.level;
    int no = 0;
    ASSERT_EQ(Open(c.name, 0x1320, 0, 0, no), 0);
    if (c.traced) {
      ASSERT_EQ(lines.size(), 1u);
      // The mode word is written in hexadecimal without a prefix, 0x1320 as 1320, and the length
      // is the stored -1, not the 0 that was passed.
      EXPECT_EQ(lines[0], "OCDOSFile:( 0)file=" + std::string(c.name) + ";" + NumText(no) +
                              ";1320;-1");
    } else {
      EXPECT_TRUE(lines.empty()) << c.name << " " << c.level;
    }
    // Frees the entry so that A.DAT is opened afresh in the next case. Anything this close traces
    // is dropped by the clear at the top of the loop.
    Act(kDosFileClose, no);
  }
  // The error trace is not written for the trace file either.
  lines.clear();
  Trace().TraceLevel = 19000;
  int no = 0;
  EXPECT_EQ(Open("NODIR\\WKDSPM01.TMP", kModeAppend, 0, 0, no), 76);
  EXPECT_TRUE(lines.empty());
}

TEST_F(DosFileTest, ExclusiveModeWordKeepsOthersOut) {
  int no = 0;
  ASSERT_EQ(Open("X.DAT", 0x1320, 0, 0, no), 0);
  // A second OpenCloseDOSFile call would just return the listed number, so the rival open goes
  // through the basic layer with a number of its own. It is refused with 70 even though it only
  // wants to read.
  int other = basic::FreeFile();
  EXPECT_EQ(basic::Open("X.DAT", other, basic::Mode::Input), 70);
}

}  // namespace
