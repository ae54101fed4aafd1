/*
 * Runs the program exception screen, its information panel, the diagnostic screen and the
 * unattended log without a terminal, and compares screen cells, log text, field 98 and exit codes.
 * Start fills the control fields, puts the help file in place or removes it, and opens the screen;
 * tests that need a screen call it before the code under test. What is on the screen after a call
 * is read through HeadlessUi with rows counted from 1, while Dump gives the screen at the last key
 * wait with rows counted from 0. Paths that end the process run in a child through EXPECT_EXIT,
 * and what they leave on disk is read afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/system/btrieve.h"
#include "lib/system/dosfile.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/system/wiring.h"
#include "lib/ui/diagscreen.h"
#include "lib/ui/exception.h"
#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"
#include "tests/support/helpfile.h"
#include "tests/support/ui_fixture.h"
#include "tests/support/ui_start.h"

namespace {

using testenv::HeadlessUi;
using testenv::HelpText;
using testenv::ReadFile;
using testenv::ScopedEnv;
using testenv::WriteFile;

// Start may be called again within one test, as the case loops do; each call sets up the help file
// anew, so a case does not inherit the one written for the case before it.
class ExceptionTest : public testenv::UiStartTest {
 protected:
  // Home and system directory C:\QV\; with help, the exception help file C:\QV\LWFSEH holds the
  // text of status 53.
  void Start(const std::string& keys, bool help, std::map<int, std::string> fields = {}) {
    // Inserting into a map leaves keys that are already there alone, so a field passed by the test
    // wins over the default given here.
    fields.insert({{6, "QV"}, {50, "QV"}, {52, "C"}, {53, "QVDATA"}, {54, "\\QVDATA"}, {55, "F"},
                   {8, "100"}, {3, "123456789"}, {1, "1.0"}});
    Begin(keys, fields);
    // On a second Start the directory may already exist; the result is not looked at, so that does
    // not stop the test.
    mkdir((ui_.drives().c() + "/QV").c_str(), 0755);
    std::remove((ui_.drives().c() + "/QV/LWFSEH").c_str());
    if (help) {
      std::string error;
      // The id has to be the five-digit form that ExceptionHelpId makes of status 53, or the text
      // would not be found for that status.
      HelpText t{"00053", 0, 40, 3, 1, 10, {"The file was not found."}};
      ASSERT_EQ(testenv::WriteHelpFile(ui_.drives().c() + "/QV/LWFSEH", {t}, error), 0) << error;
    }
    OpenScreen();
  }
};

// Needs no fixture, as the id comes from the number alone: 53 gets three zeros in front, 19084
// already fills the five places, and 0 still gives five digits.
TEST(ExceptionHelpIdTest, FiveDigitsWithLeadingZeros) {
  struct Case { int status; std::string id; };
  for (const Case& c : {Case{53, "00053"}, Case{19084, "19084"}, Case{0, "00000"}, Case{1053, "01053"}}) {
    EXPECT_EQ(ExceptionHelpId(c.status), c.id);
  }
}

TEST_F(ExceptionTest, ScreenShowsTheFailure) {
  Start("", false);
  // The 130 letters are more than the screen takes: 50 go on row 6 after the label, the next 70 on
  // row 7, and the last 10 are dropped. The repeating alphabet makes a wrong cut visible.
  std::string text;
  for (int i = 0; i < 130; ++i) text += static_cast<char>('A' + i % 26);
  ShowExceptionScreen(text, 53, "LWUISCLR/SetCodeList%");
  EXPECT_EQ(HeadlessUi::Text(2, 1, 80), std::string(80, static_cast<char>(205)));
  EXPECT_EQ(HeadlessUi::Text(22, 1, 80), std::string(80, static_cast<char>(205)));
  EXPECT_EQ(HeadlessUi::Text(3, 22, 30), "PROGRAM EXCEPTION HAS OCCURRED");
  EXPECT_EQ(HeadlessUi::Text(6, 3, 70), "PROGRAM EXCEPTION:  " + text.substr(0, 50));
  EXPECT_EQ(HeadlessUi::Text(7, 3, 78), text.substr(50, 70) + std::string(8, ' '));
  EXPECT_EQ(HeadlessUi::Text(8, 3, 25), "STATUS CODE:           53");
  EXPECT_EQ(HeadlessUi::Text(10, 3, 41), "MODULE:             LWUISCLR/SetCodeList%");
  EXPECT_EQ(HeadlessUi::Text(18, 3, 75),
            "Please press Shift-PrtSc to make a copy of this screen.  Have that printout");
  EXPECT_EQ(HeadlessUi::Text(20, 3, 80 - 3).find(kSupportLineQV), 0u);
  EXPECT_EQ(HeadlessUi::Text(21, 29, 19), "PRESS ENTER TO EXIT");
  // This is the key line that ShowExceptionScreen draws by itself. While ProgramException waits
  // for a key the row holds the shorter key bar that InteractiveKeys checks.
  EXPECT_EQ(HeadlessUi::Row(25).rfind("Enter=Exit  F1=Redisplay Help", 0), 0u);
  // The label starts in column 3 and is 20 characters long, so column 23 is the first cell of the
  // exception text.
  EXPECT_EQ(HeadlessUi::Attr(6, 23), ClassAttribute(7));
  EXPECT_EQ(HeadlessUi::Attr(2, 1), ClassAttribute(5));
  // The panel from row 11.
  EXPECT_EQ(HeadlessUi::Text(11, 2, 9), " Rel:1.0 ");
  EXPECT_NE(HeadlessUi::Row(11).find(" Other Information "), std::string::npos);
  EXPECT_EQ(HeadlessUi::Text(12, 2, 21), "LAST DOSFile ERR/FILE");
  EXPECT_EQ(HeadlessUi::Text(14, 2, 22), "LAST RUNTIME ERR(DEV) ");
  EXPECT_EQ(HeadlessUi::Text(16, 2, 21), "Far/Str/CM/DG/Stk/EMS");
}

// Row 11 carries the panel's heading and rows 12 to 16 its values. The 21-character labels start
// in column 2, which puts the values at column 23. A number that is not negative has a blank in
// its sign place, hence " 53/" but "(-1/".
TEST_F(ExceptionTest, PanelShowsTheLastErrors) {
  Start("", false);
  Trace().LastDosError = 53;
  Trace().LastDosFile = "C:\\X.DAT";
  Trace().LastBtrieveError = 19012;
  Trace().LastBtrieveFile = "F:\\QVDATA\\DBENTREC.BTV";
  Trace().ErrorNumber = 61;
  Trace().ErrorLine = 0;
  Trace().ErrorProcName = "LWDBXXOC/OpenCloseDOSFile%";
  Trace().ProcTraceName = "MCDEFINE/Main";
  Trace().ModuleTraceName = "LWSYOTHR";
  ShowOtherInformation(11);
  EXPECT_EQ(HeadlessUi::Text(12, 23, 12), " 53/C:\\X.DAT");
  EXPECT_EQ(HeadlessUi::Text(13, 23, 29), " 19012/F:\\QVDATA\\DBENTREC.BTV");
  EXPECT_EQ(HeadlessUi::Text(14, 23, 38), " 61/ 0/LWDBXXOC/OpenCloseDOSFile%(-1/)");
  EXPECT_EQ(HeadlessUi::Text(15, 23, 28), " 0/MCDEFINE/Main| 0/LWSYOTHR");
  // Without expanded memory the figures end in "noEMM". The memory figures themselves are the
  // host's and move between two readings, so only their shape is compared.
  std::string figures = DiagnosticMemoryFigures();
  EXPECT_EQ(figures.substr(figures.size() - 6), "|noEMM");
  std::string shown = HeadlessUi::Text(16, 23, 12);
  ASSERT_EQ(shown.size(), 12u);
  EXPECT_EQ(shown[0], ' ');
  EXPECT_EQ(shown.find_first_not_of(" 0123456789/"), std::string::npos) << shown;
}

// The memory figures are the host's and move between two readings; what must hold is that
// every item of the row shows within the panel's field, each no larger than the old program
// could have had.
TEST_F(ExceptionTest, MemoryFiguresFitThePanelField) {
  // The page count set in the environment and field 99 are separate sources: with 40 and 16 the
  // row must show 16 as its sixth item and 40 as its last. Field 99 appears as stored, while the
  // free pages carry a leading blank.
  struct Case {
    std::string emsPages;  // KELBRY_EMS_PAGES
    std::string field99;
    std::string last;      // the last item: free pages or noEMM
  };
  const std::vector<Case> cases = {
      {"0", "0", "noEMM"},
      {"2048", "2048", " 2048"},
      {"40", "16", " 40"},
  };
  for (const Case& c : cases) {
    ScopedEnv ems("KELBRY_EMS_PAGES", c.emsPages);
    Start("", false, {{99, c.field99}});
    ShowOtherInformation(11);
    // Columns 23 to 79 are the field. When the trimmed text is shorter than 57, at least one blank
    // follows it, which shows that nothing was cut off.
    std::string field = HeadlessUi::Text(16, 23, 57);
    size_t end = field.find_last_not_of(' ');
    ASSERT_NE(end, std::string::npos);
    std::string shown = field.substr(0, end + 1);
    ASSERT_LT(shown.size(), 57u) << shown;  // not cut at the field's end
    std::vector<std::string> items;
    std::string item;
    // The added bar closes the last item, which has no separator of its own. A row such as " 1/ 2|
    // 3/ 4/ 5/16| 40" thus gives seven items, the sixth "16" and the seventh " 40".
    for (char ch : shown + "|") {
      if (ch == '/' || ch == '|') {
        items.push_back(item);
        item.clear();
      } else {
        item += ch;
      }
    }
    // Far / Str | CM / DG / Stk / field 99 | free pages.
    ASSERT_EQ(items.size(), 7u) << shown;
    // The first limit is 640 times 1024, the others are the largest unsigned 16-bit number.
    const long limits[5] = {655360, 65535, 65535, 65535, 65535};
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(items[i][0], ' ') << shown;
      EXPECT_EQ(items[i].find_first_not_of("0123456789", 1), std::string::npos) << shown;
      EXPECT_LE(std::stol(items[i]), limits[i]) << i << ": " << shown;
    }
    // The split above treats both separators alike, so this looks at the character right after the
    // second item to make sure it is the bar.
    EXPECT_EQ(shown[shown.find('/') + 1 + items[1].size()], '|') << shown;
    EXPECT_EQ(items[5], c.field99) << shown;
    EXPECT_EQ(items[6], c.last) << shown;
  }
}

// In field 98 the first four characters name the log, 1234 giving WK1234__.TMP, and the fifth is
// the mark that turns from 0 to 1. The rest, here X, must stay as it was.
TEST_F(ExceptionTest, UnattendedRunLogsAndMarks) {
  Start("", false, {{98, "12340X"}});  // a key read would end the test program
  EXPECT_EQ(ProgramException("Reading the batch table", 19084, "LWDBBTCH/ReadBatch%"), 0);
  EXPECT_EQ(scr::BeepCount(), 2);
  // The screen is drawn all the same.
  EXPECT_EQ(HeadlessUi::Text(3, 22, 30), "PROGRAM EXCEPTION HAS OCCURRED");
  // The reset comes before the read so that the check does not rest on values still held in
  // memory.
  ResetSysCtlState();
  EXPECT_EQ(SysCtlFld(98), "12341X");
  std::string log = ReadFile(ui_.drives().c() + "/QV/WK1234__.TMP");
  std::vector<std::string> lines;
  // Each line must end in CR LF, the last one too; otherwise the search fails and the test stops
  // here. Adding 2 steps over the pair.
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(log.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 6u) << log;
  EXPECT_EQ(lines[0], "The following error occured while processing which may effect the");
  EXPECT_EQ(lines[1], "results of your request:");
  EXPECT_EQ(lines[2], "PROGRAM EXCEPTION:    Reading the batch table");
  EXPECT_EQ(lines[3], "STATUS CODE:           19084  MODULE: LWDBBTCH/ReadBatch%");
  // The values come from Start: F is field 55, 100 is field 8 and 123456789 is field 3.
  EXPECT_EQ(lines[4], "GROUP/TIN IN PROCESS: F:100/123456789");
  // The date and time differ from run to run, so only the separators and the length are compared:
  // 19 characters of stamp, two blanks and WS01 make 25.
  ASSERT_EQ(lines[5].size(), 25u) << lines[5];
  EXPECT_EQ(lines[5][2], '-');
  EXPECT_EQ(lines[5][5], '-');
  EXPECT_EQ(lines[5][13], ':');
  EXPECT_EQ(lines[5].substr(19), "  WS01");

  // A second report is appended to the same log.
  ProgramException("Again", -1, "X");
  log = ReadFile(ui_.drives().c() + "/QV/WK1234__.TMP");
  // The minus sign takes the place that is blank before 19084 in the first report, so there is one
  // space fewer after the colon.
  EXPECT_NE(log.find("STATUS CODE:          -1  MODULE: X\r\n"), std::string::npos);
  // Two reports of six lines each; a log started afresh would hold only six.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 12);
}

// The mark must not depend on the log being written. It also shows that a blank in the fifth place
// becomes 1, just as 0 does.
TEST_F(ExceptionTest, UnattendedRunMarksEvenWhenTheLogCannotOpen) {
  // The system directory F:\NOSUCH\ does not exist.
  Start("", false, {{98, "5555 Z"}, {139, "Y"}, {87, "NOSUCH"}, {89, "F"}});
  ProgramException("x", 53, "m");
  ResetSysCtlState();
  EXPECT_EQ(SysCtlFld(98), "55551Z");
}

// With a help text the help viewer opens first, so those scripts begin with Esc to close it before
// Enter can leave the exception screen. F1 is on the key bar only when the text was found, yet the
// key is taken without it too.
TEST_F(ExceptionTest, InteractiveKeys) {
  struct Case {
    std::string name;
    bool help;
    std::string keys;
    std::string keyLine;  // at the last key wait
  };
  const std::vector<Case> cases = {
      {"EnterLeaves", false, "Enter", " Enter=Exit"},
      {"HelpShownFirst", true, "Esc Enter", " Enter=Exit F1=Help"},
      {"F1ShowsHelpAgain", true, "Esc F1 Esc Enter", " Enter=Exit F1=Help"},
      {"F1RetriesMissingHelp", false, "F1 Enter", " Enter=Exit"},
      {"EscRedraws", false, "Esc Enter", " Enter=Exit"},
      {"ShellReturnsToTheLoop", false, "Alt-S Enter", " Enter=Exit"},
      {"OtherKeysIgnored", false, "\"x\" F5 Tab Enter", " Enter=Exit"},
  };
  for (const Case& c : cases) {
    Start(c.keys, c.help);
    EXPECT_EQ(ProgramException("Opening the file", 53, "LWUISCLR/SetCodeList%"), 0) << c.name;
    std::vector<std::string> rows = Dump();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[24], c.keyLine) << c.name;
    EXPECT_NE(rows[2].find("PROGRAM EXCEPTION HAS OCCURRED"), std::string::npos) << c.name;
    EXPECT_FALSE(kbd::KeyAvailable()) << c.name;
    // The key bar seen in the dump belongs to the last wait; by the time the call returns, the row
    // has been cleared.
    EXPECT_EQ(HeadlessUi::Row(25), std::string(80, ' ')) << c.name;
    // The help file is opened through Btrieve, so a slot still in use here would mean that a help
    // lookup left it open.
    for (int s = 1; s <= kBtvSlots; ++s) EXPECT_FALSE(BtrieveSlotInUse(s)) << c.name;
  }
}

TEST_F(ExceptionTest, HelpTextShownForTheStatus) {
  // The help viewer waits first; the script ends there, and the dump shows that wait.
  Start("", true);
  // With an empty script the first key read ends the process. That happens in a child, so the test
  // itself goes on and can read the dump the child left.
  EXPECT_EXIT(ProgramException("Opening the file", 53, "m"),
              ::testing::ExitedWithCode(kbd::kScriptRunOutExit), "");
  std::vector<std::string> rows = Dump();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_NE(rows[2].find(" HELP "), std::string::npos) << rows[2];
  EXPECT_NE(rows[3].find("\u2551 The file was not found."), std::string::npos) << rows[3];
  EXPECT_EQ(rows[24], " Esc=Cancel");
}

// Alt-H draws the diagnostic screen and goes back to the same key loop, so the next Enter ends
// ProgramException. The dump of that last wait therefore shows the diagnostic screen. The open
// mode is listed in hexadecimal, 0x1320 as 1320.
TEST_F(ExceptionTest, AltHShowsTheDiagnosticScreen) {
  Start("Alt-H Enter", false);
  int fileNo = 0, mode = 0x1320, recLen = 0;
  std::string name = "C:\\QV\\DATA.BIN";
  ASSERT_EQ(OpenCloseDOSFile(kDosFileOpen, fileNo, name, mode, recLen, 0), 0);
  ProgramException("x", 53, "m");
  std::vector<std::string> rows = Dump();
  EXPECT_EQ(rows[2].rfind("DOS FILES", 0), 0u) << rows[2];
  EXPECT_NE(rows[2].find("BTRIEVE FILES"), std::string::npos);
  EXPECT_EQ(rows[3].rfind(" 1 1320 -1 C:\\QV\\DATA.BIN", 0), 0u) << rows[3];
  EXPECT_NE(rows[16].find(" Other Information "), std::string::npos);
}

// Help is asked for only so that LWFSEH exists and can be opened as the Btrieve entry. The empty
// script also shows that ShowDiagnosticScreen returns without reading a key.
TEST_F(ExceptionTest, DiagnosticScreenListsOpenFiles) {
  Start("", true);
  int slot = 0, len = 0;
  std::string key = "C:\\QV\\LWFSEH ";
  ASSERT_EQ(BtrieveFar(kOpOpen, slot, nullptr, len, key, 0), 0);
  std::vector<int> numbers;
  for (const char* n : {"C:\\QV\\A.TXT", "C:\\QV\\B.TXT"}) {
    int fileNo = 0, mode = 2, recLen = 0;
    std::string name = n;
    ASSERT_EQ(OpenCloseDOSFile(kDosFileOpen, fileNo, name, mode, recLen, 0), 0);
    numbers.push_back(fileNo);
  }
  // A closed entry leaves a gap that the list skips.
  {
    int fileNo = numbers[0], mode = 0, recLen = 0;
    std::string name;
    OpenCloseDOSFile(kDosFileClose, fileNo, name, mode, recLen, 0);
  }
  ShowDiagnosticScreen();
  // The 20 columns compared below fit only a one-digit file number; a longer one would push the
  // trailing blank out of the range.
  ASSERT_LT(numbers[1], 10);
  EXPECT_EQ(HeadlessUi::Text(4, 1, 20), " " + std::to_string(numbers[1]) + " 2 -1 C:\\QV\\B.TXT ");
  // The closed A.TXT takes no row: B.TXT stands on the first row of the list and nothing follows
  // it.
  EXPECT_EQ(HeadlessUi::Text(5, 1, 20), std::string(20, ' '));
  EXPECT_EQ(HeadlessUi::Text(4, 45, 16), "20 C:\\QV\\LWFSEH ");
  EXPECT_EQ(HeadlessUi::Text(2, 1, 80), std::string(80, static_cast<char>(205)));
  EXPECT_EQ(HeadlessUi::Attr(2, 1), ClassAttribute(8));
  EXPECT_NE(HeadlessUi::Row(17).find(" Other Information "), std::string::npos);
}

// Compares only the function wired into DiagnosticHooks; no prompt is shown and no key is played.
TEST_F(ExceptionTest, TracePromptAnswerHReachesTheDiagnosticScreen) {
  ResetScreenOutput();
  EXPECT_EQ(Wired<DiagnosticHooks>().showDiagnosticScreen, &ShowDiagnosticScreen);
}

TEST_F(ExceptionTest, AltQEndsTheProgramOrRunsTheReturnProgram) {
  // Alone, the program ends with the failure's exit code.
  Start("Alt-Q", false);
  ASSERT_TRUE(SysCtl().ReturnProgram.empty());
  EXPECT_EXIT(ProgramException("x", 53, "m"), ::testing::ExitedWithCode(kProgramFailedExitCode),
              "");

  // A return program is run in place of this one.
  std::string prog = ui_.drives().c() + "/RETURN.EXE";
  // A shell script under the DOS name stands in for the return program. It writes ran.txt next to
  // itself, and its exit code 7 must become the exit code of the process. The execute permission
  // set next is needed to run it.
  WriteFile(prog, "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran.txt\"\nexit 7\n");
  chmod(prog.c_str(), 0755);
  Start("Alt-Q", false);
  SysCtl().ReturnProgram = "C:\\RETURN.EXE";
  EXPECT_EXIT(ProgramException("x", 53, "m"), ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(ReadFile(ui_.drives().c() + "/ran.txt"), "ran\n");
}

}  // namespace
