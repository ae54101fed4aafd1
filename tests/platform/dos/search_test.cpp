/*
 * Runs directory searches over a small folder and compares the names found, their order and the
 * code that refuses or ends the search. A DirSearch object carries the state: First starts it and
 * delivers the first match in the record, and Next puts the following match in the same record
 * until it returns an error. Names drives that loop for the table tests, while the record test
 * takes the raw bytes apart. Attributes are set through the DOS call before a search reads them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/device/critical_error.h"
#include "platform/dos/files.h"
#include "platform/dos/search.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/testenv.h"

namespace {

std::string NameOf(const std::string& rec) {
  std::string n = rec.substr(dos::kFindNameOffset);
  // The name ends at the first zero byte; what follows it in the record is cut off.
  return n.substr(0, n.find('\0'));
}

// Every name a search finds, or the error of its start.
std::vector<std::string> Names(const std::string& spec, int mask, int* err = nullptr) {
  dos::DirSearch s;
  std::string rec;
  std::vector<std::string> out;
  int rc = s.First(spec, mask, rec);
  if (err) *err = rc;
  // First has already delivered a match, so the name is taken before Next is called; the other
  // order would lose the first one.
  while (rc == 0) {
    out.push_back(NameOf(rec));
    rc = s.Next(rec);
  }
  // A search that found something must end with kDosNoMoreFiles. One that found nothing may hold
  // another error from its start, which the caller checks.
  EXPECT_TRUE(out.empty() || rc == dos::kDosNoMoreFiles) << spec;
  return out;
}

class DirSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string d = drives_.c() + "/Data";
    testenv::WriteFile(d + "/b.dat", "bb");
    testenv::WriteFile(d + "/A.DAT", "aaaaa");
    testenv::WriteFile(d + "/LongName.Text", "l");
    testenv::WriteFile(d + "/NOEXT", "n");
    testenv::WriteFile(d + "/HID.DAT", "h");
    // Neither this name with its leading dot nor LINK.DAT, which leads out of the drive, is
    // expected in any result below.
    testenv::WriteFile(d + "/.profile", "p");
    std::filesystem::create_directories(d + "/SUB");
    ASSERT_EQ(dos::SetAttributes("C:\\DATA\\HID.DAT", dos::kAttrHidden), 0);
    testenv::WriteFile(outside_.path() + "/SECRET.DAT", "s");
    ASSERT_EQ(symlink((outside_.path() + "/SECRET.DAT").c_str(), (d + "/LINK.DAT").c_str()), 0);
  }
  testenv::TempDrives drives_;
  testenv::TempDir outside_;
};

TEST_F(DirSearchTest, FindsWhatTheMaskAndPatternAsk) {
  using V = std::vector<std::string>;
  struct Case { const char* spec; int mask; V names; int err; };
  // The names are compared in order, so the results must come sorted. A missing plain name gives
  // kDosFileNotFound, but a pattern without a match gives kDosNoMoreFiles. Mask bits add hidden
  // files and directories to the ordinary ones, while the volume bit alone finds nothing here.
  const Case cases[] = {
      {"C:\\DATA\\*.DAT", 0, V{"A.DAT", "B.DAT"}, 0},
      {"C:\\DATA\\*.DAT", dos::kAttrHidden, V{"A.DAT", "B.DAT", "HID.DAT"}, 0},
      {"c:/data/?.dat", 0, V{"A.DAT", "B.DAT"}, 0},
      {"C:\\DATA\\*.*", 0, V{"A.DAT", "B.DAT", "LONGNAME.TEX", "NOEXT"}, 0},
      {"C:\\DATA\\*.*", dos::kAttrDirectory, V{".", "..", "A.DAT", "B.DAT", "LONGNAME.TEX", "NOEXT", "SUB"}, 0},
      {"C:\\DATA\\LONGNAME.TEX", 0, V{"LONGNAME.TEX"}, 0},
      {"C:\\DATA\\NOEXT", 0, V{"NOEXT"}, 0},
      {"C:\\DATA\\SUB", 0, V{}, dos::kDosFileNotFound},  // a directory needs its bit
      {"C:\\DATA\\SUB", dos::kAttrDirectory, V{"SUB"}, 0},
      {"C:\\DATA\\NOPE.DAT", 0, V{}, dos::kDosFileNotFound},
      {"C:\\DATA\\*.XYZ", 0, V{}, dos::kDosNoMoreFiles},
      {"C:\\DATA\\*.*", dos::kAttrVolume, V{}, dos::kDosNoMoreFiles},
      {"C:\\NODIR\\*.*", 0, V{}, dos::kDosPathNotFound},
      {"C:\\DATA\\A.DAT\\*.*", 0, V{}, dos::kDosPathNotFound},
      {"Q:\\*.*", 0, V{}, dos::kDosInvalidDrive},
      {"C:\\*.*", dos::kAttrDirectory, V{"DATA"}, 0},  // no "." or ".." at the root
  };
  for (const auto& c : cases) {
    int err = -1;
    EXPECT_EQ(Names(c.spec, c.mask, &err), c.names) << c.spec << " mask " << c.mask;
    EXPECT_EQ(err, c.err) << c.spec << " mask " << c.mask;
  }
}

TEST_F(DirSearchTest, WithoutADirectoryTheCurrentOneIsSearched) {
  testenv::ScopedCwd cwd(drives_.c() + "/Data");
  EXPECT_EQ(Names("*.DAT", 0), (std::vector<std::string>{"A.DAT", "B.DAT"}));
  // "C:" without a backslash means the current directory of that drive, here Data and not the
  // root.
  EXPECT_EQ(Names("C:?.DAT", 0), (std::vector<std::string>{"A.DAT", "B.DAT"}));
}

TEST_F(DirSearchTest, TheRecordHoldsAttributeStampSizeAndTerminatedName) {
  testenv::SetLocalMTime(drives_.c() + "/Data/A.DAT", 1996, 7, 14, 9, 41, 33);
  ASSERT_EQ(dos::SetAttributes("C:\\DATA\\A.DAT", dos::kAttrReadOnly | dos::kAttrArchive), 0);
  dos::DirSearch s;
  std::string rec;
  ASSERT_EQ(s.First("C:\\DATA\\A.DAT", 0, rec), 0);
  ASSERT_EQ(rec.size(), dos::kFindDataSize);
  // Going through unsigned char keeps bytes of 128 and above from being sign-extended, which would
  // spoil the values put together below.
  auto u8 = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(rec[i])); };
  EXPECT_EQ(u8(21), unsigned{dos::kAttrReadOnly | dos::kAttrArchive});
  // DOS keeps the time in steps of two seconds, so 33 is stored as 16: 9 * 2048 + 41 * 32 + 16 =
  // 19760. The low byte comes first.
  EXPECT_EQ(u8(22) | u8(23) << 8, testenv::DosTime(9, 41, 33));
  // Years count from 1980: 16 * 512 + 7 * 32 + 14 = 8430.
  EXPECT_EQ(u8(24) | u8(25) << 8, testenv::DosDate(1996, 7, 14));
  EXPECT_EQ(u8(26) | u8(27) << 8 | u8(28) << 16 | u8(29) << 24, 5u);
  EXPECT_EQ(rec.substr(30, 6), std::string("A.DAT\0", 6));
  // The template has eight and three places filled with blanks and no dot, so A is followed by
  // seven blanks.
  EXPECT_EQ(rec.substr(1, 11), "A       DAT");  // the name template DOS kept
  EXPECT_EQ(s.Next(rec), dos::kDosNoMoreFiles);
}

TEST(DirSearchDevice, AMissingDisketteIsNotReady) {
  testenv::FloppyDrives drives(1440, false);
  // The recorded device error is cleared first, so that LastDevice can tell of this search alone.
  device::ResetCriticalState();
  dos::DirSearch s;
  std::string rec;
  EXPECT_EQ(s.First("A:\\*.*", 0, rec), dos::kDosNotReady);
  EXPECT_EQ(device::LastDevice().code, device::kCritNotReady);
  EXPECT_EQ(device::LastDevice().device, "A:");
}

}  // namespace
