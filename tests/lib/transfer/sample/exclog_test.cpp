// The exception log, the installed states and the end of a transfer on the sample group.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/system/sysctl.h"
#include "lib/transfer/exclog.h"
#include "tests/lib/transfer/sample/sample_fixture.h"
#include "tools/rmtool/rmlib.h"

namespace {

// The log's lines with the date and time of each page header masked.
std::vector<std::string> LogLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find("\r\n", at);
    // A last line without a line end is kept as well; setting at to end + 2 then passes the size
    // and stops the loop.
    if (end == std::string::npos) end = bytes.size();
    std::string l = bytes.substr(at, end - at);
    // The prefix is six characters long, so the date begins at offset 6. Masks of the same width
    // leave the columns after them unchanged.
    if (l.rfind("DATE: ", 0) == 0) l.replace(6, 10, "MM-DD-YYYY");
    if (l.rfind("TIME: ", 0) == 0) l.replace(6, 8, "HH:MM:SS");
    lines.push_back(l);
    at = end + 2;
  }
  return lines;
}

// Builds the expected header with the same masks that LogLines puts in. The first header line is
// empty and a form feed has no line end of its own, so the feed shows up as the start of that
// line.
std::vector<std::string> Header(int page, const std::string& formFeed = "") {
  std::vector<std::string> h = ExceptionLogHeader("MM-DD-YYYY", "HH:MM:SS", page);
  h[0] = formFeed + h[0];
  return h;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

class ExceptionLogs : public TransferSample {
 protected:
  std::string Log() const { return testenv::ReadFile(group() + "100CAXA_.QVP"); }
  std::string ControlField(int n) const {
    // Fields are ten characters wide and numbered from 1: field 106 starts at 105 * 10 = 1050.
    return testenv::ReadFile(work() + "QVFDSC01").substr(static_cast<size_t>(n - 1) * 10, 10);
  }
};

TEST_F(ExceptionLogs, TheHeaderNamesTheEntityGroupWorkstationAndFile) {
  // The header takes its file name from control field 163 and pads it to 50 columns.
  SetSysCtlFld(163, "IMP100.TXT", "");
  EXPECT_EQ(ExceptionLogHeader("12-26-1994", "16:05:09", 1),
            (std::vector<std::string>{
                "",
                "DATE: 12-26-1994          DATA TRANSFER EXCEPTION LOG                ENTITY: 100",
                "TIME: 16:05:09" + std::string(54, ' ') + "GROUP: ABC",
                "WSID: 01/01",
                std::string(71, ' ') + "PAGE  1 ",
                "File Name: IMP100.TXT" + std::string(40, ' '),
                std::string(80, '-')}));
  // Code 61 comes with its message text, while -110 and 19004 below are printed as bare numbers. A
  // positive number has a blank where the minus sign would stand.
  EXPECT_EQ(ExceptionLogEntry(kLogFatal, 61, "Error opening input ASCII file.", " File name = X"),
            (std::vector<std::string>{"FATAL ERROR DURING DATA TRANSFER: Error opening input ASCII file.",
                                      "Fatal error code:  61  - Disk Full",
                                      "Record          :  File name = X", "Module occurence:  0 ",
                                      std::string(80, '-')}));
  EXPECT_EQ(ExceptionLogEntry(kLogWarning, -110, "Field truncated while importing. ", "r")[1],
            "Warning code    : -110 ");
  EXPECT_EQ(ExceptionLogEntry(kLogFatal, 19004, "m", "r")[1], "Fatal error code:  19004 ");
}

// Ten entries fit on page 1, so the eleventh is preceded by a form feed and the header of page 2.
// Warnings alone still count as a successful end and leave field 106 at 1.
TEST_F(ExceptionLogs, TenWarningsFillTheFirstPage) {
  ASSERT_EQ(TransformErrorLog(kLogCreate, 0, 0, "", ""), 0);
  for (int i = 1; i <= 11; ++i)
    ASSERT_EQ(TransformErrorLog(kLogEntry, kLogWarning, i, "W" + std::to_string(i), "R"), 0);
  ASSERT_EQ(TransformErrorLog(kLogSummary, 0, 0, "", ""), 0);
  std::vector<std::string> want = Header(1);
  for (int i = 1; i <= 10; ++i) Append(want, ExceptionLogEntry(kLogWarning, i, "W" + std::to_string(i), "R"));
  Append(want, Header(2, "\f"));
  Append(want, ExceptionLogEntry(kLogWarning, 11, "W11", "R"));
  Append(want, ExceptionLogSummary(0, 11));
  EXPECT_EQ(LogLines(Log()), want);
  EXPECT_EQ(want[want.size() - 3], "Data transfer completed successfully");
  EXPECT_EQ(ControlField(106), "1         ");
}

// Field 106 is already 2 once the fatal entry is logged, before the summary. The later warning is
// counted but must not lower the field to 1, since EndTransfer takes its exit code from there.
TEST_F(ExceptionLogs, AFatalEntryEndsAbnormallyAndAWarningAfterItLeavesField106) {
  ASSERT_EQ(TransformErrorLog(kLogCreate, 0, 0, "", ""), 0);
  ASSERT_EQ(TransformErrorLog(kLogEntry, kLogFatal, 53, "F", "R"), 0);
  EXPECT_EQ(ControlField(106), "2         ");
  ASSERT_EQ(TransformErrorLog(kLogEntry, kLogWarning, 1, "W", "R"), 0);
  EXPECT_EQ(ControlField(106), "2         ");
  ASSERT_EQ(TransformErrorLog(kLogSummary, 0, 0, "", ""), 0);
  std::vector<std::string> lines = LogLines(Log());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), ExceptionLogSummary(1, 1));
  EXPECT_EQ(lines[lines.size() - 3], "Data transfer terminated abnormally");
}

// Appending goes on with page number 2 but starts the counts again, so the second summary shows 0
// and 0 although the first reported a warning.
TEST_F(ExceptionLogs, AppendingContinuesTheLogAfterAFormFeed) {
  ASSERT_EQ(TransformErrorLog(kLogCreate, 0, 0, "", ""), 0);
  ASSERT_EQ(TransformErrorLog(kLogEntry, kLogWarning, 1, "first", "R"), 0);
  ASSERT_EQ(TransformErrorLog(kLogSummary, 0, 0, "", ""), 0);
  ASSERT_EQ(TransformErrorLog(kLogAppend, 0, 0, "", ""), 0);
  ASSERT_EQ(TransformErrorLog(kLogSummary, 0, 0, "", ""), 0);
  std::vector<std::string> want = Header(1);
  Append(want, ExceptionLogEntry(kLogWarning, 1, "first", "R"));
  Append(want, ExceptionLogSummary(0, 1));
  // The form feed of the append, then the next page's own.
  Append(want, Header(2, "\f\f"));
  Append(want, ExceptionLogSummary(0, 0));
  EXPECT_EQ(LogLines(Log()), want);
}

TEST_F(ExceptionLogs, ALogThatCannotBeOpenedIsReported) {
  // The group directory is pointed at a path that does not exist, and the open fails with BASIC's
  // error 76, path not found. As there is no log to write to, the failure goes to a report file in
  // the work directory.
  testenv::ScopedEnv gid("GID", "F:\\NOWHERE\\");
  EXPECT_EQ(TransformErrorLog(kLogCreate, 0, 0, "", ""), 76);
  const std::string report = testenv::ReadFile(root() + "/c/QV/WK0001__.TMP");
  EXPECT_NE(report.find("Error opening error log file"), std::string::npos) << report;
  EXPECT_NE(report.find("TransformErrorLog"), std::string::npos) << report;
}

TEST_F(ExceptionLogs, InstalledStatesAreTheGroupsStatesButFederal) {
  std::vector<std::string> states;
  ASSERT_EQ(LoadInstalledStates(states), 0);
  EXPECT_EQ(states, (std::vector<std::string>{"CA", "NY", "SE"}));
  std::string error;
  // The file is rebuilt with the federal record alone. The vector still holds the three states
  // from the first call, so the empty result shows that loading replaces the old contents.
  ASSERT_EQ(rmtool::BuildFile(group() + "DBSTREC.BTV", "record 19\nkey 1:2\n", {"FDFEDERAL"}, error), 0)
      << error;
  ASSERT_EQ(LoadInstalledStates(states), 0);
  EXPECT_TRUE(states.empty());
  std::filesystem::remove(group() + "DBSTREC.BTV");
  // A missing state file is an error with its own status, unlike a file that lists no states
  // besides the federal one.
  EXPECT_EQ(LoadInstalledStates(states), 19012);
}

// EndTransfer ends the process, so EXPECT_EXIT runs each call in a child process and checks its
// exit code. Field 106 is set here in the parent before each child starts; while it is not yet
// set, the code is 0.
TEST_F(ExceptionLogs, EndTransferEndsWithTheResultOfField106) {
  EXPECT_EXIT(EndTransfer(), ::testing::ExitedWithCode(0), "");
  SetSysCtlFld(106, "1", "");
  EXPECT_EXIT(EndTransfer(), ::testing::ExitedWithCode(1), "");
  SetSysCtlFld(106, "2", "");
  EXPECT_EXIT(EndTransfer(), ::testing::ExitedWithCode(2), "");
}

}  // namespace
