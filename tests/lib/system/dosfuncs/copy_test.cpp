/*
 * Checks CopyFile, which copies through a buffer supplied by the caller and leaves its outcome in
 * the shared critical error state plus a stage number. In the failures tested, stage 1 goes with
 * the source, stage 2 with the target, and stage 0 with a buffer refused before either is used.
 * The tests also look at the drives afterwards: a failed copy must leave no partial target and
 * must not harm the source or a read-only target. Floppy fixtures, a file-size limit and a special
 * host file provoke errors that ordinary files do not give.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "fixture.h"
#include "lib/system/dosfuncs.h"

namespace {

namespace fs = std::filesystem;

struct Outcome { int occurred; int code; int stage; };

// Gathers the shared error state right after the copy, before another call can change it. The
// stage starts at -1, a value no case expects, so a failure that forgets to set it shows up.
Outcome Copy(const std::string& src, const std::string& dst, std::size_t bufLen = 4096) {
  std::string buffer(bufLen, ' ');
  int stage = -1;
  CopyFile(src, dst, buffer, stage);
  return {CritErrorOccurred(), CritErrorCode(), stage};
}

// The bytes run 3, 10, 17 and so on modulo 256. As 7 and 256 have no common factor, the sequence
// repeats only after 256 bytes, so a smaller shift in the copied data changes the content.
std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

TEST(CopyFile, CopiesTheBytesAndTheStamp) {
  testenv::TempDrives drives;
  // Declared after the drives and so destroyed first: the program state is reset while the drives
  // still exist.
  ProgramState st;
  const std::string data = Pattern(10000);
  testenv::WriteFile(drives.c() + "/SRC.DAT", data);
  // DOS stamps store seconds in steps of two, so an even value such as 10 survives the round trip.
  testenv::SetLocalMTime(drives.c() + "/SRC.DAT", 1997, 5, 6, 7, 8, 10);
  // Twice as long as the source, so an old tail would show in the size and content if the target
  // were not cut to its new length.
  testenv::WriteFile(drives.f() + "/OLD.DAT", std::string(20000, 'o'));
  // 65 is one more than the size refused below, 4096 needs two full rounds and a rest of 1808
  // bytes, and 20000 takes the whole file at once.
  for (std::size_t buf : {65u, 4096u, 20000u}) {
    for (const char* target : {"F:\\NEW.DAT", "F:\\OLD.DAT"}) {
      Outcome o = Copy("C:\\SRC.DAT", target, buf);
      EXPECT_EQ(o.occurred, 0) << target << " " << buf;
      EXPECT_EQ(o.code, 0);
      ASSERT_EQ(FindFirst(target, 0), 0);
      FindData rec;
      GetFindData(rec);
      EXPECT_EQ(rec.size, data.size());
      EXPECT_EQ(rec.date, testenv::DosDate(1997, 5, 6));
      EXPECT_EQ(rec.time, testenv::DosTime(7, 8, 10));
    }
  }
  EXPECT_EQ(testenv::ReadFile(drives.f() + "/NEW.DAT"), data);
  EXPECT_EQ(testenv::ReadFile(drives.f() + "/OLD.DAT"), data);
}

TEST(CopyFile, FailuresAreRecordedWithTheFileThatFailed) {
  // A diskette of 8 KB, or 8192 bytes: the 20000 bytes of BIG.DAT cannot fit, the 3000 of SRC.DAT
  // can.
  testenv::FloppyDrives drives(8, true);
  ProgramState st;
  testenv::WriteFile(drives.c() + "/SRC.DAT", Pattern(3000));
  testenv::WriteFile(drives.c() + "/BIG.DAT", Pattern(20000));
  testenv::WriteFile(drives.c() + "/RO.DAT", "old");
  ASSERT_EQ(dos::SetAttributes("C:\\RO.DAT", dos::kAttrReadOnly), 0);
  const std::string longName = "C:\\" + std::string(57, 'D') + "\\SRC.DAT";  // 68 characters

  struct Case {
    const char* what;
    std::string src, dst;
    std::size_t buf;
    int code, stage;
    const char* leftHost;  // a target that must not exist afterwards ("" = none)
  };
  // The same fault gives the same code on both sides, such as 76 for a missing directory, and only
  // the stage tells which file it was. Copying onto itself is caught despite the different case;
  // opening that target for writing could otherwise empty the source.
  const Case cases[] = {
      {"64-byte buffer", "C:\\SRC.DAT", "C:\\NEW1.DAT", 64, 83, 0, "/c/NEW1.DAT"},
      {"missing source", "C:\\NOPE.DAT", "C:\\NEW2.DAT", 4096, 53, 1, "/c/NEW2.DAT"},
      {"source directory missing", "C:\\NODIR\\A.DAT", "C:\\NEW3.DAT", 4096, 76, 1, "/c/NEW3.DAT"},
      {"source name too long", longName, "C:\\NEW4.DAT", 4096, 64, 1, "/c/NEW4.DAT"},
      {"target name too long", "C:\\SRC.DAT", longName, 4096, 64, 2, ""},
      {"target directory missing", "C:\\SRC.DAT", "C:\\NODIR\\A.DAT", 4096, 76, 2, ""},
      {"read-only target", "C:\\SRC.DAT", "C:\\RO.DAT", 4096, 87, 2, ""},
      {"onto itself", "C:\\SRC.DAT", "c:\\src.dat", 4096, 75, 2, ""},
      {"full diskette", "C:\\BIG.DAT", "A:\\BIG.DAT", 4096, 61, 2, "/a/BIG.DAT"},
      {"no such drive", "C:\\SRC.DAT", "Q:\\SRC.DAT", 4096, 77, 2, ""},
  };
  for (const auto& c : cases) {
    Outcome o = Copy(c.src, c.dst, c.buf);
    EXPECT_EQ(o.occurred, -1) << c.what;
    EXPECT_EQ(o.code, c.code) << c.what;
    EXPECT_EQ(o.stage, c.stage) << c.what;
    if (*c.leftHost) {
      // The host paths in the table start with the drive's directory, such as /a or /c, so they
      // are joined to the directory that holds the drives.
      std::string root = fs::path(drives.c()).parent_path().string();
      EXPECT_FALSE(fs::exists(root + c.leftHost)) << c.what;
    }
  }
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/RO.DAT"), "old");
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/SRC.DAT"), Pattern(3000));
  // What fits still goes.
  Outcome ok = Copy("C:\\SRC.DAT", "A:\\SRC.DAT");
  // Zero here also shows that a new copy clears the error left by the failures before it.
  EXPECT_EQ(ok.occurred, 0);
  EXPECT_EQ(testenv::ReadFile(drives.a() + "/SRC.DAT"), Pattern(3000));
}

TEST(CopyFile, AHostDiskThatFillsUpLeavesNoPartialTarget) {
  // A file-size limit makes the host refuse the rest of the target as a full disk would.
  testenv::TempDrives drives;
  ProgramState st;
  testenv::WriteFile(drives.c() + "/SRC.DAT", Pattern(10000));
  // A lowered hard limit cannot be raised again without privileges, so the copy runs in a child
  // and the test process keeps its own limits.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Going over the limit normally kills the process. With the signal ignored the write fails
    // instead, and CopyFile gets to handle it.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {3000, 3000};
    setrlimit(RLIMIT_FSIZE, &lim);
    // With 1024-byte rounds, 2048 bytes are written before the third round crosses the limit of
    // 3000, so there is a partial target to remove.
    Outcome o = Copy("C:\\SRC.DAT", "F:\\DST.DAT", 1024);
    bool gone = !fs::exists(drives.f() + "/DST.DAT");
    // Leaves without running destructors, so the fixtures duplicated by the fork are torn down
    // only in the parent.
    _exit(o.occurred == -1 && o.code == 61 && o.stage == 2 && gone ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(drives.f() + "/DST.DAT"));
}

TEST(CopyFile, AMissingDisketteIsNotReady) {
  testenv::FloppyDrives drives(1440, false);
  ProgramState st;
  testenv::WriteFile(drives.c() + "/SRC.DAT", "abc");
  Outcome o = Copy("C:\\SRC.DAT", "A:\\SRC.DAT");
  EXPECT_EQ(o.occurred, -1);
  EXPECT_EQ(o.code, 71);
  EXPECT_EQ(o.stage, 2);
  o = Copy("A:\\SRC.DAT", "C:\\NEW.DAT");
  EXPECT_EQ(o.code, 71);
  EXPECT_EQ(o.stage, 1);
  // The handler was only lent for the copy.
  EXPECT_EQ(device::SetCriticalHandler(nullptr), nullptr);
}

TEST(CopyFile, AReadErrorIsReportedAndLeavesNoTarget) {
  // The process's own memory file answers a read at offset 0 with a host I/O error.
  testenv::TempDrives drives;
  ProgramState st;
  // Maps drive P to /proc/self. The drive table has to be reloaded before the new setting counts.
  testenv::ScopedEnv env("KELBRY_DRIVES", "C=" + drives.c() + ";P=/proc/self");
  dos::ReloadDriveTable();
  int fd = open("/proc/self/mem", O_RDONLY);
  char b;
  // Tries the read on the host first, because not every system answers it with EIO. The test is
  // skipped where the error cannot be produced.
  if (fd < 0 || pread(fd, &b, 1, 0) >= 0 || errno != EIO) {
    if (fd >= 0) close(fd);
    dos::ReloadDriveTable();
    GTEST_SKIP() << "no read error to be had from /proc/self/mem";
  }
  close(fd);
  Outcome o = Copy("P:\\MEM", "C:\\MEM.CPY");
  EXPECT_EQ(o.occurred, -1);
  EXPECT_EQ(o.code, 57);
  EXPECT_EQ(o.stage, 1);
  EXPECT_FALSE(fs::exists(drives.c() + "/MEM.CPY"));
  dos::ReloadDriveTable();
}

}  // namespace
