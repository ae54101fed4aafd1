// INSTALL.LOG: fixed-width lines read and written, the entry of a code replaced in place, a
// new code appended, the log left read-only, and never left short when writing fails.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/install/installlog.h"
#include "platform/dos/basicfile.h"
#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;
using testenv::ReadFile;
using testenv::WriteFile;

// Builds the expected bytes with the packer itself, tax year "94" and an empty last field.
// LinesAreFixedWidth checks that packer against literals, which the other tests then rely on.
std::string Line(const std::string& code, const std::string& location, const std::string& command) {
  InstallLogRecord r;
  r.code = code;
  r.location = location;
  r.taxYear = "94";
  r.command = command;
  r.field11 = "";
  return PackInstallLogRecord(r);
}

// The log is looked for under QVP, which names drive F, and drive F is a temporary folder. Tests
// can therefore use DOS paths in the records and host paths for the file itself.
class InstallLogTest : public ::testing::Test {
 protected:
  testenv::TempDrives drives;
  testenv::ScopedEnv qvp{"QVP", "F:\\QV\\"};
  std::string log() const { return drives.f() + "/QV/INSTALL.LOG"; }
  void SetUp() override { fs::create_directories(drives.f() + "/QV"); }
};

TEST_F(InstallLogTest, LinesAreFixedWidth) {
  std::string l = Line("JR", "C:\\VORNEX\\JR\\", "JRMENU");
  // The widths are 2 + 65 + 2 + 20 + 4 = 93 bytes of fields, then twelve asterisks and the line
  // end, 107 in all. The offsets used below are sums of these widths.
  ASSERT_EQ(l.size(), 107u);
  EXPECT_EQ(l.substr(0, 2), "JR");
  EXPECT_EQ(l.substr(2, 65), "C:\\VORNEX\\JR\\" + std::string(65 - 13, ' '));
  EXPECT_EQ(l.substr(67, 2), "94");
  EXPECT_EQ(l.substr(69, 20), "JRMENU" + std::string(14, ' '));
  EXPECT_EQ(l.substr(89, 4), "    ");
  EXPECT_EQ(l.substr(93), "************\r\n");
}

TEST_F(InstallLogTest, AMissingLogIs53) {
  std::vector<InstallLogRecord> records;
  // The count starts at 7 so that the 0 below can only come from the call.
  int count = 7;
  EXPECT_EQ(LoadInstallLog(records, count), 53);
  EXPECT_EQ(count, 0);
}

TEST_F(InstallLogTest, ReplacesInPlaceAppendsNewCodesAndStaysReadOnly) {
  WriteFile(log(), Line("QV", "F:\\QV\\", "QVMENU") + Line("JR", "C:\\VORNEX\\JR\\", "JRMENU") +
                       Line("HN", "C:\\VORNEX\\HN\\", "HNMENU"));
  // An update has to cope with the read-only log that an earlier update left behind.
  chmod(log().c_str(), 0444);
  InstallLogRecord jr;
  jr.code = "JR";
  jr.location = "D:\\TAX\\DATA\\";
  jr.taxYear = "95";
  jr.command = "GO";
  jr.field11 = "X";
  ASSERT_EQ(UpdateInstallLog(jr), 0);
  InstallLogRecord kb = jr;
  kb.code = "KB";
  ASSERT_EQ(UpdateInstallLog(kb), 0);
  std::string text = ReadFile(log());
  // Three lines were there and only KB was new, so the log grows by one line. JR keeps its place
  // at byte 107, HN follows at 214 and KB comes last at 321.
  ASSERT_EQ(text.size(), 4u * 107);
  EXPECT_EQ(text.substr(0, 107), Line("QV", "F:\\QV\\", "QVMENU"));
  EXPECT_EQ(text.substr(107, 2 + 65 + 2), "JR" + ("D:\\TAX\\DATA\\" + std::string(65 - 12, ' ')) + "95");
  EXPECT_EQ(text.substr(214, 107), Line("HN", "C:\\VORNEX\\HN\\", "HNMENU"));
  EXPECT_EQ(text.substr(321, 2), "KB");
  struct stat sb;
  ASSERT_EQ(stat(log().c_str(), &sb), 0);
  // The mask covers the write bits of owner, group and others, so none of them may be set.
  EXPECT_EQ(sb.st_mode & 0222, 0u) << "the log is left read-only";
  std::vector<InstallLogRecord> records;
  int count = 0;
  ASSERT_EQ(LoadInstallLog(records, count), 0);
  ASSERT_EQ(count, 4);
  // Loaded fields keep their padding: "GO" comes back with 18 blanks to fill its width of 20.
  EXPECT_EQ(records[1].command, "GO" + std::string(18, ' '));
}

TEST_F(InstallLogTest, AFailedWriteKeepsTheOldLog) {
  std::string old = Line("QV", "F:\\QV\\", "QVMENU") + Line("HN", "C:\\VORNEX\\HN\\", "HNMENU");
  WriteFile(log(), old);
  // The new log cannot be made: a folder stands where it would be written.
  fs::create_directories(drives.f() + "/QV/INSTALL.NEW");
  InstallLogRecord r;
  r.code = "HN";
  r.location = "E:\\ELSEWHERE\\";
  // HN is already in the log, so this is a replacement. The error has to be reported and the old
  // line has to survive, not just the lines around it.
  EXPECT_NE(UpdateInstallLog(r), 0);
  EXPECT_EQ(ReadFile(log()), old);
}

}  // namespace
