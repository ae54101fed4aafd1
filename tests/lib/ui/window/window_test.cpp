/*
 * Tests frames and pop-up windows by drawing them on a headless screen and comparing cells.
 * WindowOp opens a window when its slot variable is 0, storing the slot it took there, and closes
 * that window when called again with the stored number, setting the variable back to 0. Opening
 * saves the area under the window, shadow included, so that closing can put it back; the slots are
 * shared through Windows(). Refused calls are recognised by the error text on the status line and
 * an otherwise unchanged screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"
#include "tests/support/ui_fixture.h"

namespace {

using testenv::HeadlessUi;

// Builds a string from character codes; taking int lets line-drawing codes above 127 be listed
// without a cast.
std::string Chars(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

// Every cell of the screen, characters and attributes.
std::string Cells() {
  std::string out;
  for (int r = 0; r < scr::Rows(); ++r) {
    for (int c = 0; c < scr::kColumns; ++c) {
      scr::Cell cell = scr::GetCell(r, c);
      out += static_cast<char>(cell.ch);
      out += static_cast<char>(cell.attr);
    }
  }
  return out;
}

class WindowTest : public ::testing::Test {
 protected:
  // The slots are shared by all tests, so they are reset here; ui_ is already constructed at this
  // point.
  void SetUp() override {
    InitScreen();
    ResetWindowState();
  }
  // The status line (row 24 of 25).
  std::string Status() const { return HeadlessUi::Row(24); }
  HeadlessUi ui_;
};

TEST_F(WindowTest, FrameStylesAndTitle) {
  scr::PutText(4, 0, std::string(80, 'x'), 0x07);
  // Columns 10 to 21 leave 10 inside the corners. The title with its two blanks takes 4, so three
  // line characters stand on either side.
  DrawFrame(5, 7, 10, 21, 0, "Ab");
  // Style 0: single top and bottom lines, double sides, blanked inside; title centred.
  EXPECT_EQ(HeadlessUi::Text(5, 10, 12), Chars({214, 196, 196, 196, 32, 'A', 'b', 32, 196, 196, 196, 183}));
  EXPECT_EQ(HeadlessUi::Text(6, 10, 12), Chars({186}) + std::string(10, ' ') + Chars({186}));
  EXPECT_EQ(HeadlessUi::Text(7, 10, 12), Chars({211}) + std::string(10, static_cast<char>(196)) + Chars({189}));

  // Other styles: single lines, the inside left as it was; a title too long is left out.
  scr::PutText(10, 0, std::string(80, 'y'), 0x07);
  // Four columns lie between the corners, too few for the eight characters of the title.
  DrawFrame(10, 12, 1, 6, 1, "Too long");
  EXPECT_EQ(HeadlessUi::Text(10, 1, 6), Chars({218, 196, 196, 196, 196, 191}));
  EXPECT_EQ(HeadlessUi::Text(11, 1, 6), Chars({179}) + "yyyy" + Chars({179}));
  EXPECT_EQ(HeadlessUi::Text(12, 1, 6), Chars({192, 196, 196, 196, 196, 217}));
}

TEST_F(WindowTest, BadFrameBoundsDrawNothing) {
  struct Case { int top, bottom, left, right; std::string message; };
  // The message lists top and bottom, then the screen's row count, then left and right. The cases
  // break the bounds one at a time: top below 1, equal top and bottom, bottom past row 25, equal
  // left and right, right past column 80.
  for (const Case& c : {Case{0, 5, 1, 10, "PARAMETER ERROR IN DRAWFRAME: 0 5/ 25 1 10"},
                        Case{3, 3, 1, 10, "PARAMETER ERROR IN DRAWFRAME: 3 3/ 25 1 10"},
                        Case{3, 26, 1, 10, "PARAMETER ERROR IN DRAWFRAME: 3 26/ 25 1 10"},
                        Case{3, 5, 10, 10, "PARAMETER ERROR IN DRAWFRAME: 3 5/ 25 10 10"},
                        Case{3, 5, 1, 81, "PARAMETER ERROR IN DRAWFRAME: 3 5/ 25 1 81"}}) {
    scr::Clear(0x07);
    DrawFrame(c.top, c.bottom, c.left, c.right, 0, "");
    EXPECT_EQ(Status().substr(1, c.message.size()), c.message);
    // Stops at row 22 to stay clear of the status line, which holds the message.
    for (int r = 1; r <= 22; ++r) EXPECT_EQ(HeadlessUi::Row(r), std::string(80, ' ')) << r;
  }
}

TEST_F(WindowTest, OpenAndCloseRestoresScreenAndShadow) {
  struct Case { int top, bottom, left, right; bool shadow; };
  // A shadow needs one more row and two more columns. Right edge 78 still has room, since 78 + 2 =
  // 80, but 79 does not, and neither does bottom row 25.
  for (const Case& c : {Case{5, 10, 20, 40, true}, Case{20, 25, 20, 40, false},
                        Case{5, 10, 20, 79, false}, Case{5, 10, 1, 78, true}}) {
    // Neighbouring rows get different letters, so a row restored in the wrong place would show.
    for (int r = 0; r < 25; ++r) scr::PutText(r, 0, std::string(80, static_cast<char>('a' + r % 26)), 0x1E);
    std::string before = Cells();
    int slot = 0;
    WindowOp(slot, 4, c.top, c.bottom, c.left, c.right, "T");
    // Slots are handed out from the highest down and numbered from 1, so slot 6 is index 5.
    ASSERT_EQ(slot, 6);
    const WindowSlot& w = Windows().slots[5];
    EXPECT_EQ(w.inUse, -1);
    EXPECT_EQ(w.shadow, c.shadow ? -1 : 0);
    EXPECT_EQ(w.bottom, c.bottom + (c.shadow ? 1 : 0));
    EXPECT_EQ(w.right, c.right + (c.shadow ? 2 : 0));
    EXPECT_EQ(HeadlessUi::Attr(c.top, c.left), ClassAttribute(4));
    if (c.shadow) {
      // The characters under the shadow stay; only their attribute turns dark grey.
      EXPECT_EQ(HeadlessUi::Attr(c.top + 1, c.right + 1), 8);
      EXPECT_EQ(HeadlessUi::Attr(c.bottom + 1, c.right + 2), 8);
      EXPECT_EQ(HeadlessUi::Attr(c.bottom + 1, c.left + 2), 8);
      // The shadow is shifted one row down and two columns right, so the cell below the window at
      // left + 1 keeps its colour.
      EXPECT_EQ(HeadlessUi::Attr(c.bottom + 1, c.left + 1), 0x1E);
      EXPECT_EQ(HeadlessUi::Attr(c.top, c.right + 1), 0x1E);
      EXPECT_EQ(HeadlessUi::Text(c.top + 1, c.right + 1, 1), std::string(1, static_cast<char>('a' + c.top % 26)));
    } else if (c.right < 80) {
      EXPECT_EQ(HeadlessUi::Attr(c.top + 1, c.right + 1), 0x1E);
    }
    WindowOp(slot, 4, 0, 0, 0, 0, "");
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(Windows().slots[5].inUse, 0);
    // Compared as a bool so that a failure prints the position and not 4000 bytes of cells.
    EXPECT_TRUE(Cells() == before) << c.top << "," << c.right;
  }
}

TEST_F(WindowTest, SixWindowsNestAndTheSeventhIsRefused) {
  int slots[7] = {};
  for (int i = 0; i < 6; ++i) {
    WindowOp(slots[i], 4, 2 + i, 10 + i, 2 + 2 * i, 30 + 2 * i, "");
    EXPECT_EQ(slots[i], 6 - i);
  }
  std::string rows[22];
  for (int r = 1; r <= 22; ++r) rows[r - 1] = HeadlessUi::Row(r);
  // These bounds are valid; the call is refused because all six slots are taken.
  WindowOp(slots[6], 3, 2, 12, 5, 40, "");
  EXPECT_EQ(slots[6], 0);
  EXPECT_EQ(Status().substr(1, 43), "PARAMETER ERROR IN WINDOWOP: 0 3 2 12/ 25 5");
  // Nothing drawn apart from the message.
  for (int r = 1; r <= 22; ++r) EXPECT_EQ(HeadlessUi::Row(r), rows[r - 1]) << r;
  // Closed newest first, because each window saved a screen that already showed the older ones.
  for (int i = 5; i >= 0; --i) WindowOp(slots[i], 4, 0, 0, 0, 0, "");
  for (const WindowSlot& w : Windows().slots) EXPECT_EQ(w.inUse, 0);
}

TEST_F(WindowTest, SlotOutOfRangeOrBadBoundsOpensNothing) {
  struct Case { int slot, top, bottom, left, right; std::string message; };
  // Positive numbers carry a leading blank where the sign would stand, so -1 follows the colon
  // directly.
  for (const Case& c : {Case{7, 2, 5, 2, 10, "PARAMETER ERROR IN WINDOWOP: 7 4 2 5/ 25 2 10"},
                        Case{-1, 2, 5, 2, 10, "PARAMETER ERROR IN WINDOWOP:-1 4 2 5/ 25 2 10"},
                        Case{3, 2, 5, 10, 5, "PARAMETER ERROR IN WINDOWOP: 3 4 2 5/ 25 10 5"}}) {
    scr::Clear(0x07);
    int slot = c.slot;
    WindowOp(slot, 4, c.top, c.bottom, c.left, c.right, "");
    EXPECT_EQ(Status().substr(1, c.message.size()), c.message);
    for (const WindowSlot& w : Windows().slots) EXPECT_EQ(w.inUse, 0);
    for (int r = 1; r <= 22; ++r) EXPECT_EQ(HeadlessUi::Row(r), std::string(80, ' ')) << r;
  }
}

}  // namespace
