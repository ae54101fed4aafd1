// DIAGNOSE on the sample installation: the installed managers of the installation log checked
// through SUMCHECK against the lists the sample made with it, the counts on the screen and the
// results file, with a damaged and a removed file, each command line's lists, the UP filter and
// a damaged installation log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;
using testenv::ReadFile;
using testenv::WriteFile;

// Each test gets its own sample installation in a temporary folder, so it may damage files, lists
// or the log freely. A test changes the installation, calls Run, then reads three outputs: the
// program's output in out_, the screen text through Screen and the results file through Results.
class Diagnose : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/sample";
    std::string out;
    ASSERT_EQ(testenv::BuildSample(root_, &out), 0) << out;
  }
  std::string c() const { return root_ + "/c/"; }
  std::string Results() const { return ReadFile(root_ + "/f/QV/DIAG01"); }
  bool HaveResults() const { return fs::exists(root_ + "/f/QV/DIAG01"); }

  // The arguments are quoted once for the program and again for sh -c, so " HN " keeps its blanks
  // and an empty string still arrives as an argument. The key file named here is not created by
  // Run; tests that want an empty one write it first.
  int Run(const std::string& args) {
    const std::string screen = dir_.path() + "/screen";
    // Emptied before each run, so that Screen cannot return text of an earlier run in the same
    // test.
    WriteFile(screen, "");
    const std::string program = testenv::ShellQuote(root_ + "/f/QV/DIAGNOSE.EXE");
    return testenv::Run(
        "sh -c " + testenv::ShellQuote(testenv::OnSample(root_, program + " " + testenv::ShellQuote(args))),
        &out_, {{"KELBRY_KEYS", dir_.path() + "/nokeys"}, {"KELBRY_SCREEN", screen}, {"KELBRY_COMMON", ""}, {"TESTFLAG", ""}});
  }
  std::string Screen() const { return ReadFile(dir_.path() + "/screen"); }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  void Log(const std::string& extra) {
    const std::string log = root_ + "/f/QV/INSTALL.LOG";
    // Makes the log writable for its owner first, in case the sample installed it read-only.
    chmod(log.c_str(), 0644);
    WriteFile(log, ReadFile(log) + extra);
  }

  testenv::TempDir dir_;
  std::string root_, out_;
};

// The 9 good files are the sum of the single lists tested further down: HN 3, JR 2, SF 1, FF 1 and
// JW 2. This system's own list is the sixth checker run but adds nothing to the counts.
TEST_F(Diagnose, EveryInstalledFileIsGoodOnTheFreshSample) {
  WriteFile(dir_.path() + "/nokeys", "");
  ASSERT_EQ(Run(""), 0) << out_;
  EXPECT_NE(out_.find("Good 9 Bad 0 Missing 0"), std::string::npos) << out_;
  const std::string screen = Screen();
  EXPECT_NE(screen.find("Corvane Kelbry"), std::string::npos);
  EXPECT_NE(screen.find("Results in File F:\\QV\\diag01"), std::string::npos);
  EXPECT_NE(screen.find("                              9           Type 1 Files"), std::string::npos) << screen;
  EXPECT_NE(screen.find("                              0           Type 3 Files"), std::string::npos);
  EXPECT_NE(screen.find(" Processing complete --  Review the report."), std::string::npos);
  // One checker run per list: HN, its second list, JR, its second list, JW and this system's.
  EXPECT_EQ(Count(Results(), "DONE\r\n"), 6u);
  EXPECT_NE(Results().find("\\VORNEX\\HN\\HNCALC01.EXE C6D6  C6D6 + GOOD +\r\n"), std::string::npos) << Results();
  EXPECT_NE(Results().find("\\QV\\QVCALC01.EXE "), std::string::npos);
  // The work batch file must be gone once the program has ended.
  EXPECT_FALSE(fs::exists(c() + "QV/WORK/CRCBATFL.BAT"));
}

// One file of the 9 gets an extra byte and another is deleted, which leaves 7 good.
TEST_F(Diagnose, ADamagedAndARemovedFileAreCountedAsBadAndMissing) {
  WriteFile(dir_.path() + "/nokeys", "");
  WriteFile(c() + "VORNEX/HN/HNFORMS1.DAT", ReadFile(c() + "VORNEX/HN/HNFORMS1.DAT") + "x");
  fs::remove(c() + "VORNEX/JR/JRSTATE1.DAT");
  ASSERT_EQ(Run(""), 0);
  EXPECT_NE(out_.find("Good 7 Bad 1 Missing 1"), std::string::npos) << out_;
  EXPECT_NE(Screen().find("                              1           Type 2 Files"), std::string::npos);
  const std::string r = Results();
  EXPECT_NE(r.find("\\VORNEX\\HN\\HNFORMS1.DAT E3EE  "), std::string::npos) << r;
  EXPECT_NE(r.find("  + BAD +\r\n"), std::string::npos);
  // The first checksum on a results line comes from the list, so it appears even for a file that
  // no longer exists.
  EXPECT_NE(r.find("\\VORNEX\\JR\\JRSTATE1.DAT 55AE  ++ FILE NOT FOUND  ++" + std::string(17, ' ') + "\r\n"),
            std::string::npos) << r;
  // A second run starts a new results file.
  ASSERT_EQ(Run(""), 0);
  EXPECT_EQ(Results(), r);
}

TEST_F(Diagnose, TheCommandLineSelectsTheLists) {
  WriteFile(dir_.path() + "/nokeys", "");
  struct Case {
    const char* args;
    const char* counts;
    // Expected number of checker runs, counted by their DONE lines in the results file.
    size_t runs;
    const char* shows;  // a path the results hold
  };
  // Lower case and surrounding blanks must select the same lists. CV names a list that the sample
  // lacks: no checker runs, yet the results file is written and reports the list itself as not
  // found.
  const Case cases[] = {
      {"JR", "Good 2 Bad 0 Missing 0", 1, "\\VORNEX\\JR\\JRCALC01.EXE"},
      {"sf", "Good 1 Bad 0 Missing 0", 1, "\\VORNEX\\JRLOCL\\JRLOCAL1.DAT"},
      {"FF", "Good 1 Bad 0 Missing 0", 1, "\\VORNEX\\HNLOCL\\HNLOCAL1.DAT"},
      {" HN ", "Good 3 Bad 0 Missing 0", 1, "\\VORNEX\\HN\\HNRATES1.DAT"},
      {"JW", "Good 2 Bad 0 Missing 0", 1, "\\VORNEX\\JWPROG\\JWCALC01.EXE"},
      {"PN", "Good 0 Bad 0 Missing 0", 1, "\\QV\\QVFORMS1.DAT"},
      {"CV", "Good 0 Bad 0 Missing 0", 0, "F:\\QV\\CVFDRCRC  ++ FILE NOT FOUND"},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(Run(k.args), 0) << k.args;
    EXPECT_NE(out_.find(k.counts), std::string::npos) << k.args << ": " << out_;
    EXPECT_EQ(Count(Results(), "DONE\r\n"), k.runs) << k.args;
    EXPECT_NE(Results().find(k.shows), std::string::npos) << k.args << ": " << Results();
  }
  // A command line that selects no list: no checker runs, no results file.
  ASSERT_EQ(Run("QV"), 0);
  // The last case above left a results file, so its absence here shows that this run removed the
  // old one.
  EXPECT_FALSE(HaveResults());
  EXPECT_NE(out_.find("Good 0 Bad 0 Missing 0"), std::string::npos);
}

// The list's path follows UP directly, in either case. The old list is kept under .TMP, and a list
// that does not exist gives exit code 2 without leaving a .TMP.
TEST_F(Diagnose, UpKeepsTheLinesOfFilesThatExist) {
  const std::string list = c() + "VORNEX/JWPROG/JWFDRCRC";
  const std::string before = ReadFile(list);
  fs::remove(c() + "VORNEX/JWPROG/JWHELP01.HLP");
  EXPECT_EQ(Run("UPC:\\VORNEX\\JWPROG\\JWFDRCRC"), 0);
  // Cuts the old list at the removed file's line and closes it with the "0" line. This fits only
  // while that file is the list's last entry.
  EXPECT_EQ(ReadFile(list), before.substr(0, before.find("\\VORNEX\\JWPROG\\JWHELP01")) + "0\r\n");
  EXPECT_EQ(ReadFile(list + ".TMP"), before);
  EXPECT_EQ(Run("upC:\\VORNEX\\JWPROG\\NOLIST"), 2);
  EXPECT_FALSE(fs::exists(c() + "VORNEX/JWPROG/NOLIST.TMP"));
}

// A missing log is no failure: exit code 0, zero counts and no results file.
TEST_F(Diagnose, WithoutAnInstallationLogNothingIsChecked) {
  WriteFile(dir_.path() + "/nokeys", "");
  fs::remove(root_ + "/f/QV/INSTALL.LOG");
  ASSERT_EQ(Run(""), 0);
  EXPECT_FALSE(HaveResults());
  EXPECT_NE(out_.find("Good 0 Bad 0 Missing 0"), std::string::npos) << out_;
}

TEST_F(Diagnose, DamagedLogLinesNeverReachTheBatchFile) {
  WriteFile(dir_.path() + "/nokeys", "");
  // Builds a log line of full length: code and location padded to 67 characters, then "94", 24
  // blanks and 12 asterisks, 105 in all before the line end.
  auto line = [](const std::string& code, const std::string& loc) {
    std::string l = code + loc;
    l.resize(67, ' ');
    return l + "94" + std::string(24, ' ') + std::string(12, '*') + "\r\n";
  };
  // Covers a shell command in the path, a path climbing out of its folder, a redirection sign,
  // another drive and a line that is too short.
  Log(line("HN", "C:\\VORNEX\\HN\\ & touch /tmp/x\\") + line("JR", "C:\\..\\..\\") +
      line("JR", "C:\\VORNEX\\JR>X\\") + line("HN", "Q:\\NODRIVE\\") + "HNbroken line\r\n");
  ASSERT_EQ(Run(""), 0) << out_;
  // Same counts and six runs as with the undamaged log: the added lines bring no run of their own
  // and do not stop the valid entries before them.
  EXPECT_NE(out_.find("Good 9 Bad 0 Missing 0"), std::string::npos) << out_;
  EXPECT_EQ(Count(Results(), "DONE\r\n"), 6u);
}

}  // namespace
