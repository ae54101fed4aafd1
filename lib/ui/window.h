// Pop-up windows: a stack of six slots, each remembering the screen area it covers so that
// closing the window puts the screen back; frames; and the mouse interface, which on this
// platform is a set of empty procedures a mouse driver could be fitted behind.
#pragma once
#include <array>
#include <string>

constexpr int kWindowSlots = 6;

// One slot: shadow flag (-1 drawn), in-use flag (-1 open), and the bounds covered, which take in
// the shadow (one row below, two columns right) when there is one.
struct WindowSlot {
  int shadow = 0;
  int inUse = 0;
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  std::string saved;  // the ScreenBuffer under the window
};

// Program-wide state of the window module (reset by the program's start-up).
struct WindowState {
  std::array<WindowSlot, kWindowSlots> slots{};
};

WindowState& Windows();
void ResetWindowState();

// Draws a frame in the current colours. Style 0 (double sides, single top and bottom) also
// blanks the inside; any other style draws single lines and leaves the inside. A title is
// centred in the top line when it fits. Bad bounds: a status message, nothing drawn.
void DrawFrame(int top, int bottom, int left, int right, int style, const std::string& title);

// Opens or closes a window. slot 0 takes the highest free slot (6 down to 1). An open slot is
// closed (the screen under it restored, slot := 0); otherwise the window is opened in the colours
// of colourClass with a shadow where there is room and a style-0 frame with the title.
void WindowOp(int& slot, int colourClass, int top, int bottom, int left, int right,
              const std::string& title);

// The mouse interface: nothing happens behind it on this platform.
void MouseHide();
void MouseInit();
void MouseShow();
void MouseSetWindow(int top, int left, int bottom, int right);
void MouseSetPosition(int row, int col, int unused1, int unused2);
void MouseGetState(int& buttons, int& row, int& col, int& clicks);
