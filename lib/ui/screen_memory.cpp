// Screen rectangles and the display questions: the machine-level part of the screen output.
#include <algorithm>

#include "lib/ui/screen_output.h"
#include "platform/screen/screen.h"

// The buffer starts with the width less one and the height less one, then holds a character and an
// attribute byte per cell, row by row. A full screen of 80 by 25 needs 2 + 4000 bytes. Coordinates
// count from 1, the cells below from 0.
void SaveScreenRect(int top, int left, int bottom, int right, std::string& buffer) {
  if (bottom < top || right < left) return;
  size_t need = 2 + static_cast<size_t>(bottom - top + 1) * (right - left + 1) * 2;
  if (buffer.size() < need) buffer.resize(need, '\0');  // never write past the caller's buffer
  buffer[0] = static_cast<char>(right - left);
  buffer[1] = static_cast<char>(bottom - top);
  size_t at = 2;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      scr::Cell cell = scr::GetCell(r - 1, c - 1);
      buffer[at++] = static_cast<char>(cell.ch);
      buffer[at++] = static_cast<char>(cell.attr);
    }
  }
}

void SaveScreenArea(int top, int left, int bottom, int right, std::string& buffer) {
  // An empty rectangle leaves an empty buffer, which RestoreScreenRect ignores.
  if (bottom < top || right < left) {
    buffer.clear();
    return;
  }
  buffer.assign(static_cast<size_t>(bottom - top + 1) * ((right - left) * 2 + 2) + 4, '\0');
  SaveScreenRect(top, left, bottom, right, buffer);
}

void RestoreScreenRect(int top, int left, const std::string& buffer) {
  if (buffer.size() < 2) return;
  // Without the unsigned cast, a stored size above 127 could turn negative and nothing would be
  // restored.
  int width = static_cast<unsigned char>(buffer[0]) + 1;
  int height = static_cast<unsigned char>(buffer[1]) + 1;
  size_t at = 2;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      if (at + 1 >= buffer.size()) return;  // a short buffer restores what it holds
      scr::PutCell(top - 1 + r, left - 1 + c,
                   scr::Cell{static_cast<uint8_t>(buffer[at]), static_cast<uint8_t>(buffer[at + 1])});
      at += 2;
    }
  }
  scr::Refresh();
}

void SetScreenAttr(int top, int left, int bottom, int right, int attr) {
  scr::SetAttr(top - 1, left - 1, bottom - 1, right - 1, static_cast<uint8_t>(attr));
  scr::Refresh();
}

int IsColourEquipment() {
  // Bits 4 and 5 hold the initial video mode: 1 and 2 are the colour text modes, 3 is monochrome.
  // A word of 0x20 gives 2, so the answer is -1, BASIC's true.
  int bits = (scr::EquipmentWord() >> 4) & 3;
  return bits == 1 || bits == 2 ? -1 : 0;
}

int BiosVideoMode() { return scr::VideoMode(); }

// The order of the tests matters: monochrome equipment and the modes 0, 2 and 7 are settled first,
// and only then do the adapter queries tell 7, 5 and 3 apart.
int DetectDisplayType() {
  if (IsColourEquipment() == 0) return 1;
  int mode = BiosVideoMode();
  if (mode == 0 || mode == 2) return 2;
  if (mode == 7) return 1;
  if (scr::DisplayCombinationAnswered()) return 7;
  if (!scr::EgaInfoAnswered()) return 3;
  return 5;
}

void SetBorderColour(int colour) { scr::SetBorderColour(colour); }

int ScreenRows() {
  int rows = scr::DosConsoleRows();
  return rows > 0 ? rows : 25;
}
