/*
 * Checks how a file's modification time becomes a text stamp, how stamps are ordered, and what the
 * lookups answer when no file matches. The fixture tests create files through the host's print
 * directory and then address them by F: path, so the sample workstation must be set up first. The
 * ordering test at the end works on literal stamps alone.
 */
#include "lib/calc/filestamp.h"

#include <sys/stat.h>
#include <utime.h>

#include <ctime>

#include "tests/lib/calc/treewalk/sample_fixture.h"

namespace {

class FileStampTest : public SampleTest {
 protected:
  // An empty file of the print directory with a local modification time.
  std::string Make(const std::string& name, int hour, int minute) {
    testenv::WriteFile(printDir() + name, "");
    struct tm t {};
    t.tm_year = 94;
    t.tm_mon = 2;
    t.tm_mday = 10;
    t.tm_hour = hour;
    t.tm_min = minute;
    // With -1, mktime works out daylight saving itself; a fixed value could shift the hour and
    // with it the expected stamp.
    t.tm_isdst = -1;
    struct utimbuf u;
    u.actime = u.modtime = mktime(&t);
    utime((printDir() + name).c_str(), &u);
    return "F:\\QVDATA\\ABC\\" + name;
  }
};

// Stamps sort in time order at every hour: date and time each four digits.
TEST_F(FileStampTest, StampsAreFixedWidthAndSortInTimeOrder) {
  struct Case {
    int hour, minute;
    const char* stamp;
  };
  // The date comes first: 1994 is year 14 counted from 1980, so 14*512 + 3*32 + 10 = 0x1C6A. The
  // time is hour*2048 + minute*32, so 0:10 gives 320 = 0x0140.
  const Case cases[] = {{0, 10, "1C6A0140"}, {0, 30, "1C6A03C0"}, {2, 0, "1C6A1000"},
                        {23, 58, "1C6ABF40"}};
  std::string previous;
  for (const Case& c : cases) {
    std::string stamp = "unchanged";
    ASSERT_EQ(FileStamp(Make("T.HIS", c.hour, c.minute), stamp), 0);
    EXPECT_EQ(stamp, c.stamp) << c.hour << ":" << c.minute;
    if (!previous.empty()) {
      EXPECT_TRUE(StampAfter(stamp, previous)) << stamp << " " << previous;
    }
    previous = stamp;
  }
}

TEST_F(FileStampTest, MissingFilesAndWildcards) {
  Make("A1.QVP", 1, 0);
  std::string stamp = "kept";
  EXPECT_EQ(FileStamp("F:\\QVDATA\\ABC\\NONE.HIS", stamp), 1);
  EXPECT_EQ(stamp, "kept");
  int time = -1, date = -1;
  EXPECT_EQ(GetFileStamp("F:\\QVDATA\\ABC\\NONE.HIS", time, date), 1);
  struct Case {
    const char* name;
    int missing;
  };
  for (const Case& c : {Case{"F:\\QVDATA\\ABC\\A1.QVP", 0}, Case{"F:\\QVDATA\\ABC\\A?.QVP", 0},
                        Case{"F:\\QVDATA\\ABC\\*.QVP", 0}, Case{"F:\\QVDATA\\ABC\\B*.QVP", 1},
                        Case{"F:\\NODIR\\A1.QVP", 1}})
    EXPECT_EQ(FileMissing(c.name), c.missing) << c.name;
}

TEST_F(FileStampTest, SetFileStampChangesTheStamp) {
  std::string name = Make("S.HIS", 9, 0);
  // The time is passed before the date, but the stamp's text has the date first.
  EXPECT_EQ(SetFileStamp(name, 0x03C0, 0x1C6B), 0);
  std::string stamp;
  ASSERT_EQ(FileStamp(name, stamp), 0);
  EXPECT_EQ(stamp, "1C6B03C0");
  EXPECT_EQ(SetFileStamp("F:\\QVDATA\\ABC\\NONE.HIS", 0, 0x1C6B), -1);
}

// The missing stamp is later than every real stamp; real stamps compare by value.
TEST(StampAfterTest, Order) {
  struct Case {
    const char* a;
    const char* b;
    bool after;
  };
  // Plain text order would get two rows wrong: 999999 sorts before FFFFBF7D, and 1C6A1000 before
  // 1C6A3C0, although the time 0x1000 is later than 0x3C0.
  const Case cases[] = {
      {"999999", "FFFFBF7D", true}, {"1C6A1000", "999999", false}, {"999999", "999999", false},
      {"1C6A1000", "1C6A03C0", true}, {"1C6A1000", "1C6A3C0", true},  // older unpadded stamp
      {"1C6A03C0", "1C6A03C0", false}, {"1C6B0000", "1C6ABF40", true}};
  for (const Case& c : cases) EXPECT_EQ(StampAfter(c.a, c.b), c.after) << c.a << " " << c.b;
}

}  // namespace
