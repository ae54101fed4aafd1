/*
 * Opens and closes framed windows over the text screen. WindowOp picks a slot, saves the cells
 * that the window and its shadow will cover, then draws through DrawFrame; a later call with the
 * same slot puts those cells back. The slots live in one static WindowState, while frames take
 * their colours from the screen output's state, so a colour class must be set before DrawFrame
 * runs.
 */
#include "lib/ui/window.h"

#include "lib/system/trace.h"
#include "lib/ui/screen_output.h"
#include "platform/screen/screen.h"
#include "lib/system/wiring.h"

namespace {

// The module's own name, for trace lines.
[[maybe_unused]] constexpr const char* kModuleName = "LWUIWNDW";

WindowState& State() {
  static WindowState s;
  return s;
}

// Frame characters: top-left, top line, top-right, left side, inside, right side, bottom-left,
// bottom line, bottom-right.
constexpr unsigned char kFrameWindow[9] = {214, 196, 183, 186, 32, 186, 211, 196, 189};
constexpr unsigned char kFrameSingle[9] = {218, 196, 191, 179, 32, 179, 192, 196, 217};
constexpr int kShadowAttr = 8;  // dark grey on black

// The strict comparisons demand at least two rows and two columns, so the inner width in DrawFrame
// is never negative.
bool BoundsOk(int top, int bottom, int left, int right) {
  int rows = ScreenOutput().ScreenRows;
  return 0 < left && left < right && right < 81 && 0 < top && top < bottom && bottom <= rows;
}

// Writes text in the colours last set.
void Put(int row, int col, const std::string& text) {
  DisplayField(row, col, static_cast<int>(text.size()), ScreenOutput().LastColourClass,
               kShowKeepColours, "", text);
}

}  // namespace

WindowState& Windows() { return State(); }

void ResetWindowState() { State() = WindowState{}; }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetWindowState);
}  // namespace

void DrawFrame(int top, int bottom, int left, int right, int style, const std::string& title) {
  if (!BoundsOk(top, bottom, left, right)) {
    StatusMessage("Parameter Error in DrawFrame:" + NumText(top) + NumText(bottom) + "/" +
                  NumText(ScreenOutput().ScreenRows) + NumText(left) + NumText(right));
    return;
  }
  const unsigned char* f = style == 0 ? kFrameWindow : kFrameSingle;
  auto ch = [&](int i) { return std::string(1, static_cast<char>(f[i])); };
  int inner = right - left - 1;
  Put(top, left, ch(0) + std::string(static_cast<size_t>(inner), static_cast<char>(f[1])) + ch(2));
  for (int r = top + 1; r < bottom; ++r) {
    if (style == 0) {
      Put(r, left, ch(3) + std::string(static_cast<size_t>(inner), static_cast<char>(f[4])) + ch(5));
    } else {
      Put(r, left, ch(3));
      Put(r, right, ch(5));
    }
  }
  Put(bottom, left, ch(6) + std::string(static_cast<size_t>(inner), static_cast<char>(f[7])) + ch(8));
  int len = static_cast<int>(title.size());
  // The title takes a blank on each side, hence len + 2. With left 10, right 50 and a five-letter
  // title, inner is 39 and the text starts at column 10 + 16 + 1 = 27, leaving 16 line characters
  // on either side.
  if (!title.empty() && inner >= len + 2) {
    Put(top, left + (inner - len - 2) / 2 + 1, " " + title + " ");
  }
}

void WindowOp(int& slot, int colourClass, int top, int bottom, int left, int right,
              const std::string& title) {
  int n = slot;
  if (n == 0) {
    // When all slots are in use n stays 0, which the range check below reports as an error.
    for (int i = kWindowSlots; i >= 1; --i) {
      if (State().slots[static_cast<size_t>(i - 1)].inUse == 0) {
        n = i;
        break;
      }
    }
  }
  // Bounds matter only for opening; closing goes by those kept in the slot.
  bool open = n >= 1 && n <= kWindowSlots && State().slots[static_cast<size_t>(n - 1)].inUse != 0;
  if (n < 1 || n > kWindowSlots || (!open && !BoundsOk(top, bottom, left, right))) {
    StatusMessage("Parameter Error in WindowOp:" + NumText(n) + NumText(colourClass) +
                  NumText(top) + NumText(bottom) + "/" + NumText(ScreenOutput().ScreenRows) +
                  NumText(left) + NumText(right));
    return;
  }
  WindowSlot& w = State().slots[static_cast<size_t>(n - 1)];
  if (open) {
    // This brings back the cells as they were at opening, so overlapping windows must be closed
    // last opened first.
    RestoreScreenRect(w.top, w.left, w.saved);
    w = WindowSlot{};
    slot = 0;
    ParkCursor();
    return;
  }
  bool shadow = bottom < ScreenOutput().ScreenRows && right <= 78;
  w.shadow = shadow ? -1 : 0;
  w.inUse = -1;
  w.top = top;
  w.left = left;
  w.bottom = shadow ? bottom + 1 : bottom;
  w.right = shadow ? right + 2 : right;
  slot = n;
  DisplayField(top, left, 0, colourClass, kShowPlain, "", "");  // sets the class's colours
  // Saving has to come before the shadow and frame are drawn, or closing would restore the
  // window's own cells.
  SaveScreenArea(w.top, w.left, w.bottom, w.right, w.saved);
  if (shadow) {
    // For rows 5-10 and columns 20-40 the shadow is rows 6-11 of columns 41-42, then row 11 of
    // columns 22-40.
    SetScreenAttr(top + 1, right + 1, bottom + 1, right + 2, kShadowAttr);
    SetScreenAttr(bottom + 1, left + 2, bottom + 1, right, kShadowAttr);
  }
  DrawFrame(top, bottom, left, right, 0, title);
  ParkCursor();
}

void MouseHide() {}
void MouseInit() {}
void MouseShow() {}
void MouseSetWindow(int, int, int, int) {}
void MouseSetPosition(int, int, int, int) {}
void MouseGetState(int& buttons, int& row, int& col, int& clicks) {
  buttons = row = col = clicks = 0;
}
