/*
 * Runs the help viewer on a headless screen with scripted keys and checks what a user would have
 * seen. A test queues its keys and writes the help texts through Start, then calls ShowHelp or
 * MessageBox, which uses up the script. The dump read afterwards holds the screen of the last key
 * wait, so the help text can still be examined once the viewer has returned. The closing checks on
 * unread keys, record slots and windows catch a viewer that stops early or leaves something open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/system/btrieve.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/helpview.h"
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

const char* const kUp = "\u25B2";      // character 30
const char* const kDown = "\u25BC";    // character 31
const char* const kBar = "\u2502";     // character 179

// Thirty lines over three pages of ten rows, so the highest possible first line is 30 - 10 + 1 =
// 21. The paging cases rely on that limit.
HelpText ThreePages() {
  HelpText t{"PN181", 0, 60, 10, 3, 5, {}};
  for (int i = 1; i <= 30; ++i) t.lines.push_back("Line " + std::to_string(i));
  return t;
}

class HelpTest : public testenv::UiStartTest {
 protected:
  // A workstation of manager HN whose help file C:\QV\HNFSHL holds texts.
  void Start(const std::string& keys, const std::vector<HelpText>& texts) {
    // Fields 52, 50 and 18 supply the C, QV and HN of the help file name, so they must agree with
    // the path written below.
    Begin(keys, {{6, "QV"}, {18, "HN"}, {50, "QV"}, {52, "C"}});
    // An empty list writes no file at all, which is how a test gets a workstation without help.
    if (!texts.empty()) {
      std::string error;
      // ASSERT_EQ leaves the function by a plain return, so Start has to stay void.
      ASSERT_EQ(testenv::WriteHelpFile(ui_.drives().c() + "/QV/HNFSHL", texts, error), 0) << error;
    }
    OpenScreen();
    ShowExitKey();
  }
  // Record slots count from 1 up to and including kBtvSlots. A slot or window still in use here
  // means that a path out of the viewer skipped its closing step.
  static void ExpectNothingOpen() {
    for (int s = 1; s <= kBtvSlots; ++s) EXPECT_FALSE(BtrieveSlotInUse(s)) << s;
    for (const WindowSlot& w : Windows().slots) EXPECT_EQ(w.inUse, 0);
  }
};

TEST_F(HelpTest, FileNameFollowsTheWorkstation) {
  struct Case { std::map<int, std::string> fields; std::string name; };
  // Field 52 gives the drive, 50 the directory, 18 the first two letters and 7 the ending. In the
  // OB case field 126 supplies the ending instead of 7, and two backslashes are expected before
  // the name. With 139 set to Y, drive and directory come from 89 and 87 and the name starts with
  // LW, while 7 still supplies 94.
  for (const Case& c : {Case{{{18, "HN"}, {50, "QV"}, {52, "C"}, {7, "94"}}, "C:\\QV\\HNFSHL94"},
                        Case{{{18, "OB"}, {50, "QV"}, {52, "C"}, {7, "94"}, {126, "X1"}}, "C:\\QV\\\\OBFSHLX1"},
                        Case{{{18, "HN"}, {50, "QV"}, {52, "C"}, {7, "94"}, {139, "Y"}, {87, "SYS"}, {89, "F"}},
                             "F:\\SYS\\LWFSHL94"}}) {
    ui_.WriteControlFile(c.fields);
    EXPECT_EQ(HelpFileName(), c.name);
  }
}

TEST_F(HelpTest, Paging) {
  struct Case {
    std::string keys;
    int first;  // the first line shown at the last key wait
    const char* top;
    const char* bottom;
  };
  const std::vector<Case> cases = {
      {"", 1, kBar, kDown},
      {"Down", 2, kUp, kDown},
      {"Up", 1, kBar, kDown},
      {"PgDn", 11, kUp, kDown},
      {"PgDn PgDn PgDn", 21, kUp, kBar},
      {"PgDn Up", 10, kUp, kDown},
      {"PgDn PgUp PgUp", 1, kBar, kDown},
      {"End", 20, kUp, kDown},
      {"End Down", 21, kUp, kBar},
      {"End Down Down", 21, kUp, kBar},
      {"End Home", 1, kBar, kDown},
      {"\"x\" F10 Enter Down", 2, kUp, kDown},
  };
  for (const Case& c : cases) {
    Start(c.keys + " Esc", {ThreePages()});
    std::string bar = KeyBarText();
    int variant = 0;
    ShowHelp("PN181", variant, "");
    EXPECT_EQ(variant, 0);
    std::vector<std::string> rows = Dump();
    ASSERT_EQ(rows.size(), 25u);
    // Rows 4-13 hold the lines from the first shown; the window spans columns 4-68.
    for (int r = 0; r < 10; ++r) {
      // The dump counts rows from 0, so index 3 is screen row 4, the first text row.
      const std::string& row = rows[static_cast<size_t>(3 + r)];
      EXPECT_NE(row.find(" Line " + std::to_string(c.first + r) + " "), std::string::npos)
          << c.keys << ": " << row;
    }
    // The marker must stand directly left of the double right border, which ties the match to the
    // scroll column.
    EXPECT_NE(rows[3].find(std::string(c.top) + "\u2551"), std::string::npos) << c.keys << ": " << rows[3];
    EXPECT_NE(rows[12].find(std::string(c.bottom) + "\u2551"), std::string::npos) << c.keys << ": " << rows[12];
    EXPECT_NE(rows[2].find(" HELP "), std::string::npos);
    // The arrows' labels (characters 24 and 25) sort below the blank: active, not in the bar.
  EXPECT_EQ(rows[24], " Esc=Cancel PgUp PgDn Home End");
    // Nothing may be left of the script: a viewer that ended on x, F10 or Enter would leave keys
    // behind.
    EXPECT_FALSE(kbd::KeyAvailable()) << c.keys;
    // The viewer puts its own keys in the bar, so the caller's bar has to be back when it returns.
    EXPECT_EQ(KeyBarText(), bar);
    ExpectNothingOpen();
  }
}

TEST_F(HelpTest, ShortTextOfOnePageEndsInBlankRows) {
  HelpText t{"AB", 2, 20, 6, 1, 10, {"first", "second"}};
  HelpText other{"AB", 3, 20, 6, 1, 10, {"other variant"}};
  Start("Esc", {t, other});
  // Two texts share the id AB, and the variant alone decides between them: 2 must find "first",
  // not "other variant".
  int variant = 2;
  ShowHelp("AB", variant, "");
  std::vector<std::string> rows = Dump();
  EXPECT_NE(rows[3].find(" first "), std::string::npos) << rows[3];
  EXPECT_NE(rows[4].find(" second "), std::string::npos) << rows[4];
  // The next variant's lines do not belong to this text; no scroll column on one page.
  for (int r = 5; r <= 8; ++r) EXPECT_EQ(rows[static_cast<size_t>(r)].find("other"), std::string::npos);
  EXPECT_EQ(rows[3].find(kBar), std::string::npos);
  EXPECT_EQ(rows[24], " Esc=Cancel");
  ExpectNothingOpen();
}

TEST_F(HelpTest, MissingOrDamagedHelp) {
  // A width of 60 ends at column 68, so 76 would end at 84.
  HelpText wide{"WIDE", 0, 76, 10, 1, 5, {"x"}};     // the window would pass column 80
  HelpText tall{"TALL", 0, 40, 22, 1, 5, {"x"}};     // and here row 25
  HelpText empty{"NONE", 0, 0, 10, 1, 5, {"x"}};     // no width at all
  struct Case {
    std::string name;
    bool file;
    std::string id;
    std::string fileName;   // "" = the workstation's help file
    std::string message;    // the box's text; "" = nothing shown
    int variant;            // variant afterwards
  };
  // The box names the id, the variant and a code: 19012 when the file is absent, 19004 when the
  // text is, and -1 when the size is refused. The LWFSEH case shows no box and hands 19012 back
  // through the variant, so that caller must look at it. Naming a file that exists but lacks the
  // text brings the box back and leaves the variant at 0.
  const std::vector<Case> cases = {
      {"MissingFile", false, "PN181", "", "Help is not available (PN181/ 0/ 19012)", 0},
      {"MissingText", true, "PN999", "", "Help is not available (PN999/ 0/ 19004)", 0},
      {"TooWide", true, "WIDE", "", "Help is not available (WIDE/ 0/-1)", 0},
      {"TooTall", true, "TALL", "", "Help is not available (TALL/ 0/-1)", 0},
      {"NoWidth", true, "NONE", "", "Help is not available (NONE/ 0/-1)", 0},
      {"ExceptionHelpMissing", false, "19084", "C:\\QV\\LWFSEH", "", 19012},
      {"ExceptionTextMissing", true, "19084", "C:\\QV\\HNFSHL", "Help is not available (19084/ 0/ 19004)", 0},
  };
  for (const Case& c : cases) {
    // A message box waits for Enter; without one no key may be read.
    Start(c.message.empty() ? "" : "Enter", c.file ? std::vector<HelpText>{wide, tall, empty} : std::vector<HelpText>{});
    int variant = 0;
    ShowHelp(c.id, variant, c.fileName);
    EXPECT_EQ(variant, c.variant) << c.name;
    if (!c.message.empty()) {
      std::vector<std::string> rows = Dump();
      bool found = false;
      for (const std::string& r : rows) found = found || r.find(c.message) != std::string::npos;
      EXPECT_TRUE(found) << c.name;
      EXPECT_EQ(scr::BeepCount(), 1) << c.name;
    } else {
      EXPECT_EQ(scr::BeepCount(), 0) << c.name;
    }
    EXPECT_FALSE(kbd::KeyAvailable()) << c.name;
    ExpectNothingOpen();
  }
}

TEST_F(HelpTest, FileThatIsNoHelpFileIsReportedNotShown) {
  Start("Enter", {});
  // Written after Start, which was given no texts, so these 3000 bytes are all ShowHelp finds
  // under the expected name.
  testenv::WriteFile(ui_.drives().c() + "/QV/HNFSHL", std::string(3000, 'x'));
  int variant = 0;
  ShowHelp("PN181", variant, "");
  bool found = false;
  // Only the leading 19 of the code is compared, so the test does not depend on which error the
  // record layer reports.
  for (const std::string& r : Dump()) found = found || r.find("Help is not available (PN181/ 0/ 19") != std::string::npos;
  EXPECT_TRUE(found);
  EXPECT_FALSE(kbd::KeyAvailable());
  ExpectNothingOpen();
}

TEST_F(HelpTest, MessageBoxHelpKey) {
  // F1 shows the style's help; the box then goes on with its buttons.
  Start("F1 Esc Enter", {ThreePages()});
  int top = 0, bottom = 0, left = 0, right = 0;
  // F1 opens the help, Esc closes it and Enter takes the first button, so the result is 1 for
  // "Yes".
  EXPECT_EQ(MessageBox("Save?", MessageBoxStyle{0, 0, "PN181"}, top, bottom, left, right, "Yes", "No", ""), 1);
  // The last key wait belongs to the box again, so its own bar must have replaced the help's.
  EXPECT_EQ(Dump()[24], " Enter=Accept F1=Help");
  EXPECT_FALSE(kbd::KeyAvailable());
  ExpectNothingOpen();
}

}  // namespace
