/*
 * Checks file searches, attribute changes and handle calls against temporary drives. Most of them
 * return 0 or 1000 plus the DOS error, so file not found is 1002 and no more files is 1018.
 * FindFirst starts a search that FoundName, GetFindData and FindNext then read from shared state,
 * so a new FindFirst replaces what they see. ProgramState resets that state around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "lib/system/dosfuncs.h"

namespace {

// Starts at -1, which is no attribute value, so a read that fails without touching the argument
// cannot pass for a real result.
int AttrOf(const std::string& dosName) {
  int a = -1;
  EXPECT_EQ(FileAttr(dosName, a, 0), 0) << dosName;
  return a;
}

TEST(FindFunctions, FindNextGivesTheNameWithoutItsZeroByte) {
  testenv::TempDrives drives;
  ProgramState st;
  testenv::WriteFile(drives.c() + "/DIR/A.DAT", "aaaaa");
  testenv::WriteFile(drives.c() + "/DIR/BB.DAT", "b");
  testenv::SetLocalMTime(drives.c() + "/DIR/A.DAT", 2001, 9, 8, 7, 6, 4);
  ASSERT_EQ(FindFirst("C:\\DIR\\*.DAT", 0), 0);
  EXPECT_EQ(FoundName(), "A.DAT");
  FindData rec;
  GetFindData(rec);
  EXPECT_EQ(rec.reserved.size(), 21u);
  EXPECT_EQ(rec.attr, 0);
  EXPECT_EQ(rec.size, 5u);
  EXPECT_EQ(rec.date, testenv::DosDate(2001, 9, 8));
  EXPECT_EQ(rec.time, testenv::DosTime(7, 6, 4));
  // The record keeps the name in its fixed 13 bytes, padded with zero bytes, while FoundName and
  // FindNext cut it at the first of them.
  EXPECT_EQ(rec.name, std::string("A.DAT\0\0\0\0\0\0\0\0", 13));

  std::string name = "junk";
  EXPECT_EQ(FindNext(name), 0);
  EXPECT_EQ(name, "BB.DAT");
  EXPECT_EQ(FindNext(name), 1018);
  EXPECT_EQ(name, "");
}

// Lengthens the path by two characters for each dot step without leaving the directory, which sets
// the length of a name and not its meaning.
std::string DotPath(int dots) {
  std::string p = "C:\\DIR";
  for (int i = 0; i < dots; ++i) p += "\\.";
  return p;
}

TEST(FindFunctions, FailuresAreThousandPlusTheDosError) {
  testenv::TempDrives drives;
  ProgramState st;
  testenv::WriteFile(drives.c() + "/DIR/A.DAT", "a");
  struct Case { std::string spec; int status; };
  // An exact name that is missing gives 1002, a pattern without a match 1018. With 20 dots the
  // name has 6 + 40 + 6 = 52 characters and loses its last three; with 18 it has 48 and fits.
  const Case cases[] = {
      {"C:\\DIR\\NOPE.DAT", 1002},
      {"C:\\DIR\\*.XYZ", 1018},
      {"C:\\NODIR\\*.*", 1003},
      {"C:\\DIR\\A.DAT", 0},
      // Only the first 49 characters are passed: "C:\DIR\.\. ... \A." names no A.DAT.
      {DotPath(20) + "\\A.DAT", 1002},
      {DotPath(18) + "\\A.DAT", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FindFirst(c.spec, 0), c.status) << c.spec;
}

TEST(SetRAttrs, ChangesEveryMatchingFileInTheDirectoryGiven) {
  testenv::TempDrives drives;
  ProgramState st;
  for (const char* n : {"/DIR/A.DAT", "/DIR/B.DAT", "/DIR/C.TXT", "/A.DAT", "/OTHER/A.DAT"})
    testenv::WriteFile(drives.c() + n, "x");
  // Leaves a search for B.DAT open, so the changes below have to come from a search that SetRAttrs
  // starts itself.
  ASSERT_EQ(FindFirst("C:\\DIR\\B.DAT", 0), 0);
  int hidden = kAttrHiddenBit;
  ASSERT_EQ(FileAttr("C:\\DIR\\B.DAT", hidden, 1), 0);

  EXPECT_EQ(SetRAttrs("C:\\DIR\\*.DAT", 1), 0);
  EXPECT_EQ(AttrOf("C:\\DIR\\A.DAT"), kAttrReadOnlyBit);
  EXPECT_EQ(AttrOf("C:\\DIR\\B.DAT"), kAttrReadOnlyBit | kAttrHiddenBit);  // hidden ones too
  EXPECT_EQ(AttrOf("C:\\DIR\\C.TXT"), 0);
  EXPECT_EQ(AttrOf("C:\\A.DAT"), 0);  // not the current directory's namesake
  EXPECT_EQ(AttrOf("C:\\OTHER\\A.DAT"), 0);

  struct Step { int op; int a; int b; };
  // The steps build on each other. Both files are read-only at first; 3 adds hidden, 0 takes
  // read-only away and leaves hidden, and 2 takes hidden away.
  const Step steps[] = {
      {3, kAttrReadOnlyBit | kAttrHiddenBit, kAttrReadOnlyBit | kAttrHiddenBit},
      {0, kAttrHiddenBit, kAttrHiddenBit},
      {2, 0, 0},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(SetRAttrs("C:\\DIR\\*.DAT", s.op), 0) << s.op;
    EXPECT_EQ(AttrOf("C:\\DIR\\A.DAT"), s.a) << s.op;
    EXPECT_EQ(AttrOf("C:\\DIR\\B.DAT"), s.b) << s.op;
  }
}

TEST(SetRAttrs, ADriveWithoutDirectoryStaysOnThatDrive) {
  testenv::TempDrives drives;
  ProgramState st;
  testenv::WriteFile(drives.f() + "/A.DAT", "x");
  testenv::WriteFile(drives.c() + "/A.DAT", "x");  // the current directory is C:\ .
  // The search returns bare names, so the F: must be put in front of each again. Without it A.DAT
  // would mean the file in the current directory on C.
  EXPECT_EQ(SetRAttrs("F:*.DAT", 1), 0);
  EXPECT_EQ(AttrOf("F:\\A.DAT"), kAttrReadOnlyBit);
  EXPECT_EQ(AttrOf("C:\\A.DAT"), 0);
}

TEST(SetRAttrs, NothingMatching) {
  testenv::TempDrives drives;
  ProgramState st;
  std::filesystem::create_directories(drives.c() + "/DIR");
  struct Case { const char* spec; int status; };
  // Running out of matches is the normal end of the loop, so a pattern that finds nothing counts
  // as success. The other failures keep their codes.
  const Case cases[] = {
      {"C:\\DIR\\*.DAT", 0},        // no more files
      {"C:\\DIR\\NONE.DAT", 1002},  // file not found
      {"C:\\NODIR\\*.DAT", 1003},
  };
  for (const auto& c : cases) EXPECT_EQ(SetRAttrs(c.spec, 1), c.status) << c.spec;
}

TEST(FileAttr, ReadAndWriteTheByte) {
  testenv::TempDrives drives;
  ProgramState st;
  testenv::WriteFile(drives.c() + "/A.DAT", "x");
  std::filesystem::create_directories(drives.c() + "/SUB");
  // Read-only, 0x01, plus archive, 0x20.
  int attr = 0x21;
  EXPECT_EQ(FileAttr("A.DAT", attr, 1), 0);
  EXPECT_EQ(attr, 0x21);
  EXPECT_EQ(AttrOf("A.DAT"), 0x21);
  EXPECT_EQ(AttrOf("SUB"), 0x10);
  attr = 99;
  EXPECT_EQ(FileAttr("NOPE.DAT", attr, 0), 1002);
  // A failed read leaves the argument as it was.
  EXPECT_EQ(attr, 99);
  // 0x08 is the volume label bit, which cannot be given to a file, so the call ends in access
  // denied.
  attr = 0x08;
  EXPECT_EQ(FileAttr("A.DAT", attr, 1), 1005);
}

TEST(Handles, OpenCloseAndTheDateStamp) {
  testenv::TempDrives drives;
  ProgramState st;
  testenv::WriteFile(drives.c() + "/A.DAT", "x");
  int handle = 77;
  EXPECT_EQ(DOSOpen("NOPE.DAT", handle, 0), 1002);
  EXPECT_EQ(handle, 77);  // set only on success
  ASSERT_EQ(DOSOpen("A.DAT", handle, 0), 0);
  // DOS programs start with handles 0 to 4 taken by the standard devices, so the first file gets 5
  // or more.
  EXPECT_GE(handle, 5);
  EXPECT_EQ(DOSClose(handle), 0);
  EXPECT_EQ(handle, 0);
  int again = 5;
  // No file is open now, so the close fails with invalid handle, and the variable is set to 0 all
  // the same.
  EXPECT_EQ(DOSClose(again), 1006);
  EXPECT_EQ(again, 0);

  const std::uint16_t date = testenv::DosDate(1993, 11, 2), time = testenv::DosTime(14, 15, 16);
  // The stamp is passed as two raw bytes, low byte first: 2 November 1993 packs to 0x1B62 and goes
  // in as 62 1B.
  const std::string d{static_cast<char>(date & 0xFF), static_cast<char>(date >> 8)};
  const std::string t{static_cast<char>(time & 0xFF), static_cast<char>(time >> 8)};
  ASSERT_EQ(SetFileDateTime("A.DAT", d, t), 0);
  ASSERT_EQ(FindFirst("A.DAT", 0), 0);
  FindData rec;
  GetFindData(rec);
  EXPECT_EQ(rec.date, date);
  EXPECT_EQ(rec.time, time);
  EXPECT_EQ(SetFileDateTime("NOPE.DAT", d, t), 1002);
  // A date of one character is refused before any DOS call could fail, so the result is a plain 5
  // without the 1000, and it is noted in the trace state.
  EXPECT_EQ(SetFileDateTime("A.DAT", "x", t), 5);
  EXPECT_EQ(Trace().ErrorNumber, 5);
  EXPECT_EQ(Trace().ErrorProcName, "LWSETDAT(SetFileDateTime%)");
}

}  // namespace
