// The diagnostics' summary of a results file and the check of log locations.
#include <gtest/gtest.h>

#include "lib/system/startup.h"
#include "programs/diagnose/diagnose.h"
#include "tests/support/testenv.h"

namespace {

TEST(DiagnoseSummary, OnlyLinesOfTheInstallDirectoryCount) {
  testenv::TempDrives drives;
  ResetSystemModules();
  testenv::WriteFile(drives.c() + "/DIAG01",
                     testenv::CrLfText({
                         "\\VORNEX\\HN\\A.EXE 1234  1234 + GOOD +",
                         "\\VORNEX\\HN\\B.EXE 1234  4321  + BAD +",
                         "\\VORNEX\\HN\\C.EXE 1234  ++ FILE NOT FOUND  ++",
                         "\\VORNEX\\HN\\D.EXE 1234  ++ ACCESS DENIED  ++",
                         "\\OTHER\\E.EXE 1234  4321  + BAD +",
                         "DONE",
                     }));
  CrcCounts c;
  SummarizeCrcReport("C:\\DIAG01", c);
  // Four lines lie under \VORNEX\HN: B is bad, C is missing, and the other two, A and D, count as
  // good. Counting E of \OTHER as well would make bad 2.
  EXPECT_EQ(c.good, 2);
  EXPECT_EQ(c.bad, 1);
  EXPECT_EQ(c.missing, 1);
  // The same counts are passed again, still holding 2, 1 and 1, so this shows that a report that
  // does not exist sets them back to zero.
  SummarizeCrcReport("C:\\NONE", c);
  EXPECT_EQ(c.good + c.bad + c.missing, 0);
}

TEST(DiagnoseLocations, OnlyPlainDosPathsOfTheDriveTable) {
  testenv::TempDrives drives;
  testenv::WriteFile(drives.c() + "/VORNEX/HN/X", "");
  testenv::WriteFile(drives.c() + "/A&B/X", "");
  struct Case {
    const char* location;
    bool safe;
  };
  const Case cases[] = {
      {"C:\\", true},           {"C:\\VORNEX\\HN\\", true},   {"C:\\VORNEX\\HN", false},
      {"C:\\..\\", false},      {"C:\\A B\\", false},         {"C:\\A&B\\", true},
      {"C:\\A|B\\", false},     {"C:\\A>B\\", false},         {"Q:\\X\\", false},
      {"C:\\A\\\\B\\", false},  {"c:\\X\\", false},           {"", false},
      {"C:\\NOT.A.NAME\\", false},
  };
  for (const Case& k : cases) EXPECT_EQ(SafeLocation(k.location), k.safe) << k.location;
}

}  // namespace
