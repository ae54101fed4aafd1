/*
 * Opens, reads, writes and deletes files through the numbered BASIC file calls, with temporary
 * host directories standing for the DOS drives. The tests compare the returned run-time error
 * numbers, the state a call leaves behind and, for written files, the exact bytes on the host
 * after the number is closed. The table of open numbers is shared by the whole process, so the
 * fixture resets it around each of its tests. The mapping of host errors to BASIC errors is
 * checked last, without drives.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos/basicfile.h"
#include "tests/support/testenv.h"

namespace {

using basic::Access;
using basic::Mode;
using basic::Share;

// The drives are a member, so they exist before SetUp and outlive TearDown: both resets run while
// the directories are there. Some tests end with numbers still open, and others expect number 1 to
// be free at the start, so they depend on these resets.
struct BasicFiles : ::testing::Test {
  testenv::TempDrives drives;
  void SetUp() override { basic::ResetBasicFiles(); }
  void TearDown() override { basic::ResetBasicFiles(); }
};

TEST_F(BasicFiles, OpenErrorsCarryTheRunTimeErrorNumbers) {
  std::filesystem::create_directories(drives.c() + "/SUB");
  testenv::WriteFile(drives.c() + "/THERE.DAT", "x");
  struct Case { std::string name; Mode mode; Access access; int err; };
  // A wildcard, an inner blank and an empty name are all bad names, while climbing above the root
  // is a missing path. Binary with read access fails on a missing file just as Input does. The
  // last row is the control that must open.
  Case cases[] = {
      {"C:\\MISSING.DAT", Mode::Input, Access::Default, basic::kErrFileNotFound},
      {"C:\\MISSING.DAT", Mode::Binary, Access::Read, basic::kErrFileNotFound},
      {"C:\\NODIR\\X.DAT", Mode::Output, Access::Default, basic::kErrPathNotFound},
      {"C:\\*.DAT", Mode::Output, Access::Default, basic::kErrBadFileName},
      {"C:\\A?.DAT", Mode::Input, Access::Default, basic::kErrBadFileName},
      {"C:\\A B.DAT", Mode::Output, Access::Default, basic::kErrBadFileName},
      {"", Mode::Output, Access::Default, basic::kErrBadFileName},
      {"C:\\SUB", Mode::Input, Access::Default, basic::kErrPathFileAccess},
      {"Q:\\X.DAT", Mode::Output, Access::Default, basic::kErrDeviceUnavailable},
      {"C:\\..\\X.DAT", Mode::Output, Access::Default, basic::kErrPathNotFound},
      {"C:\\THERE.DAT", Mode::Input, Access::Default, 0},
  };
  for (auto& c : cases) {
    EXPECT_EQ(basic::Open(c.name, 1, c.mode, c.access), c.err) << c.name;
    // A failed open must leave number 1 unused, or the next row would meet an occupied number
    // instead of its own error.
    EXPECT_EQ(basic::IsOpen(1), c.err == 0) << c.name;
    basic::Close(1);
  }
  // A refused wildcard must not reach the host as a file with a substitute character in its name.
  EXPECT_FALSE(std::filesystem::exists(drives.c() + "/_.DAT"));
}

TEST_F(BasicFiles, FileNumbers) {
  EXPECT_EQ(basic::FreeFile(), 1);
  EXPECT_EQ(basic::Open("A.DAT", 0, Mode::Output), basic::kErrBadFileNumber);
  EXPECT_EQ(basic::Open("A.DAT", 256, Mode::Output), basic::kErrBadFileNumber);
  ASSERT_EQ(basic::Open("A.DAT", 1, Mode::Output), 0);
  // The number is what clashes here, not the file: B.DAT is a different name. The refusal leaves
  // the first open in place, so the number still reports A.DAT.
  EXPECT_EQ(basic::Open("B.DAT", 1, Mode::Output), basic::kErrFileAlreadyOpen);
  EXPECT_EQ(basic::FreeFile(), 2);
  EXPECT_EQ(basic::FileName(1), "A.DAT");
  EXPECT_EQ(basic::Close(1), 0);
  EXPECT_EQ(basic::Close(1), 0);  // closing a closed number is no error
  std::string line;
  EXPECT_EQ(basic::LineInput(1, line), basic::kErrBadFileNumber);
  EXPECT_EQ(basic::Print(7, "x"), basic::kErrBadFileNumber);
}

TEST_F(BasicFiles, LineInputSplitsAtCrLfCrAloneLfAloneAndStopsAtCtrlZ) {
  // CR LF counts as one break, so the doubled pair yields one empty line. The hex escape ends at
  // 1a only because "i" is no hex digit; a following word starting with a to f would be swallowed
  // into it.
  testenv::WriteFile(drives.c() + "/T.TXT", "one\r\ntwo\rthree\nfour\r\n\r\nlast\x1aignored");
  ASSERT_EQ(basic::Open("t.txt", 1, Mode::Input), 0);
  std::vector<std::string> want = {"one", "two", "three", "four", "", "last"};
  for (auto& w : want) {
    std::string line;
    ASSERT_EQ(basic::LineInput(1, line), 0);
    EXPECT_EQ(line, w);
  }
  // End of file is reported at the Ctrl-Z even though bytes still follow it in the host file.
  bool eof = false;
  ASSERT_EQ(basic::Eof(1, eof), 0);
  EXPECT_TRUE(eof);
  // A read past the end must leave the caller's string as it was.
  std::string line = "kept";
  EXPECT_EQ(basic::LineInput(1, line), basic::kErrInputPastEnd);
  EXPECT_EQ(line, "kept");
}

TEST_F(BasicFiles, LineInputReadsLinesLongerThanTheReadAhead) {
  // With no break in 200000 characters, the line has to be assembled from several reads. The
  // second line has no line end of its own and still counts as a line.
  std::string big(200000, 'x');
  testenv::WriteFile(drives.c() + "/BIG.TXT", big + "\r\nend");
  ASSERT_EQ(basic::Open("BIG.TXT", 3, Mode::Input), 0);
  std::string line;
  ASSERT_EQ(basic::LineInput(3, line), 0);
  EXPECT_EQ(line, big);
  ASSERT_EQ(basic::LineInput(3, line), 0);
  EXPECT_EQ(line, "end");
}

TEST_F(BasicFiles, OutputTruncatesAppendAddsWithCrLf) {
  testenv::WriteFile(drives.c() + "/LOG.TXT", "old contents\r\n");
  ASSERT_EQ(basic::Open("LOG.TXT", 1, Mode::Output), 0);
  ASSERT_EQ(basic::PrintLine(1, "first"), 0);
  // Print adds no line end, so "par" and "tial" join into one line.
  ASSERT_EQ(basic::Print(1, "par"), 0);
  ASSERT_EQ(basic::PrintLine(1, "tial"), 0);
  ASSERT_EQ(basic::Close(1), 0);
  ASSERT_EQ(basic::Open("LOG.TXT", 2, Mode::Append), 0);
  ASSERT_EQ(basic::PrintLine(2, "more"), 0);
  ASSERT_EQ(basic::Close(2), 0);
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/LOG.TXT"), "first\r\npartial\r\nmore\r\n");
  ASSERT_EQ(basic::Open("NEW.TXT", 2, Mode::Append), 0);  // append creates
  basic::Close(2);
  EXPECT_TRUE(std::filesystem::exists(drives.c() + "/NEW.TXT"));
}

TEST_F(BasicFiles, WrongModeOperationsAreBadFileMode) {
  testenv::WriteFile(drives.c() + "/R.DAT", "abc");
  // Numbers 1 and 3 hold R.DAT open together, both for reading. Number 4 shows that Binary with
  // write access creates a missing file.
  ASSERT_EQ(basic::Open("R.DAT", 1, Mode::Input), 0);
  ASSERT_EQ(basic::Open("W.DAT", 2, Mode::Output), 0);
  ASSERT_EQ(basic::Open("R.DAT", 3, Mode::Binary, Access::Read), 0);
  ASSERT_EQ(basic::Open("B.DAT", 4, Mode::Binary, Access::Write), 0);
  std::string s(2, ' ');
  std::string line;
  EXPECT_EQ(basic::Print(1, "x"), basic::kErrBadFileMode);
  EXPECT_EQ(basic::Get(1, 1, s), basic::kErrBadFileMode);
  EXPECT_EQ(basic::LineInput(2, line), basic::kErrBadFileMode);
  EXPECT_EQ(basic::Put(2, 1, "x"), basic::kErrBadFileMode);
  EXPECT_EQ(basic::Put(3, 1, "x"), basic::kErrBadFileMode);
  EXPECT_EQ(basic::Get(4, 1, s), basic::kErrBadFileMode);
  // Number 3 may read, so this call passes the mode check and fails on the position alone.
  EXPECT_EQ(basic::Get(3, -1, s), basic::kErrBadRecordNumber);
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/R.DAT"), "abc");
}

TEST_F(BasicFiles, BinaryGetPutAtPositionsAndPastTheEnd) {
  testenv::WriteFile(drives.c() + "/B.BIN", "0123456789");
  ASSERT_EQ(basic::Open("B.BIN", 1, Mode::Binary), 0);
  // The length of the string sets how many bytes Get asks for.
  std::string d(4, '\0');
  long got = 0;
  // Positions count from 1, so position 3 is the character "2". Four bytes are read from 3 to 6,
  // which leaves the current position at 7.
  ASSERT_EQ(basic::Get(1, 3, d, &got), 0);
  EXPECT_EQ(d, "2345");
  EXPECT_EQ(got, 4);
  long pos = 0;
  basic::SeekPos(1, pos);
  EXPECT_EQ(pos, 7);
  ASSERT_EQ(basic::Get(1, 0, d, &got), 0);  // the current position
  EXPECT_EQ(d, "6789");
  ASSERT_EQ(basic::Get(1, 9, d, &got), 0);  // two bytes left
  EXPECT_EQ(got, 2);
  EXPECT_EQ(d, "8989");  // bytes past the end stay as they were
  bool eof = false;
  basic::Eof(1, eof);
  EXPECT_TRUE(eof);
  ASSERT_EQ(basic::Put(1, 1, "AB"), 0);
  // The file holds ten bytes, so writing at 13 fills positions 11 and 12 with code 0 and makes the
  // length 13.
  ASSERT_EQ(basic::Put(1, 13, "Z"), 0);  // beyond the end: the gap is code 0
  long len = 0;
  basic::Lof(1, len);
  EXPECT_EQ(len, 13);
  basic::Close(1);
  // The explicit length keeps the zero bytes, which would otherwise end the string early.
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/B.BIN"), std::string("AB23456789\0\0Z", 13));
}

TEST_F(BasicFiles, RandomRecords) {
  // The last argument makes records four bytes long, and in this mode positions count records, not
  // bytes.
  ASSERT_EQ(basic::Open("R.DAT", 1, Mode::Random, Access::Default, Share::Default, 4), 0);
  ASSERT_EQ(basic::Put(1, 2, "bb"), 0);
  ASSERT_EQ(basic::Put(1, 1, "aaaa"), 0);
  // A value longer than the record is refused and does not move the position: it stays at 2, the
  // record after the last good write.
  EXPECT_EQ(basic::Put(1, 3, "ccccc"), basic::kErrBadRecordLength);
  long pos = 0;
  basic::SeekPos(1, pos);
  EXPECT_EQ(pos, 2);
  std::string r;
  // The string starts empty and comes back with the whole record, including the padding of "bb" up
  // to four bytes.
  ASSERT_EQ(basic::Get(1, 0, r), 0);
  EXPECT_EQ(r, std::string("bb\0\0", 4));
  ASSERT_EQ(basic::Seek(1, 1), 0);
  ASSERT_EQ(basic::Get(1, 0, r), 0);
  EXPECT_EQ(r, "aaaa");
  // Zero means the current record to Get, but as a target of Seek it is an error.
  EXPECT_EQ(basic::Seek(1, 0), basic::kErrBadRecordNumber);
  basic::Close(1);
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/R.DAT"), std::string("aaaabb\0\0", 8));
}

TEST_F(BasicFiles, DefaultAccessFallsBackToReadOnlyOnAReadOnlyFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores file modes";
  testenv::WriteFile(drives.c() + "/RO.DAT", "ro");
  chmod((drives.c() + "/RO.DAT").c_str(), 0444);
  // No access was asked for, so the open settles for reading, and a later Put fails as a wrong
  // mode. An explicit ReadWrite gets no such fallback and is refused at the open.
  ASSERT_EQ(basic::Open("RO.DAT", 1, Mode::Binary), 0);
  std::string d(2, ' ');
  EXPECT_EQ(basic::Get(1, 1, d), 0);
  EXPECT_EQ(d, "ro");
  EXPECT_EQ(basic::Put(1, 1, "x"), basic::kErrBadFileMode);
  EXPECT_EQ(basic::Open("RO.DAT", 2, Mode::Binary, Access::ReadWrite),
            basic::kErrPermissionDenied);
  EXPECT_EQ(basic::Open("RO.DAT", 2, Mode::Output), basic::kErrPermissionDenied);
}

TEST_F(BasicFiles, ExclusiveOpenRefusesOthersWithoutTruncating) {
  testenv::WriteFile(drives.c() + "/X.DAT", "keep");
  ASSERT_EQ(basic::Open("X.DAT", 1, Mode::Binary, Access::ReadWrite, Share::Exclusive), 0);
  EXPECT_EQ(basic::Open("X.DAT", 2, Mode::Input), basic::kErrPermissionDenied);
  // Output empties an existing file, so the sharing check has to come first; the surviving "keep"
  // proves that order.
  EXPECT_EQ(basic::Open("X.DAT", 2, Mode::Output), basic::kErrPermissionDenied);
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/X.DAT"), "keep");
  basic::Close(1);
  ASSERT_EQ(basic::Open("X.DAT", 1, Mode::Binary, Access::Read, Share::Shared), 0);
  ASSERT_EQ(basic::Open("X.DAT", 2, Mode::Binary, Access::Read, Share::Shared), 0);
  // Two shared readers get along, but an exclusive open needs the file to be free of other
  // holders.
  EXPECT_EQ(basic::Open("X.DAT", 3, Mode::Binary, Access::Read, Share::Exclusive),
            basic::kErrPermissionDenied);
}

TEST_F(BasicFiles, DescriptorsDoNotLeakIntoChildren) {
  ASSERT_EQ(basic::Open("X.DAT", 1, Mode::Output), 0);
  pid_t pid = fork();
  // The listing runs in a process started by the shell, so it shows what survived the exec. The
  // leading "!" turns "name not found" into exit status 0.
  if (pid == 0) {
    // A child that execs keeps no descriptor of ours, so its locks cannot outlive us.
    execl("/bin/sh", "sh", "-c", "! ls -l /proc/self/fd/ | grep -q X.DAT", nullptr);
    // Reached only if the exec fails. It ends the child without running the test program's exit
    // handlers, and 127 makes the parent's check fail.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(BasicFiles, Kill) {
  testenv::WriteFile(drives.c() + "/K.DAT", "k");
  std::filesystem::create_directories(drives.c() + "/D");
  ASSERT_EQ(basic::Open("K.DAT", 1, Mode::Input), 0);
  // The open file is recognised although the name is spelled in another case.
  EXPECT_EQ(basic::Kill("k.dat"), basic::kErrFileAlreadyOpen);
  basic::Close(1);
  struct Case { const char* name; int err; };
  // The rows run in order: the first removes K.DAT, so the second finds it missing.
  Case cases[] = {
      {"K.DAT", 0}, {"K.DAT", basic::kErrFileNotFound}, {"*.DAT", basic::kErrBadFileName},
      {"NODIR\\K.DAT", basic::kErrPathNotFound}, {"D", basic::kErrPathFileAccess},
  };
  for (auto& c : cases) EXPECT_EQ(basic::Kill(c.name), c.err) << c.name;
  EXPECT_TRUE(std::filesystem::exists(drives.c() + "/D"));
}

TEST(BasicErrors, HostErrorsMapThroughOneTable) {
  struct Case { int err; int basic; };
  // Several host errors share one number: EACCES, EROFS and EWOULDBLOCK all give 70, ENOSPC and
  // EDQUOT both give 61.
  Case cases[] = {
      {ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 70}, {EROFS, 70}, {ENOSPC, 61}, {EDQUOT, 61},
      {EMFILE, 67}, {EIO, 57},     {ENXIO, 71},  {EWOULDBLOCK, 70}, {EEXIST, 58},
  };
  for (auto& c : cases) EXPECT_EQ(basic::ErrorFromErrno(c.err), c.basic) << c.err;
}

}  // namespace
