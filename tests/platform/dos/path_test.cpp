/*
 * Turns DOS paths into host paths on temporary drives and compares both the result and the error
 * code. The path tests build their TempDrives first, since those are the drives that Resolve and
 * the current-directory calls look at, and some then move the process into a folder with
 * ScopedCwd. Links are tried both staying inside the drive and leaving it. The 8.3 name and
 * wildcard checks work on strings alone and need no drive.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos/path.h"
#include "tests/support/testenv.h"

namespace {

TEST(DosPath, ResolvesCaseInsensitivelyAndStoresNewNamesUpperCase) {
  testenv::TempDrives drives;
  testenv::WriteFile(drives.f() + "/Groups/abc/DbEntRec.btv", "x");
  struct Case { std::string dos; std::string host; int err; };
  // Names that exist keep their host spelling. newfile.text does not exist, so it is upper-cased
  // and cut to at most eight and three letters, NEWFILE.TEX. Climbing above the root is an error,
  // and the two cases without a drive letter land in the root of C.
  std::vector<Case> cases = {
      {"F:\\GROUPS\\ABC\\DBENTREC.BTV", drives.f() + "/Groups/abc/DbEntRec.btv", 0},
      {"f:/groups/ABC/dbentrec.btv", drives.f() + "/Groups/abc/DbEntRec.btv", 0},
      {"F:\\GROUPS\\ABC\\newfile.text", drives.f() + "/Groups/abc/NEWFILE.TEX", 0},
      {"F:\\GROUPS\\..\\GROUPS\\ABC\\DBENTREC.BTV", drives.f() + "/Groups/abc/DbEntRec.btv", 0},
      {"F:\\NOPE\\X.DAT", "", dos::kDosPathNotFound},
      {"F:\\..\\X.DAT", "", dos::kDosPathNotFound},
      {"Q:\\X.DAT", "", dos::kDosInvalidDrive},
      {"X.DAT", drives.c() + "/X.DAT", 0},
      {"\\X.DAT", drives.c() + "/X.DAT", 0},
  };
  for (auto& c : cases) {
    std::string host;
    EXPECT_EQ(dos::Resolve(c.dos, host), c.err) << c.dos;
    if (c.err == 0) {
      EXPECT_EQ(host, c.host) << c.dos;
    }
  }
}

TEST(DosPath, RefusesALinkThatLeadsOutOfTheDrive) {
  testenv::TempDrives drives;
  testenv::TempDir outside;
  testenv::WriteFile(outside.path() + "/secret", "s");
  ASSERT_EQ(symlink(outside.path().c_str(), (drives.c() + "/out").c_str()), 0);
  std::string host;
  // Leaving the drive through a link is reported with the same code as a folder that does not
  // exist.
  EXPECT_EQ(dos::Resolve("C:\\OUT\\SECRET", host), dos::kDosPathNotFound);
}

TEST(DosPath, CurrentDirectoryIsSeenThroughTheTable) {
  testenv::TempDrives drives;
  std::filesystem::create_directories(drives.c() + "/Apps/qv");
  testenv::ScopedCwd cwd(drives.c() + "/Apps/qv");
  EXPECT_EQ(dos::CurrentDrive(), 3);
  EXPECT_EQ(dos::CurrentDir(), "C:\\APPS\\QV");
  std::string host;
  // A bare name is taken from the current directory: the host folder keeps its spelling Apps/qv,
  // while the new name becomes SUB.DAT.
  ASSERT_EQ(dos::Resolve("sub.dat", host), 0);
  EXPECT_EQ(host, drives.c() + "/Apps/qv/SUB.DAT");
}

TEST(DosPath, NamesAndWildcards) {
  EXPECT_EQ(dos::Name83("longname.text"), "LONGNAME.TEX");
  EXPECT_EQ(dos::Name83("a"), "A");
  struct Case { const char* pat; const char* name; bool match; };
  // The parts before and after the dot are matched separately, so "*" takes XY but not X.Y. A "?"
  // may stand for a missing character at the end, so "AB?" takes AB. Whatever follows a "*" within
  // its part is ignored, so "A*B.DAT" takes AXYZ.DAT. An overlong pattern is cut as a name is:
  // LONGNAMEX.TEXT acts as LONGNAME.TEX.
  Case cases[] = {
      {"*.DAT", "a.dat", true},   {"*.DAT", "a.da", false},     {"??FDSC01", "HNFDSC01", true},
      {"??FDSC01", "HNFDSC01.X", false}, {"??FDSC01", "HNFDSC02", false}, {"A*", "ABC", true},
      {"A*", "ABC.DAT", false},   {"*.*", "ABC.DAT", true},      {"A?C.D?T", "ABC.DAT", true},
      {"AB?", "AB", true},        {"*", "X.Y", false},       {"*", "XY", true},
      {"*.", "ABC", true},        {"*.", "ABC.D", false},        {"A*.D*", "abc.dat", true},
      {"LONGNAMEX.TEXT", "LONGNAME.TEX", true},                  {"?", "AB", false},
      {"*.?", "A.B", true},       {"*.?", "A.BC", false},        {"A*B.DAT", "AXYZ.DAT", true},
  };
  for (auto& c : cases) EXPECT_EQ(dos::WildMatch(c.pat, c.name), c.match) << c.pat << " " << c.name;
}

}  // namespace

namespace {

TEST(DosPath, RefusesDanglingLinksAndNamesThatCutToDots) {
  testenv::TempDrives drives;
  testenv::TempDir outside;
  std::filesystem::create_directories(drives.c() + "/A/B");
  ASSERT_EQ(symlink((outside.path() + "/made-here").c_str(), (drives.c() + "/dang").c_str()), 0);
  ASSERT_EQ(symlink("B", (drives.c() + "/A/inlink").c_str()), 0);
  struct Case { const char* dos; int err; };
  // A folder given as three dots is refused and not taken as a step upward. X.DAT below INLINK
  // does not exist, which is no error for a last name.
  const Case cases[] = {
      {"C:\\DANG", dos::kDosPathNotFound},
      {"C:\\A\\...\\X.DAT", dos::kDosPathNotFound},
      {"C:\\A\\INLINK\\X.DAT", 0},  // a link that stays inside is followed
  };
  for (const auto& c : cases) {
    std::string host;
    EXPECT_EQ(dos::Resolve(c.dos, host), c.err) << c.dos;
  }
  // Resolving must not create anything at the far end of the dangling link.
  EXPECT_FALSE(std::filesystem::exists(outside.path() + "/made-here"));
}

}  // namespace

namespace {

TEST(DosPath, OutsideEveryDriveTheFirstDriveIsTaken) {
  testenv::TempDrives drives;
  testenv::TempDir elsewhere;
  testenv::ScopedCwd cwd(elsewhere.path());
  // Zero says that the current directory lies on no drive; WorkingDrive then falls back to 3, and
  // a bare name resolves to the root of C.
  EXPECT_EQ(dos::CurrentDrive(), 0);
  EXPECT_EQ(dos::WorkingDrive(), 3);
  std::string host;
  ASSERT_EQ(dos::Resolve("X.DAT", host), 0);
  EXPECT_EQ(host, drives.c() + "/X.DAT");
}

}  // namespace
