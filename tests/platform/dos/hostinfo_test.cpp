/*
 * Checks that DOS names can be compared by the host file behind them, and that the working
 * directory listing holds regular files only.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/dos/hostinfo.h"
#include "tests/support/testenv.h"

namespace {

TEST(HostInfo, TellsOneFileUnderTwoNamesFromTwoFiles) {
  testenv::TempDrives drives;
  testenv::WriteFile(drives.c() + "/A.DAT", "abc");
  testenv::WriteFile(drives.c() + "/B.DAT", "abc");
  // A hard link gives one file two names. B.DAT has the same bytes as A.DAT, so comparing content
  // could not tell these cases apart.
  ASSERT_EQ(link((drives.c() + "/A.DAT").c_str(), (drives.c() + "/SAME.DAT").c_str()), 0);
  EXPECT_TRUE(dos::SameHostFile("C:\\A.DAT", "c:\\same.dat"));
  EXPECT_FALSE(dos::SameHostFile("C:\\A.DAT", "C:\\B.DAT"));
  EXPECT_FALSE(dos::SameHostFile("C:\\A.DAT", "C:\\NONE.DAT"));

  dos::HostFileInfo info;
  ASSERT_TRUE(dos::HostFileInfoOf("C:\\A.DAT", info));
  EXPECT_EQ(info.size, 3);
  EXPECT_TRUE(info.regular);
  EXPECT_FALSE(dos::HostFileInfoOf("C:\\NONE.DAT", info));
  EXPECT_FALSE(dos::HostFileInfoOf("Q:\\A.DAT", info));  // no such drive
}

TEST(HostInfo, WorkingDirListsItsRegularFilesOnly) {
  testenv::TempDrives drives;
  testenv::WriteFile(drives.c() + "/ONE.TXT", "1");
  testenv::WriteFile(drives.c() + "/two.txt", "2");
  std::filesystem::create_directories(drives.c() + "/SUB");
  std::vector<std::string> names = dos::WorkingDirFiles();
  // Sorted because a directory listing has no fixed order. The names keep their host spelling, so
  // "two.txt" stays in lower case.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ONE.TXT", "two.txt"}));
}

}  // namespace
