// MGRSETUP end to end: the configuration form run headless on a fresh sample, and the
// installation log it leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using testenv::ReadFile;
using testenv::WriteFile;

// Builds one log record of fixed width: 2 + 65 + 2 + 20 + 4 + 12 characters and the line end make
// 107 bytes. Values longer than their column are cut.
std::string Line(const std::string& code, const std::string& location, const std::string& command) {
  auto fit = [](std::string s, std::size_t w) {
    s.resize(w, ' ');
    return s;
  };
  return code + fit(location, 65) + "94" + fit(command, 20) + "    " + "************\r\n";
}

// The order matters, since the tests compare the whole log: a replaced entry keeps its place and a
// new one goes after JR.
const std::string kSampleLog = Line("QV", "F:\\QV\\", "QVMENU") + Line("HN", "C:\\VORNEX\\HN\\", "HNMENU") +
                               Line("JR", "C:\\VORNEX\\JR\\", "JRMENU");

// Each test builds its own installation in a temporary directory, so changes to the log or to the
// unlock setting do not reach another test.
class Installation {
 public:
  Installation() {
    root_ = dir_.path() + "/sample";
    std::string out;
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_EQ(testenv::Run(testenv::BinDir() + "/mksample " + root_, &out), 0) << out;
  }
  std::string log() const { return root_ + "/f/QV/INSTALL.LOG"; }
  const std::string& root() const { return root_; }
  std::string dir() const { return dir_.path(); }
  // Plays the keys without a terminal and leaves the last screen in a file for Screen(). The
  // command line carries variable settings of its own, so it is quoted whole and given to a shell.
  int Run(const std::string& keys) {
    WriteFile(dir_.path() + "/keys", keys);
    std::string cmd = testenv::OnSample(root_, "KELBRY_KEYS=" + dir_.path() + "/keys KELBRY_SCREEN=" +
                                                   dir_.path() + "/screen " + testenv::BinDir() + "/mgrsetup");
    return testenv::Run("sh -c " + testenv::ShellQuote(cmd), &out_, {{"KELBRY_COMMON", ""}, {"TESTFLAG", ""}});
  }
  std::string Screen() const { return ReadFile(dir_.path() + "/screen"); }
  const std::string& Output() const { return out_; }
  // The workstation's field 12 (the unlock setting).
  void Unlock() {
    std::string path = root_ + "/c/QV/WORK/QVFDSC01";
    std::string rec = ReadFile(path);
    // Fields are 10 bytes wide and counted from 1, so field 12 starts at (12 - 1) * 10 = 110. The
    // new value is also 10 bytes, which keeps the later fields in place.
    rec.replace(110, 10, "U         ");
    WriteFile(path, rec);
  }

 private:
  testenv::TempDir dir_;
  std::string root_;
  std::string out_;
};

// Space steps field 1 through QV, HN, HW, KB, YC, JR, ...
std::string Choose(int n) {
  // The field starts empty and the first Space brings QV, so 4 reaches KB and 6 reaches JR. The
  // blank at the end lets callers append further keys.
  std::string k;
  for (int i = 0; i < n; ++i) k += "Space ";
  return k + "Enter ";
}

TEST(MgrSetupE2E, TheCentralManagersAreShownProtectedWithoutTheUnlockSetting) {
  Installation in;
  ASSERT_EQ(ReadFile(in.log()), kSampleLog);
  // The typed D must not reach the protected drive field, which still shows C below. The keys stop
  // with the form open, so the screen is the form itself.
  in.Run(Choose(6) + "\"D\"");
  std::string screen = in.Screen();
  EXPECT_NE(screen.find("Manager Name(2 Jorvath"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Drive(3 C"), std::string::npos) << screen;
  EXPECT_NE(screen.find("(4 VORNEX\\JR"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Start-Up Command(5 JRMENU"), std::string::npos) << screen;
  // Accepting writes the entry back unchanged.
  EXPECT_EQ(in.Run(Choose(6) + "F5"), 0) << in.Output();
  EXPECT_EQ(ReadFile(in.log()), kSampleLog);
  // The menu is started after the form. The sample cannot run it, and this message shows that it
  // was tried.
  EXPECT_NE(in.Output().find("cannot run F:\\QV\\QVMENU.EXE"), std::string::npos) << in.Output();
}

TEST(MgrSetupE2E, WithTheUnlockSettingAnEntryIsReplacedInPlace) {
  Installation in;
  in.Unlock();
  // Space moves the drive from C to D, and that drive wins over the C: typed in the location. The
  // blank after GOTAX covers the sixth column, where JRMENU had its U.
  ASSERT_EQ(in.Run(Choose(6) + "Space Enter \"C:\\\\TAX\\\\DATA\\\\\" Enter \"GOTAX \" F5"), 0) << in.Output();
  EXPECT_EQ(ReadFile(in.log()), Line("QV", "F:\\QV\\", "QVMENU") + Line("HN", "C:\\VORNEX\\HN\\", "HNMENU") +
                                    Line("JR", "D:\\TAX\\DATA\\", "GOTAX"));
  struct stat sb;
  ASSERT_EQ(stat(in.log().c_str(), &sb), 0);
  // The mask takes in the write bits of owner, group and others.
  EXPECT_EQ(sb.st_mode & 0222, 0u) << "left read-only";
}

TEST(MgrSetupE2E, ANewManagerIsAppended) {
  Installation in;
  // KB is no central manager: editable without the unlock setting.
  // Space steps the empty drive through C to D.
  ASSERT_EQ(in.Run(Choose(4) + "Space Space Enter \"BRACK\" Enter \"KBGO\" F5"), 0) << in.Output();
  // BRACK was typed without drive or backslashes; the stored location has both.
  EXPECT_EQ(ReadFile(in.log()), kSampleLog + Line("KB", "D:\\BRACK\\", "KBGO"));
}

TEST(MgrSetupE2E, EscLeavesTheLogAsItWasAndStillRunsTheMenu) {
  Installation in;
  // The drive and the X were entered before Esc, so there are changes to discard.
  EXPECT_EQ(in.Run(Choose(4) + "Space Enter \"X\" Esc"), 0) << in.Output();
  EXPECT_EQ(ReadFile(in.log()), kSampleLog);
  EXPECT_NE(in.Output().find("QVMENU.EXE"), std::string::npos) << in.Output();
}

TEST(MgrSetupE2E, AMissingLogStopsBeforeTheForm) {
  Installation in;
  fs::remove(in.log());
  in.Run("");
  // The exception screen opens with the status's help over the exception's text.
  EXPECT_NE(in.Screen().find("MODULE:             MGRSETUP"), std::string::npos) << in.Screen();
  EXPECT_NE(in.Screen().find("STATUS CODE:           53"), std::string::npos) << in.Screen();
  // The failed start must not create an empty log in place of the missing one.
  EXPECT_FALSE(fs::exists(in.log()));
}

TEST(MgrSetupE2E, RunsInATerminal) {
  if (!testenv::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Installation in;
  testenv::Tmux term(in.dir());
  std::string cmd = testenv::OnSample(in.root(), "TESTFLAG= KELBRY_COMMON= " + testenv::BinDir() + "/mgrsetup");
  ASSERT_TRUE(term.Start("sh -c " + testenv::ShellQuote(cmd)));
  // Keys are sent only once the form is up, and again only after the manager's name has appeared.
  term.WaitFor("Tax Manager Configuration");
  term.Keys("Space Space Space Space Enter");
  std::string pane = term.WaitFor("Brackwin");
  EXPECT_NE(pane.find("Manager Name(2 Brackwin"), std::string::npos) << pane;
  term.Keys("Space Enter D A T A Enter K B F5");
  std::string log;
  // The program writes the log while the test runs on, so it is polled for about 5 seconds until
  // it has grown by one record of 107 bytes. On a timeout the comparison below fails.
  for (int i = 0; i < 100 && log.size() != kSampleLog.size() + 107; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log = ReadFile(in.log());
  }
  EXPECT_EQ(log, kSampleLog + Line("KB", "C:\\DATA\\", "KB"));
}

}  // namespace
