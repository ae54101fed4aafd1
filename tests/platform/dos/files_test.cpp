/*
 * Exercises DOS file handles, packed dates, attributes, deletion and whole-file replacement on
 * temporary drives. Calls go through DOS names, and the results are then checked both through the
 * DOS calls and directly on the host files. Handles are process-wide state, so the tests that open
 * them reset the table first and again when they end. Refused operations are also checked for side
 * effects, such as a file emptied or removed despite the error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>

#include "platform/device/critical_error.h"
#include "platform/dos/files.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/testenv.h"

namespace {

// Declared after the drives in each test, so it is destroyed before them and the handle table is
// reset while the directories still exist.
struct HandleReset {
  HandleReset() { dos::ResetHandles(); device::ResetCriticalState(); }
  ~HandleReset() { dos::ResetHandles(); }
};

TEST(DosHandles, NumbersFromFiveLowestFreeFirstAndOnlyOwnHandlesClose) {
  testenv::TempDrives drives;
  HandleReset reset;
  testenv::WriteFile(drives.c() + "/A.DAT", "abc");
  int h1 = 0, h2 = 0, h3 = 0;
  ASSERT_EQ(dos::OpenHandle("A.DAT", 0, h1), 0);
  ASSERT_EQ(dos::OpenHandle("a.dat", 0, h2), 0);
  EXPECT_EQ(h1, 5);
  EXPECT_EQ(h2, 6);
  EXPECT_EQ(dos::CloseHandle(h1), 0);
  // Closing a handle twice is an error here, unlike closing a BASIC file number.
  EXPECT_EQ(dos::CloseHandle(h1), dos::kDosInvalidHandle);
  EXPECT_EQ(dos::CloseHandle(0), dos::kDosInvalidHandle);  // never a host descriptor
  EXPECT_EQ(dos::CloseHandle(1), dos::kDosInvalidHandle);
  // Handle 6 is still open, so getting 5 shows that the lowest free number is reused instead of
  // counting upwards.
  ASSERT_EQ(dos::OpenHandle("A.DAT", 0, h3), 0);
  EXPECT_EQ(h3, 5);
}

TEST(DosHandles, OpenAndCreateRefuseWhatDosRefused) {
  testenv::TempDrives drives;
  HandleReset reset;
  testenv::WriteFile(drives.c() + "/RO.DAT", "keep");
  ASSERT_EQ(chmod((drives.c() + "/RO.DAT").c_str(), 0444), 0);
  testenv::WriteFile(drives.c() + "/RW.DAT", "x");
  testenv::WriteFile(drives.c() + "/HID.DAT", "hidden");
  ASSERT_EQ(dos::SetAttributes("HID.DAT", dos::kAttrHidden), 0);
  std::filesystem::create_directories(drives.c() + "/SUB");

  struct Case { const char* name; bool create; int mode; int err; };
  // The modes are 0 for reading, 1 for writing and 2 for both; 3 is invalid. A wildcard gives
  // different errors by call: opening finds no such file, creating finds no such path. Hidden
  // files refuse creation just as read-only ones do.
  const Case cases[] = {
      {"NOPE.DAT", false, 0, dos::kDosFileNotFound},
      {"NODIR\\A.DAT", false, 0, dos::kDosPathNotFound},
      {"NODIR\\A.DAT", true, 0, dos::kDosPathNotFound},
      {"Q:\\A.DAT", false, 0, dos::kDosInvalidDrive},
      {"RO.DAT", false, 0, 0},
      {"RO.DAT", false, 1, dos::kDosAccessDenied},  // also when root runs the tests
      {"RO.DAT", false, 2, dos::kDosAccessDenied},
      {"RO.DAT", true, 0, dos::kDosAccessDenied},
      {"HID.DAT", true, 0, dos::kDosAccessDenied},
      {"SUB", false, 0, dos::kDosAccessDenied},
      {"SUB", true, 0, dos::kDosAccessDenied},
      {"RW.DAT", false, 3, dos::kDosInvalidAccess},
      {"RW.DAT", false, 2, 0},
      {"*.DAT", false, 0, dos::kDosFileNotFound},
      {"NEW?.DAT", true, 0, dos::kDosPathNotFound},
      {"NEW.DAT", true, 0, 0},
  };
  for (const auto& c : cases) {
    // A value that no call hands out, to show that a failed call leaves the caller's handle alone.
    int h = -7;
    int rc = c.create ? dos::CreateHandle(c.name, 0, h) : dos::OpenHandle(c.name, c.mode, h);
    EXPECT_EQ(rc, c.err) << c.name << " create=" << c.create << " mode=" << c.mode;
    if (rc == 0) EXPECT_EQ(dos::CloseHandle(h), 0);
    else EXPECT_EQ(h, -7) << c.name;
  }
  // Creating empties an existing file, so the refusal must come before the host file is touched.
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/RO.DAT"), "keep");
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/HID.DAT"), "hidden");
}

TEST(DosHandles, ReadWriteAndDateTime) {
  testenv::TempDrives drives;
  HandleReset reset;
  int h = 0;
  ASSERT_EQ(dos::CreateHandle("F:\\Out.Dat", 0, h), 0);
  std::size_t put = 0;
  ASSERT_EQ(dos::WriteHandle(h, "hello", 5, put), 0);
  EXPECT_EQ(put, 5u);
  // DOS time counts in steps of two seconds, so an even second is needed for the value to come
  // back unchanged.
  const std::uint16_t date = testenv::DosDate(1994, 3, 31), time = testenv::DosTime(23, 59, 58);
  // Set after the write and read back through a new handle, so neither the write nor the close may
  // replace the stamp with the current time.
  ASSERT_EQ(dos::SetHandleDateTime(h, date, time), 0);
  ASSERT_EQ(dos::CloseHandle(h), 0);
  EXPECT_EQ(testenv::ReadFile(drives.f() + "/OUT.DAT"), "hello");

  ASSERT_EQ(dos::OpenHandle("F:\\OUT.DAT", 0, h), 0);
  std::uint16_t d = 0, t = 0;
  ASSERT_EQ(dos::GetHandleDateTime(h, d, t), 0);
  EXPECT_EQ(d, date);
  EXPECT_EQ(t, time);
  char buf[16];
  std::size_t got = 0;
  ASSERT_EQ(dos::ReadHandle(h, buf, sizeof buf, got), 0);
  EXPECT_EQ(std::string(buf, got), "hello");
  // Reading at the end of the file is no error: the call succeeds with a count of zero.
  ASSERT_EQ(dos::ReadHandle(h, buf, sizeof buf, got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(dos::WriteHandle(h + 1, "x", 1, put), dos::kDosInvalidHandle);
  EXPECT_EQ(dos::CloseHandle(h), 0);
}

TEST(DosDates, PackedWordsOfLocalTimes) {
  struct Case { int y, mo, d, h, mi, s; std::uint16_t date, time; };
  // Odd seconds round down, 59 to 58 and 7 to 6. A time before 1980 becomes the first moment DOS
  // can express, with the time of day dropped.
  const Case cases[] = {
      {1980, 1, 1, 0, 0, 0, testenv::DosDate(1980, 1, 1), 0},
      {1999, 12, 31, 23, 59, 59, testenv::DosDate(1999, 12, 31), testenv::DosTime(23, 59, 58)},
      {2024, 2, 29, 12, 30, 7, testenv::DosDate(2024, 2, 29), testenv::DosTime(12, 30, 6)},
      {1975, 6, 1, 10, 0, 0, testenv::DosDate(1980, 1, 1), 0},  // before DOS time began
  };
  for (const auto& c : cases) {
    struct tm tm {};
    tm.tm_year = c.y - 1900; tm.tm_mon = c.mo - 1; tm.tm_mday = c.d;
    // The -1 lets mktime work out whether daylight saving applies; a fixed value could shift the
    // hour in some time zones.
    tm.tm_hour = c.h; tm.tm_min = c.mi; tm.tm_sec = c.s; tm.tm_isdst = -1;
    std::uint16_t date = 0, time = 0;
    dos::ToDosDateTime(mktime(&tm), date, time);
    EXPECT_EQ(date, c.date) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(time, c.time) << c.y << "-" << c.mo << "-" << c.d;
    // Once rounded, the packed words must survive the way to host time and back without further
    // loss.
    if (c.y >= 1980) {
      std::uint16_t d2 = 0, t2 = 0;
      dos::ToDosDateTime(dos::FromDosDateTime(date, time), d2, t2);
      EXPECT_EQ(d2, date);
      EXPECT_EQ(t2, time);
    }
  }
}

TEST(DosAttributes, ReadOnlyIsTheWritePermissionAndTheRestIsKeptBeside) {
  testenv::TempDrives drives;
  testenv::WriteFile(drives.c() + "/A.DAT", "a");
  std::filesystem::create_directories(drives.c() + "/SUB");
  const std::string host = drives.c() + "/A.DAT";
  int attr = -1;
  ASSERT_EQ(dos::GetAttributes("A.DAT", attr), 0);
  EXPECT_EQ(attr, 0);

  ASSERT_EQ(dos::SetAttributes("A.DAT", dos::kAttrReadOnly | dos::kAttrHidden | dos::kAttrArchive), 0);
  struct stat sb;
  ASSERT_EQ(stat(host.c_str(), &sb), 0);
  // All three write bits must be gone, for owner, group and others.
  EXPECT_EQ(sb.st_mode & 0222, 0u);
  unsigned char stored = 0;
  // The extended attribute is a single byte holding the flags the host has no permission for.
  // Read-only is absent from it and is added back from the file mode when the attributes are read.
  ASSERT_EQ(getxattr(host.c_str(), "user.dos.attrib", &stored, 1), 1);
  EXPECT_EQ(stored, dos::kAttrHidden | dos::kAttrArchive);
  ASSERT_EQ(dos::GetAttributes("a.dat", attr), 0);
  EXPECT_EQ(attr, dos::kAttrReadOnly | dos::kAttrHidden | dos::kAttrArchive);

  // Clearing the attributes has to give the owner write permission back, not just empty the stored
  // byte.
  ASSERT_EQ(dos::SetAttributes("A.DAT", 0), 0);
  ASSERT_EQ(stat(host.c_str(), &sb), 0);
  EXPECT_NE(sb.st_mode & S_IWUSR, 0u);
  ASSERT_EQ(dos::GetAttributes("A.DAT", attr), 0);
  EXPECT_EQ(attr, 0);

  ASSERT_EQ(dos::GetAttributes("SUB", attr), 0);
  EXPECT_EQ(attr, dos::kAttrDirectory);
  // A read-only directory keeps its host write permission: files can still be made in it.
  ASSERT_EQ(dos::SetAttributes("SUB", dos::kAttrDirectory | dos::kAttrReadOnly), 0);
  ASSERT_EQ(stat((drives.c() + "/SUB").c_str(), &sb), 0);
  EXPECT_NE(sb.st_mode & S_IWUSR, 0u);
  ASSERT_EQ(dos::GetAttributes("SUB", attr), 0);
  // The flag is still reported although the host mode does not show it, so for directories it
  // cannot be derived from the write permission.
  EXPECT_EQ(attr, dos::kAttrDirectory | dos::kAttrReadOnly);
  // Directory and volume describe what an entry is, so they cannot be given to an ordinary file.
  EXPECT_EQ(dos::SetAttributes("A.DAT", dos::kAttrDirectory), dos::kDosAccessDenied);
  EXPECT_EQ(dos::SetAttributes("A.DAT", dos::kAttrVolume), dos::kDosAccessDenied);
  EXPECT_EQ(dos::GetAttributes("NOPE.DAT", attr), dos::kDosFileNotFound);
}

TEST(DosDelete, RefusesReadOnlyFilesAndDirectories) {
  testenv::TempDrives drives;
  testenv::WriteFile(drives.c() + "/RO.DAT", "a");
  ASSERT_EQ(dos::SetAttributes("RO.DAT", dos::kAttrReadOnly), 0);
  testenv::WriteFile(drives.c() + "/RW.DAT", "a");
  std::filesystem::create_directories(drives.c() + "/SUB");
  struct Case { const char* name; int err; };
  // The wildcard row comes while RO.DAT and RW.DAT both match it, yet it removes neither: the last
  // row still finds RW.DAT to delete.
  const Case cases[] = {{"RO.DAT", dos::kDosAccessDenied}, {"SUB", dos::kDosAccessDenied},
                        {"NOPE.DAT", dos::kDosFileNotFound}, {"*.DAT", dos::kDosFileNotFound},
                        {"RW.DAT", 0}};
  for (const auto& c : cases) EXPECT_EQ(dos::DeleteFile(c.name), c.err) << c.name;
  EXPECT_TRUE(std::filesystem::exists(drives.c() + "/RO.DAT"));
  EXPECT_FALSE(std::filesystem::exists(drives.c() + "/RW.DAT"));
}

// A whole file replaced in one step: the old bytes or the new ones, never a short file; the
// attribute byte stays, a read-only file or a directory is refused, no stray file is left.
TEST(DosReplace, NewContentTakesTheNameInOneStep) {
  testenv::TempDrives drives;
  HandleReset reset;
  namespace fs = std::filesystem;
  ASSERT_EQ(dos::ReplaceFileContent("C:\\NEW.LST", "first"), 0);
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/NEW.LST"), "first");
  ASSERT_EQ(dos::ReplaceFileContent("c:\\new.lst", "second, longer"), 0);
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/NEW.LST"), "second, longer");
  // Empty content leaves an empty file under the name; it does not delete it.
  ASSERT_EQ(dos::ReplaceFileContent("C:\\NEW.LST", ""), 0);
  EXPECT_EQ(fs::file_size(drives.c() + "/NEW.LST"), 0u);

  int attr = dos::kAttrHidden | dos::kAttrArchive;
  ASSERT_EQ(dos::SetAttributes("C:\\NEW.LST", attr), 0);
  int before = 0;
  ASSERT_EQ(dos::GetAttributes("C:\\NEW.LST", before), 0);
  // The hidden attribute does not block a replacement, although it does block CreateHandle.
  ASSERT_EQ(dos::ReplaceFileContent("C:\\NEW.LST", "third"), 0);
  int after = 0;
  ASSERT_EQ(dos::GetAttributes("C:\\NEW.LST", after), 0);
  EXPECT_EQ(after, before);

  // This sets the whole attribute set, so hidden and archive are dropped and read-only alone
  // causes the refusal below.
  ASSERT_EQ(dos::SetAttributes("C:\\NEW.LST", dos::kAttrReadOnly), 0);
  EXPECT_EQ(dos::ReplaceFileContent("C:\\NEW.LST", "refused"), dos::kDosAccessDenied);
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/NEW.LST"), "third");
  fs::create_directories(drives.c() + "/SUB");
  EXPECT_EQ(dos::ReplaceFileContent("C:\\SUB", "x"), dos::kDosAccessDenied);
  EXPECT_EQ(dos::ReplaceFileContent("C:\\NOWHERE\\X.LST", "x"), dos::kDosPathNotFound);
  EXPECT_EQ(dos::ReplaceFileContent("C:\\..\\X.LST", "x"), dos::kDosPathNotFound);
  size_t entries = 0;
  // Counts host names that begin with a dot, which is how a leftover working file would show; the
  // refused replacements must leave none either.
  for (const auto& e : fs::directory_iterator(drives.c())) entries += e.path().filename().string()[0] == '.';
  EXPECT_EQ(entries, 0u);
}

}  // namespace
