// PRINTQUE on the sample installation, headless: the list of the manager's print files, one
// and several printed to a file device, a copy to disk, a deletion, a control file that prints
// at once, a network queue whose commands are the sample's recording scripts, a port that pipes
// into a command, and a print that fails and so deletes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;
const std::string E(1, '\x1b');
const std::string kSetUp10 = E + "(s10H" + E + "&l6D\r";
const std::string kSetUp15 = E + "(s16.66H" + E + "&l6D\r";

class PrintQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/sample";
    std::string out;
    ASSERT_EQ(testenv::BuildSample(root_, &out), 0) << out;
    Control("100\r\n");
  }
  std::string work() const { return root_ + "/c/QV/WORK/"; }
  std::string group() const { return root_ + "/f/QVDATA/ABC/"; }
  std::string port() const { return dir_.path() + "/lpt1.out"; }
  void Control(const std::string& text) { testenv::WriteFile(work() + "HNETP01", text); }
  void Field(int n, const std::string& value) {
    std::string rec = testenv::ReadFile(work() + "QVFDSC01");
    std::string v = value;
    v.resize(10, ' ');
    rec.replace(static_cast<size_t>(n - 1) * 10, 10, v);
    testenv::WriteFile(work() + "QVFDSC01", rec);
  }
  int Run(const std::string& keys, const std::string& lpt1 = "") {
    const std::string keyFile = dir_.path() + "/keys", screen = dir_.path() + "/screen";
    testenv::WriteFile(keyFile, keys);
    testenv::WriteFile(screen, "");
    const std::string program = testenv::ShellQuote(root_ + "/f/QV/PRINTQUE.EXE");
    return testenv::Run("sh -c " + testenv::ShellQuote(testenv::OnSample(root_, program)), &out_,
                        {{"KELBRY_KEYS", keyFile},
                         {"KELBRY_SCREEN", screen},
                         {"KELBRY_COMMON", ""},
                         {"TESTFLAG", ""},
                         {"KELBRY_LPT1", lpt1.empty() ? port() : lpt1}});
  }
  std::string Screen() const { return testenv::ReadFile(dir_.path() + "/screen"); }
  // What reached a device or file, the time stamps masked.
  std::string Masked(const std::string& file) const {
    return std::regex_replace(testenv::ReadFile(file),
                              std::regex("\\d\\d-\\d\\d-\\d\\d  \\d\\d:\\d\\d[ap]"), "MM-DD-YY  HH:MMx");
  }
  // The pages of a report of lines as printed: set-up, lines cut to width, page length,
  // the masked stamp at column 10 of each page's last line.
  static std::string Pages(const std::string& setUp, std::vector<std::vector<std::string>> pages,
                           size_t length) {
    std::string out = setUp;
    for (auto& p : pages) {
      p.resize(length);
      std::string& last = p.back();
      if (last.size() < 30) last.resize(30, ' ');
      last.replace(9, 16, "MM-DD-YY  HH:MMx");
      for (auto& l : p) {
        while (!l.empty() && l.back() == ' ') l.pop_back();
        out += l + "\r\n";
      }
    }
    return out;
  }
  std::vector<std::vector<std::string>> CombinedPages() const {
    std::string row = std::string(110, '.') + " END";
    std::vector<std::string> p1 = {
        "COMBINED REPORT SCHEDULE R                                                                          WIDE COLUMN 100 | 132"};
    for (int i = 1; i <= 4; ++i) p1.push_back("  ROW  " + std::to_string(i) + " " + row);
    std::vector<std::string> p2;
    for (int i = 1; i <= 3; ++i) p2.push_back("  PAGE TWO ROW  " + std::to_string(i));
    return {p1, p2};
  }

  testenv::TempDir dir_;
  std::string root_;
  std::string out_;
};

TEST_F(PrintQueue, ListsThePrintFilesOfTheManager) {
  ASSERT_EQ(Run("Esc\n"), 0) << out_;
  std::string s = Screen();
  EXPECT_NE(s.find("Print Facility"), std::string::npos);
  EXPECT_NE(s.find(" Filename      Description                              Seq Print Delete Copies"),
            std::string::npos);
  EXPECT_NE(s.find("PAPER: NARROW    TIME STAMP: On"), std::string::npos);
  EXPECT_NE(s.find("ACTIVE PRINTER: 1  -LPT 1-HP LASERJET SERIES II"), std::string::npos);
  // In key order (state, kind letter, entity, sequence); entity 200 and state FD are not listed.
  size_t a = s.find("100CA02C.QVP  COMBINED REPORT SCHEDULE (Consolidated)   20                1");
  size_t b = s.find("100CA01S.QVP  CALIFORNIA FRANCHISE TAX (Single)         10                1");
  size_t c = s.find("100CA0AS.QVP  FORM 100 CORPORATION RETU(Single)         30                1");
  ASSERT_NE(a, std::string::npos) << s;
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(s.find("200CA03S"), std::string::npos);
  EXPECT_EQ(s.find("100FD10S"), std::string::npos);
  EXPECT_FALSE(fs::exists(port()));
  EXPECT_FALSE(fs::exists(work() + "WKPRNT01.TMP"));  // the work file goes with the program
}

TEST_F(PrintQueue, PrintsOneFile) {
  ASSERT_EQ(Run("F2 F5\n"), 0) << out_;
  EXPECT_EQ(Masked(port()), Pages(kSetUp15, CombinedPages(), 66));
  EXPECT_TRUE(fs::exists(group() + "100CA02C.QVP"));
}

TEST_F(PrintQueue, PrintsSeveralFilesInQueueOrder) {
  ASSERT_EQ(Run("F2 Down F2 F5\n"), 0) << out_;
  std::string printed = Masked(port());
  std::string first = Pages(kSetUp15, CombinedPages(), 66);
  ASSERT_EQ(printed.compare(0, first.size(), first), 0);
  // The second report only sends its own set-up to the open device.
  std::string second = printed.substr(first.size());
  EXPECT_EQ(second.compare(0, kSetUp10.size(), kSetUp10), 0);
  EXPECT_NE(second.find("CALIFORNIA FRANCHISE TAX RETURN"), std::string::npos);
  EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 132);
}

TEST_F(PrintQueue, CopiesAFileToDisk) {
  ASSERT_EQ(Run("F3 F5\n"), 0) << out_;
  EXPECT_EQ(Masked(group() + "100CA02C.P11"), Pages(kSetUp15, CombinedPages(), 66));
  EXPECT_FALSE(fs::exists(port()));
}

TEST_F(PrintQueue, DeletesAFile) {
  ASSERT_EQ(Run("F4 F5\n"), 0) << out_;
  EXPECT_FALSE(fs::exists(group() + "100CA02C.QVP"));
  EXPECT_TRUE(fs::exists(group() + "100CA01S.QVP"));
}

TEST_F(PrintQueue, AFailedPrintDeletesNothing) {
  // The port is not ready: the open fails and is shown; the file stays.
  int rc = Run("F2 F4 F5 Enter Enter Enter Esc\n", "\x01");
  (void)rc;
  EXPECT_TRUE(fs::exists(group() + "100CA02C.QVP")) << out_;
}

TEST_F(PrintQueue, ControlFileThatNamesTheFilesPrintsAtOnce) {
  Control("100\r\n\r\nCA\r\nX\r\n100CA01S\r\n");
  ASSERT_EQ(Run(""), 0) << out_;
  std::string printed = Masked(port());
  EXPECT_EQ(printed.compare(0, kSetUp10.size(), kSetUp10), 0);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 132);
}

TEST_F(PrintQueue, NoFilesFound) {
  Control("999\r\n");
  // The script ends at the message box, so the last screen is the one that asks.
  Run("");
  EXPECT_NE(Screen().find("No files found for printing"), std::string::npos) << Screen();
  EXPECT_FALSE(fs::exists(port()));
  Run("Enter\n");
  EXPECT_NE(out_.find("HNDRVMOD"), std::string::npos);  // back to the manager's driver
  EXPECT_FALSE(fs::exists(work() + "WKPRNT01.TMP"));
}

TEST_F(PrintQueue, NetworkQueueRunsItsStartAndEndCommands) {
  Field(36, "  11P1 000");
  Field(117, "  05NA *00");
  Control("100\r\n\r\nCA\r\nX\r\n100CA01S\r\n");
  ASSERT_EQ(Run(""), 0) << out_;
  EXPECT_EQ(testenv::ReadFile(root_ + "/f/QV/NETPRINT.LOG"), "NETSTART Q=OFFICE\nNETEND Q=OFFICE\n");
  std::string printed = Masked(port());
  EXPECT_EQ(printed.compare(0, 4, "\x12\x1b" "2\r"), 0);  // the queue's printer type 05
}

TEST_F(PrintQueue, PortThatPipesIntoACommand) {
  const std::string piped = dir_.path() + "/piped.out";
  Control("100\r\n\r\nCA\r\nX\r\n100CA01S\r\n");
  ASSERT_EQ(Run("", "|cat > " + testenv::ShellQuote(piped)), 0) << out_;
  std::string printed = Masked(piped);
  EXPECT_EQ(printed.compare(0, kSetUp10.size(), kSetUp10), 0);
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 132);
}

TEST_F(PrintQueue, EditedSequenceMovesTheEntry) {
  ASSERT_EQ(Run("Down Down Enter \"1\" F5 Esc\n"), 0) << out_;
  std::string s = Screen();
  size_t laser = s.find("100CA0AS.QVP  FORM 100 CORPORATION RETU(Single)          1");
  size_t single = s.find("100CA01S.QVP");
  ASSERT_NE(laser, std::string::npos) << s;
  EXPECT_LT(laser, single);
}

TEST_F(PrintQueue, CopiesToDiskAndNoCopies) {
  // Three copies to disk write the same disk file three times; copies 0 prints nothing.
  ASSERT_EQ(Run("Enter Tab \"D\" Tab Tab \"3\" F5 Enter Tab \"X\" Tab Tab \"0\" F5 F5\n"), 0) << out_;
  EXPECT_EQ(Masked(group() + "100CA02C.P11"), Pages(kSetUp15, CombinedPages(), 66));
  EXPECT_FALSE(fs::exists(port()));
}

TEST_F(PrintQueue, DeletingALaserEntryDeletesItsFileAndValueFiles) {
  ASSERT_EQ(Run("Down Down F4 F5\n"), 0) << out_;
  for (const char* ext : {".QVP", ".QAA", ".DIS"}) {
    EXPECT_FALSE(fs::exists(group() + "100CA__S" + ext)) << ext;
  }
  EXPECT_TRUE(fs::exists(group() + "100CA01S.QVP"));
}

TEST_F(PrintQueue, ChoosingAPrinterThatIsNoLaserClearsTheLaserMarks) {
  Run("Down Down F2 F8 Down Enter\n");  // ends in the list
  EXPECT_NE(Screen().find("100CA0AS.QVP  FORM 100 CORPORATION RETU(Single)         30                0"),
            std::string::npos)
      << Screen();
  EXPECT_FALSE(fs::exists(port()));
}

TEST_F(PrintQueue, APortThatIsNotReadyIsShownAndKeepsTheFile) {
  // The script ends at the exception screen of the failed open.
  Run("F2 F4 F5\n", "\x01");
  EXPECT_NE(Screen().find("Cannot open printer, Err="), std::string::npos) << Screen();
  EXPECT_TRUE(fs::exists(group() + "100CA02C.QVP"));
}

}  // namespace
