#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ui/dialogs.h"
#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"
#include "tests/support/ui_fixture.h"
#include "tests/support/ui_start.h"

namespace {

using testenv::HeadlessUi;
using testenv::ReadFile;
using testenv::ScopedEnv;

// A headless run whose screen dump (the screen at the last key wait) can be read back.
class DialogTest : public testenv::UiStartTest {
 protected:
  void Start(const std::string& keys, const std::string& product = "QV") {
    Begin(keys, {{6, product}});
    OpenScreen();
    ShowExitKey();
  }
};

TEST_F(DialogTest, AutoSizedBoxCentresLinesAndDefaultsToOk) {
  Start("Enter");
  int top = 0, bottom = 0, left = 0, right = 0;
  MessageBoxStyle style{5, 0, ""};
  EXPECT_EQ(MessageBox("A|BBBB", style, top, bottom, left, right, "", "Ignored", "Ignored"), 1);
  // Width from the single "OK" button (3 + 2 + 4), two lines, centred on the screen.
  EXPECT_EQ(top, 9);
  EXPECT_EQ(bottom, 14);
  EXPECT_EQ(left, 35);
  EXPECT_EQ(right, 44);
  std::vector<std::string> rows = Dump();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_NE(rows[12].find("<OK>"), std::string::npos);
  EXPECT_EQ(rows[24].rfind(" Enter=Accept", 0), 0u) << rows[24];
  // The screen and the key bar are back as they were.
  EXPECT_EQ(HeadlessUi::Row(10), std::string(80, ' '));
  EXPECT_EQ(KeyBarText(), " F10=Exit");
}

TEST_F(DialogTest, BoxLayoutOnScreen) {
  // The same box, read while it waits: the script holds one key the box ignores ("x"), so the
  // dump taken before Enter shows the box.
  Start("x Enter");
  int top = 0, bottom = 0, left = 0, right = 0;
  MessageBox("A|BBBB", MessageBoxStyle{5, 0, ""}, top, bottom, left, right, "", "", "");
  std::vector<std::string> rows = Dump();
  // Frame corners (style 0) and the inside, as UTF-8.
  EXPECT_EQ(rows[8], std::string(34, ' ') + "\u2553" + [] { std::string s; for (int i = 0; i < 8; ++i) s += "\u2500"; return s; }() + "\u2556");
  EXPECT_EQ(rows[9], std::string(34, ' ') + "\u2551   A    \u2551");
  EXPECT_EQ(rows[10], std::string(34, ' ') + "\u2551 BBBB   \u2551");
  EXPECT_EQ(rows[12], std::string(34, ' ') + "\u2551 <OK>   \u2551");
}

TEST_F(DialogTest, ButtonChoice) {
  struct Case {
    std::string name;
    std::vector<std::string> buttons;
    std::string keys;
    int chosen;
  };
  const std::vector<Case> cases = {
      {"EnterTakesFirst", {"Save", "Discard", "Cancel"}, "Enter", 1},
      {"EscChoosesCancel", {"Save", "Discard", "Cancel"}, "Esc", 3},
      {"EscChoosesCancelAnyCase", {"cAnCeL", "OK", ""}, "Esc", 1},
      {"EscIgnoredWithoutCancel", {"Yes", "No", ""}, "Esc Right Enter", 2},
      {"RightAndTabGoOn", {"Save", "Discard", "Cancel"}, "Right Tab Enter", 3},
      {"DownWraps", {"Save", "Discard", "Cancel"}, "Down Down Down Enter", 1},
      {"LeftWraps", {"Save", "Discard", "Cancel"}, "Left Enter", 3},
      {"UpAndShiftTabGoBack", {"Save", "Discard", "Cancel"}, "Right Right Up Shift-Tab Enter", 1},
      {"TypingIgnored", {"Yes", "No", ""}, "\"n\" F10 Enter", 1},
      {"ThirdDroppedWithoutSecond", {"Yes", "", "Cancel"}, "Esc Right Enter", 1},
  };
  for (const Case& c : cases) {
    Start(c.keys);
    std::string bar = KeyBarText();
    int top = 0, bottom = 0, left = 0, right = 0;
    int got = MessageBox("Save the changes?", MessageBoxStyle{0, 0, ""}, top, bottom, left, right,
                         c.buttons[0], c.buttons[1], c.buttons[2]);
    EXPECT_EQ(got, c.chosen) << c.name;
    EXPECT_FALSE(kbd::KeyAvailable()) << c.name;
    EXPECT_EQ(KeyBarText(), bar) << c.name;
    for (const WindowSlot& w : Windows().slots) EXPECT_EQ(w.inUse, 0) << c.name;
  }
}

TEST_F(DialogTest, ButtonsSpreadOverTheBottomRow) {
  Start("x Enter");
  int top = 0, bottom = 0, left = 0, right = 0;
  MessageBox("Save the changes?", MessageBoxStyle{0, 0, ""}, top, bottom, left, right, "Save",
             "Discard", "Cancel");
  // 3 + (4+4) + (7+4) + (6+4) = 32 wide; gap = (32 - 29) div 4 + 1 = 1.
  EXPECT_EQ(right - left, 32);
  std::vector<std::string> rows = Dump();
  // First label at left + 3 buttons + gap 1; the next after the previous label + gap + 2.
  // Box from column 24 to 56; in the dump the frame character before column 25 is three bytes.
  ASSERT_EQ(left, 24);
  EXPECT_EQ(rows[bottom - 2].substr(23 + 3, 27), "  <Save> <Discard> <Cancel>");
  EXPECT_EQ(rows[24], " Enter=Accept Esc=Cancel");
}

TEST_F(DialogTest, LeftAlignedLinesAndLongLinesStartAtTheFrame) {
  Start("x Enter");
  int top = 3, bottom = 9, left = 10, right = 40;
  MessageBox("ab|" + std::string(40, 'L'), MessageBoxStyle{0, 1, ""}, top, bottom, left, right, "", "", "");
  EXPECT_EQ(top, 3);
  std::vector<std::string> rows = Dump();
  // Dump rows are UTF-8: the frame character before the text is three bytes.
  EXPECT_EQ(rows[3].substr(9 + 3, 2), "ab");
  EXPECT_EQ(rows[4].substr(9 + 3, 29), std::string(28, 'L') + " ");  // cut to width - 2
}

TEST_F(DialogTest, TooSmallBoxShowsTextAndAsksNothing) {
  Start("");  // a key read would end the test program
  int top = 5, bottom = 8, left = 10, right = 16;
  EXPECT_EQ(MessageBox("Busy", MessageBoxStyle{0, 0, ""}, top, bottom, left, right, "OK", "", ""), 0);
  EXPECT_EQ(HeadlessUi::Text(6, 11, 4), "Busy");
  // The slot is not kept, so such boxes cannot fill the window stack.
  for (const WindowSlot& w : Windows().slots) EXPECT_EQ(w.inUse, 0);
}

TEST_F(DialogTest, ShowMessageBeepsAndReturnsOne) {
  Start("Enter");
  EXPECT_EQ(ShowMessage("Done"), 1);
  EXPECT_EQ(scr::BeepCount(), 1);
}

TEST_F(DialogTest, YesNoQuestion) {
  struct Case {
    std::string name;
    std::string product, valid, def, keys;
    std::string answer;
    int beeps;
  };
  const std::vector<Case> cases = {
      {"BoxCancelFirstForDefaultN", "HN", "YN", "N", "Enter", "N", 0},
      {"BoxOkFromCancelFirst", "HN", "YN", "N", "Right Enter", "Y", 0},
      {"BoxOkFirstForDefaultY", "HN", "YN", "Y", "Enter", "Y", 0},
      {"BoxEscIsCancel", "HN", "YN", "Y", "Esc", "N", 0},
      {"LineTakesDefault", "QV", "YN", "N", "Enter", "N", 0},
      {"LineTakesTyped", "QV", "YN", "N", "\"y\" Enter", "Y", 0},
      {"LineRefusesOther", "QV", "YN", "N", "\"x\" Enter \"y\" Enter", "Y", 0},
      {"LineTableKeyBeeps", "QV", "YN", "N", "F10 Enter", "N", 1},
      {"OtherValidSetOutsideQV", "HN", "ABC", "A", "\"c\" Enter", "C", 0},
      {"EmptyValidSetTakesAnyAnswer", "QV", "", "", "\"q\" Enter", "Q", 0},
  };
  for (const Case& c : cases) {
    Start(c.keys, c.product);
    EXPECT_EQ(AskYesNo("Continue?", c.valid, c.def), c.answer) << c.name;
    EXPECT_EQ(scr::BeepCount(), c.beeps) << c.name;
    EXPECT_FALSE(kbd::KeyAvailable()) << c.name;
    for (const WindowSlot& w : Windows().slots) EXPECT_EQ(w.inUse, 0) << c.name;
  }
}

TEST_F(DialogTest, YesNoWithoutRoomForTheBoxKeepsTheDefault) {
  struct Case { std::string def, answer; };
  for (const Case& c : {Case{"N", "N"}, Case{"Y", "Y"}}) {
    Start("", "HN");  // a key read would end the test program
    int slots[6] = {};
    for (int& s : slots) WindowOp(s, 4, 2, 5, 2, 10, "");
    EXPECT_EQ(AskYesNo("Delete the group?", "YN", c.def), c.answer);
    EXPECT_NE(HeadlessUi::Row(24).find("PARAMETER ERROR IN WINDOWOP: 0"), std::string::npos);
  }
}

TEST_F(DialogTest, YesNoShowsDialogOutsideQVAndLineInQV) {
  Start("Enter", "HN");
  AskYesNo("Continue?", "YN", "N");
  std::vector<std::string> rows = Dump();
  bool found = false;
  for (const std::string& r : rows) {
    size_t cancel = r.find("<Cancel>");
    size_t ok = r.find("<OK>");
    if (cancel != std::string::npos && ok != std::string::npos) {
      EXPECT_LT(cancel, ok) << r;
      found = true;
    }
  }
  EXPECT_TRUE(found);

  Start("Enter", "QV");
  AskYesNo("Continue?", "YN", "N");
  rows = Dump();
  EXPECT_EQ(rows[23].find("Continue? N"), 3u) << rows[23];
}

}  // namespace
