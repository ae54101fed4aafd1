/*
 * Runs the control record functions against real files in a scratch workstation. The record is
 * 3000 bytes, 300 fields of ten, with field n starting at byte (n - 1) * 10. It is loaded on first
 * use and then kept in memory, so a test that rewrites the file must call ResetSysCtlState before
 * it can see the new content. Directory functions build their paths from these fields and the
 * environment, while other control files go through a separate cache that holds one file. Failures
 * on the main file end the process, so they are checked in a child process.
 */
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "tests/support/trace_lines.h"
#include "tests/support/workstation.h"

namespace {

using testenv::ControlRecord;

// The ws and lines members used below come from the base fixture.
struct SysCtlTest : testenv::TracedWorkstationTest {};

TEST_F(SysCtlTest, FieldsAreCutOrPaddedToTenAndReadRightTrimmed) {
  ws.WriteControl(ControlRecord({{7, std::string("AB\0\0", 4)}}));
  struct Case { std::string value; std::string stored; std::string read; };
  Case cases[] = {
      {"ABCDEFGHIJKLM", "ABCDEFGHIJ", "ABCDEFGHIJ"},
      {"AB", "AB        ", "AB"},
      {"", "          ", ""},
      {"  X  ", "  X       ", "  X"},
  };
  for (auto& c : cases) {
    SetSysCtlFld(5, c.value, "");
    // Field 5 starts at byte 40. The stored form keeps its padding; only reading trims it.
    EXPECT_EQ(SysCtl().record.substr(40, 10), c.stored) << c.value;
    EXPECT_EQ(SysCtlFld(5), c.read) << c.value;
  }
  EXPECT_EQ(SysCtlFld(7), std::string("AB\0\0", 4));  // zero characters are not trimmed
}

TEST_F(SysCtlTest, FieldNumbersOutsideTheRecordNeitherReadNorWrite) {
  ws.WriteControl(ControlRecord({{300, "LAST"}, {1, "FIRST"}}));
  // The comma operator runs the read first, which loads the record, and then copies it. Without
  // that read the copy would be taken before anything was loaded.
  std::string before = (SysCtlFld(1), SysCtl().record);
  // 0 and 301 sit just outside the valid range of 1 to 300.
  for (int n : {0, -1, 301, 1000, -30000}) {
    EXPECT_EQ(SysCtlFld(n), "") << n;
    SetSysCtlFld(n, "XXXXXXXXXX", "W");
    EXPECT_EQ(SysCtl().record, before) << n;
  }
  EXPECT_EQ(SysCtl().record.size(), 3000u);
  EXPECT_EQ(SysCtlFld(300), "LAST");
  // The calls above passed mode W, so this shows that a refused field number does not reach the
  // file either.
  EXPECT_EQ(ws.ReadControl(), before);
}

TEST_F(SysCtlTest, OnlyModeWInAnyCaseWritesThrough) {
  std::string original = ControlRecord({{18, "QV"}});
  struct Case { const char* mode; bool writes; };
  // The mode must be exactly one letter; "WW" and " W" change memory only.
  Case cases[] = {{"W", true}, {"w", true}, {"", false}, {"X", false}, {"WW", false}, {" W", false}};
  for (auto& c : cases) {
    ws.WriteControl(original);
    // Drops the record left by the previous row. Otherwise field 18 would already hold HN in
    // memory and the last check would prove nothing.
    ResetSysCtlState();
    SetSysCtlFld(18, "HN", c.mode);
    std::string want = c.writes ? ControlRecord({{18, "HN"}}) : original;
    EXPECT_EQ(ws.ReadControl(), want) << "mode '" << c.mode << "'";
    EXPECT_EQ(SysCtlFld(18), "HN");
  }
}

TEST_F(SysCtlTest, WriteKeepsBytesAfterTheRecordAndLeavesTheFileNumberNonZero) {
  // TAIL lies past byte 3000, so a write that truncated the file or rewrote only the record would
  // lose it.
  ws.WriteControl(ControlRecord({}) + "TAIL");
  SetSysCtlFld(2, "V", "W");
  EXPECT_EQ(ws.ReadControl(), ControlRecord({{2, "V"}}) + "TAIL");
  EXPECT_NE(SysCtl().SysCtlFileNo, 0);
}

TEST_F(SysCtlTest, WithoutAControlFileFieldsReadAsZerosAndNothingPersists) {
  std::string zeros(10, '\0');
  // The unloaded record is zero bytes, and reading trims blanks only, so the result is ten zero
  // characters and not an empty string.
  EXPECT_EQ(SysCtlFld(18), zeros);
  SetSysCtlFld(18, "HN", "W");
  // Even the copy in memory refuses the value when there is no control file, unlike a write in
  // mode "" with a file present.
  EXPECT_EQ(SysCtlFld(18), zeros);
  EXPECT_EQ(HomeDir(), "");
  EXPECT_EQ(WorkDir(), "");
  EXPECT_EQ(SysDir(), "");
  EXPECT_EQ(SysCtlHeader(), "");
  std::string drive;
  EXPECT_EQ(SysCtlDirAt(drive, 59), "");
  EXPECT_EQ(SysCtl().SysCtlFileNo, 0);
  EXPECT_TRUE(std::filesystem::is_empty(ws.work()));
}

TEST_F(SysCtlTest, ControlFileIsFoundByPatternAndReadOnce) {
  // Each decoy misses in one way: lower case, another number, an extension, or being a directory.
  ws.WriteControl(ControlRecord({{18, "JR"}}), "jrfdsc01");
  ws.WriteControl(ControlRecord({{18, "HN"}}), "HNFDSC01");
  ws.WriteControl(ControlRecord({{18, "XX"}}), "QVFDSC02");
  ws.WriteControl(ControlRecord({{18, "YY"}}), "QVFDSC01.BAK");
  std::filesystem::create_directories(ws.work() + "/AAFDSC01");
  EXPECT_EQ(SysCtlFld(18), "HN");
  EXPECT_EQ(SysCtl().SysCtlFileName, "HNFDSC01");
  ws.WriteControl(ControlRecord({{18, "ZZ"}}), "HNFDSC01");
  EXPECT_EQ(SysCtlFld(18), "HN");  // not read again
}

TEST_F(SysCtlTest, AShortControlFileLeavesTheRestAsZeros) {
  // Twelve bytes fill field 1 and the first two places of field 2.
  ws.WriteControl("0123456789AB");
  EXPECT_EQ(SysCtlFld(1), "0123456789");
  EXPECT_EQ(SysCtlFld(2), std::string("AB") + std::string(8, '\0'));
  EXPECT_EQ(SysCtlFld(300), std::string(10, '\0'));
}

TEST_F(SysCtlTest, AWildcardWsidFindsNoControlFile) {
  ws.WriteControl(ControlRecord({{18, "HN"}}));
  // The asterisk must not be expanded as a pattern, or it would match the control file just
  // written.
  testenv::ScopedEnv bad("WSID", "*");
  EXPECT_EQ(SysCtlFld(18), std::string(10, '\0'));
}

TEST_F(SysCtlTest, HeaderAndFlag139) {
  ws.WriteControl(ControlRecord({{151, "KELBRY"}, {152, "  TAX"}, {154, "END"}}));
  // Fields 151 to 154 are joined at full width and trimmed only at the end. Four padding blanks
  // and two leading ones separate KELBRY from TAX; five plus the ten of the blank field 153 come
  // before END.
  EXPECT_EQ(SysCtlHeader(), std::string("KELBRY      TAX") + std::string(15, ' ') + "END");
  EXPECT_EQ(SysCtlFlag139(), 0);
  SetSysCtlFld(139, "Y", "");
  EXPECT_EQ(SysCtlFlag139(), -1);
}

struct DirCase {
  const char* name;
  std::map<int, std::string> fields;
  std::vector<std::pair<std::string, std::string>> env;  // "\x01" = unset
  std::string (*fn)();
  std::string want;
};

TEST_F(SysCtlTest, DirectoryFunctions) {
  // Clears these variables first so that values from the machine running the tests cannot change a
  // path.
  std::vector<std::pair<std::string, std::string>> noEnv = {
      {"WK", "\x01"}, {"JW", "\x01"}, {"TMP", "\x01"}, {"TEMP", "\x01"}};
  std::map<int, std::string> home = {{50, "APPS"}, {51, "QV"}, {52, "C"}};
  std::map<int, std::string> homeOB = home;
  // With OB in field 18 a backslash is put between fields 50 and 51; otherwise they are joined
  // directly, as in APPSQV.
  homeOB[18] = "OB";
  std::map<int, std::string> work = {{59, "APPS"}, {60, "\\WORK"}, {61, "D"}, {52, "C"}, {18, "HN"}};
  std::map<int, std::string> data = {{52, "C"}, {53, "QVDATA"}, {54, "\\ABC"}, {55, "C"}};
  std::map<int, std::string> dataF = {{52, "C"}, {53, "QVDATA"}, {54, "\\ABC"}, {55, "F"}};
  std::map<int, std::string> sys = home;
  // Y in field 139 makes SysDir use fields 87 to 89 instead of the home directory.
  sys[139] = "Y";
  sys[87] = "SYS";
  sys[88] = "\\DIR";
  sys[89] = "E";
  // TempDir trims TMP and accepts up to 17 characters. The 18-character value falls back to the
  // work directory without trying TEMP, whereas a blank TMP does move on to TEMP. A closing
  // backslash is added only when missing. SysCtlPath56 compares its drive with field 70, not field
  // 52.
  DirCase cases[] = {
      {"home OB", homeOB, {}, HomeDir, "C:\\APPS\\QV\\"},
      {"home", home, {}, HomeDir, "C:\\APPSQV\\"},
      {"work other drive", work, {}, WorkDir, "D:\\WORK\\"},
      {"work WK same drive", work, {{"WK", "Cxyz"}}, WorkDir, "C:\\APPS\\WORK\\"},
      {"work WK lower case is another drive", work, {{"WK", "c"}}, WorkDir, "c:\\WORK\\"},
      {"data same drive", data, {}, DataDir, "C:\\QVDATA\\ABC\\"},
      {"data other drive", dataF, {}, DataDir, "F:\\ABC\\"},
      {"slashed same drive", data, {}, DataDirSlashed, "/QVDATA\\ABC/C"},
      {"slashed other drive", dataF, {}, DataDirSlashed, "/ABC/F"},
      {"spool", {{52, "C"}, {72, "SP"}, {73, "\\OOL"}, {74, "C"}}, {}, SpoolDir, "C:\\SP\\OOL\\"},
      {"spool JW", {{52, "C"}, {72, "SP"}, {73, "\\OOL"}, {74, "C"}}, {{"JW", "G"}}, SpoolDir, "G:\\OOL\\"},
      {"print", {{101, "QVDATA"}, {102, "\\ABC"}, {103, "F"}}, {}, PrintDir, "F:\\QVDATA\\ABC\\"},
      {"sys flag set", sys, {}, SysDir, "E:\\SYS\\DIR\\"},
      {"sys flag blank", home, {}, SysDir, "C:\\APPSQV\\"},
      {"temp TMP trimmed", work, {{"TMP", "  C:\\T"}}, TempDir, "C:\\T\\"},
      {"temp TMP long", work, {{"TMP", "C:\\ABCDEFGHIJKLMNO"}, {"TEMP", "D:\\X"}}, TempDir, "D:\\WORK\\"},
      {"temp TMP 17", work, {{"TMP", "C:\\ABCDEFGHIJKLMN"}}, TempDir, "C:\\ABCDEFGHIJKLMN\\"},
      {"temp TEMP", work, {{"TEMP", "D:\\TEMP\\"}}, TempDir, "D:\\TEMP\\"},
      {"temp TMP blanks", work, {{"TMP", "   "}, {"TEMP", "E:\\"}}, TempDir, "E:\\"},
      {"temp none", work, {}, TempDir, "D:\\WORK\\"},
      {"path65", {{65, "A"}, {66, "\\B"}, {67, "C"}}, {}, SysCtlPath65, "C:\\A\\B\\"},
      {"path81", {{81, "A"}, {82, "\\B"}, {83, "D"}}, {}, SysCtlPath81, "D:\\A\\B\\"},
      {"path68", {{68, "A"}, {69, "\\B"}, {70, "E"}}, {}, SysCtlPath68, "E:\\A\\B\\"},
      {"path56 same", {{56, "A"}, {57, "\\B"}, {58, "E"}, {70, "E"}}, {}, SysCtlPath56, "E:\\A\\B\\"},
      {"path56 other", {{56, "A"}, {57, "\\B"}, {58, "F"}, {70, "E"}}, {}, SysCtlPath56, "F:\\B\\"},
  };
  for (auto& c : cases) {
    std::vector<std::unique_ptr<testenv::ScopedEnv>> env;
    for (auto& [k, v] : noEnv) env.push_back(std::make_unique<testenv::ScopedEnv>(k, v));
    // Added after the cleared values so that the row's own settings win; the vector keeps them
    // alive until the row ends.
    for (auto& [k, v] : c.env) env.push_back(std::make_unique<testenv::ScopedEnv>(k, v));
    ws.WriteControl(ControlRecord(c.fields));
    // Without this, later rows would still be answered from the first row's record.
    ResetSysCtlState();
    EXPECT_EQ(c.fn(), c.want) << c.name;
  }
}

TEST_F(SysCtlTest, DirAtFillsAnEmptyDrive) {
  ws.WriteControl(ControlRecord({{52, "C"}, {59, "APPS"}, {60, "\\WORK"}, {61, "C"}}));
  testenv::ScopedEnv wk("WK", "\x01");
  std::string drive;
  // The empty drive is taken from field 61, two after the number passed. It equals field 52, so
  // APPS is included; the F given below does not, so APPS is left out.
  EXPECT_EQ(SysCtlDirAt(drive, 59), "C:\\APPS\\WORK\\");
  EXPECT_EQ(drive, "C");
  drive = "F";
  EXPECT_EQ(SysCtlDirAt(drive, 59), "F:\\WORK\\");
  EXPECT_EQ(drive, "F");
}

TEST_F(SysCtlTest, OtherControlFilesAreCachedOneAtATime) {
  testenv::WriteFile(ws.f() + "/QV/HNFDSCTL", ControlRecord({{9, "94"}}));
  testenv::WriteFile(ws.f() + "/QV/JRFDSCTL", ControlRecord({{9, "95"}}));
  EXPECT_EQ(OtherSysCtlFld("F:\\QV\\", "HN", "TL", 9), "94");
  testenv::WriteFile(ws.f() + "/QV/HNFDSCTL", ControlRecord({{9, "96"}}));
  EXPECT_EQ(OtherSysCtlFld("F:\\QV\\", "HN", "TL", 9), "94");  // read once
  // Loading JR takes the only cache slot, so the next HN read goes back to disk and finds 96.
  EXPECT_EQ(OtherSysCtlFld("F:\\QV\\", "JR", "TL", 9), "95");
  EXPECT_EQ(OtherSysCtlFld("F:\\QV\\", "HN", "TL", 9), "96");  // the cache was dropped
  EXPECT_EQ(OtherSysCtlFld("F:\\QV\\", "HN", "TL", 301), "");
  EXPECT_EQ(OtherSysCtlFld("F:\\QV\\", "KB", "NW", 9), "");  // a missing file reads blank
}

TEST_F(SysCtlTest, SetOtherCreatesAMissingFileOfBlanks) {
  std::filesystem::create_directories(ws.f() + "/QV");
  SetOtherSysCtlFld("F:\\QV\\", "HN", "NW", 3, "ABCDEFGHIJKL");
  // The new file is a full record of blanks, not just the field written, and the value is cut to
  // ten characters.
  EXPECT_EQ(testenv::ReadFile(ws.f() + "/QV/HNFDSCNW"), ControlRecord({{3, "ABCDEFGHIJ"}}));
  SetOtherSysCtlFld("F:\\QV\\", "HN", "NW", 4, "X");
  EXPECT_EQ(testenv::ReadFile(ws.f() + "/QV/HNFDSCNW"),
            ControlRecord({{3, "ABCDEFGHIJ"}, {4, "X"}}));
}

// The file is replaced whole through a new file: bytes after the record stay, and a file
// that cannot be written keeps what it held.
TEST_F(SysCtlTest, SetOtherKeepsTheBytesAfterTheRecordAndAReadOnlyFile) {
  std::filesystem::create_directories(ws.f() + "/QV");
  const std::string path = ws.f() + "/QV/HNFDSCTL";
  testenv::WriteFile(path, ControlRecord({{3, "OLD"}}) + "TAIL");
  SetOtherSysCtlFld("F:\\QV\\", "HN", "TL", 3, "NEW");
  EXPECT_EQ(testenv::ReadFile(path), ControlRecord({{3, "NEW"}}) + "TAIL");
  // On POSIX, renaming over a file needs write permission on the directory, not on the file, so
  // the read-only state has to be respected explicitly.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  SetOtherSysCtlFld("F:\\QV\\", "HN", "TL", 3, "REFUSED");
  EXPECT_NE(Trace().LastRunTimeError, 0);
  EXPECT_EQ(testenv::ReadFile(path), ControlRecord({{3, "NEW"}}) + "TAIL");
}

TEST_F(SysCtlTest, OtherFileErrorsAreTrappedAndTraced) {
  // Errors are traced only from this level up; below it the line checked here would not be
  // written.
  Trace().TraceLevel = 1000;
  SetOtherSysCtlFld("F:\\NODIR\\", "HN", "NW", 3, "X");
  EXPECT_EQ(Trace().LastRunTimeError, 76);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Error Trace, proc:LWSYOTHR 0 76");
  EXPECT_EQ(OtherSysCtlFld("F:\\NODIR\\", "HN", "NW", 3), "X");  // the write is lost, memory kept
  EXPECT_FALSE(std::filesystem::exists(ws.f() + "/NODIR"));
}

TEST(SysCtlFailure, ScreenTextPutsTheNumbersInPrintZones) {
  std::string line2 = "ERROR PROCESSING SYSTEM CONTROL QVFDSC01/";  // 41 characters
  // Print zones are 14 columns wide. The 41 characters and one blank end at 42, the start of a
  // zone; " 1 " plus 11 blanks and " 53 " plus 10 blanks each fill one more.
  line2 += " " + std::string(" 1 ") + std::string(11, ' ') + " 53 " + std::string(10, ' ') + " 0 ";
  EXPECT_EQ(SysCtlFailureText("QVFDSC01", 1, 53, 0),
            "PROGRAM EXCEPTION OCCURED IN LWSYSCIO\n" + line2 + "\nPress any Key to Exit");
}

// Another program holding the control file exclusively makes it unreadable and unwritable.
struct LockedControlFile {
  int fd;
  explicit LockedControlFile(const std::string& path) {
    fd = open(path.c_str(), O_RDWR);
    // The lock is advisory and belongs to this open of the file, so it conflicts with a lock
    // requested through another open, even in the same process. Closing the descriptor releases
    // it.
    flock(fd, LOCK_EX);
  }
  ~LockedControlFile() { close(fd); }
};

TEST_F(SysCtlTest, AnUnreadableControlFileEndsTheProgramWithAFailureExitCode) {
  // In this style the child starts the test binary again and repeats the test from the top,
  // including writing and locking the file.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ws.WriteControl(ControlRecord({{18, "HN"}}));
  LockedControlFile lock(ws.work() + "/QVFDSC01");
  // The expected text is a regular expression matched against the child's error output: " +" means
  // one or more blanks, which allows for the print zone padding.
  EXPECT_EXIT(SysCtlFld(18), ::testing::ExitedWithCode(kSysCtlFailureExitCode),
              "PROGRAM EXCEPTION OCCURED IN LWSYSCIO\nERROR PROCESSING SYSTEM CONTROL "
              "QVFDSC01/ +1 +70 +0");
}

TEST_F(SysCtlTest, AnUnwritableControlFileEndsTheProgramWithAFailureExitCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ws.WriteControl(ControlRecord({{18, "HN"}}));
  // Loads the record before the lock is taken, so the failure below comes from the write and not
  // from the first read.
  EXPECT_EQ(SysCtlFld(18), "HN");
  LockedControlFile lock(ws.work() + "/QVFDSC01");
  EXPECT_EXIT(SetSysCtlFld(18, "JR", "W"), ::testing::ExitedWithCode(kSysCtlFailureExitCode),
              "ERROR PROCESSING SYSTEM CONTROL QVFDSC01/");
  EXPECT_EQ(ws.ReadControl(), ControlRecord({{18, "HN"}}));
}

}  // namespace
