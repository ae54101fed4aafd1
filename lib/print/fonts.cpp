// Soft fonts (LWPRDOWN): the fourteen font files sent to the printer in a window with a bar
// for the whole download and one for the current file.
#include <algorithm>
#include <cstdlib>

#include "lib/print/laser.h"
#include "lib/print/printdev.h"
#include "lib/print/printline.h"
#include "lib/system/dosfile.h"
#include "lib/system/sysctl.h"
#include "platform/dos/basicfile.h"

namespace {

constexpr int kSharedReadBinary = 0x4120;
constexpr size_t kFontBlock = 1024;
constexpr int kBarWidth = 42;
constexpr int kBarColumn = 19;
const char* const kFonts[kFontFiles] = {
    "BZKQ06NN.HPF", "BZKQ06BN.HPF", "BZKQ07NN.HPF", "BZKQ07BN.HPF", "BZKQ08NN.HPF",
    "BZKQ08BN.HPF", "BZKQ10NN.HPF", "BZKQ10BN.HPF", "BZKQ12NN.HPF", "BZKQ12BN.HPF",
    "BZKQ14NN.HPF", "BZKQ14BN.HPF", "BZKQ18BN.HPF", "BZKQSYMB.HPF"};

void Text(int row, int col, const std::string& s) {
  // The screen hooks may be unset; the download then runs without drawing.
  if (PrintUi().text) PrintUi().text(row, col, s);
}

// The border takes columns 18 and 61 around the 42 cells of the empty bar, which start at column
// 19 in the row below top.
void Frame(int top, int bottom, const std::string& title) {
  if (PrintUi().frame) PrintUi().frame(top, bottom, kBarColumn - 1, kBarColumn + kBarWidth, title);
  Text(top + 1, kBarColumn, std::string(kBarWidth, '\xb0'));
}

void Fill(int row, int cells) {
  // Cut to the bar's width, so that a larger count cannot write over the frame.
  cells = std::min(cells, kBarWidth);
  if (cells > 0) Text(row, kBarColumn, std::string(static_cast<size_t>(cells), '\xb2'));
}

}  // namespace

std::vector<std::string> FontFileNames() {
  std::string dir = SysCtlFld(6) == "QV" ? std::string(std::getenv("QVP") ? std::getenv("QVP") : "")
                                         : SysDir();
  std::vector<std::string> names;
  for (const char* f : kFonts) names.push_back(dir + f);
  return names;
}

int DownloadFonts(int& mode) {
  std::string msg1, msg2;
  if (SysCtlFlag139() != 0) {
    msg1 = "To change fonts options, choose Fonts";
    msg2 = std::string(" from the Setup ") + '\xc4' + " Configuration Menu.";
  }
  std::string compat = SysCtlFld(15);
  // Padded first, so that a short or empty field 15 counts as not compatible instead of being read
  // past its end.
  compat.resize(2, ' ');
  if (compat[1] != '1') {
    PrintShowMessage("Font downloading halted.|Selected printer is not HP compatible.");
    return -3;
  }
  std::vector<std::string> names = FontFileNames();

  std::string quality = "D", none;
  int pitch = 10, lpi = 6, opt = 2;
  // SetPrinter opens a device only when none is open, so a caller that passes mode -1 keeps the
  // one it has.
  int status = SetPrinter(quality, pitch, lpi, none, opt);
  if (status == 0 && std::getenv("CLEARFONTS") && *std::getenv("CLEARFONTS")) {
    // The PCL command that deletes all soft fonts from the printer's memory.
    std::string clear = "\x1b*c0F";
    int asIs = kPrintAsIs;
    status = PrintLine(clear, asIs);
  }
  if (status != 0) return status == -1 ? -7 : -4;

  size_t w = std::max(msg1.size(), msg2.size());
  for (const auto& n : names) {
    if (n.size() < 66) w = std::max(w, n.size());
  }
  int half = (80 - static_cast<int>(w)) / 2;
  // The cap at 19 holds left at 15 or less, so the window, at least columns 15 to 64, covers the
  // bar frames in 18 to 61. A widest text of 60 gives half 10 and columns 6 to 73.
  int left = std::max(1, std::min(half, 19) - 4);
  int slot = 0;
  if (PrintUi().window) PrintUi().window(slot, 5, 18, left, 79 - left, "Downloading Fonts");
  Text(15, half, msg1);
  Text(16, half, msg2);
  PrintStatusMessage("\x1b");
  Frame(7, 9, "Progress");

  // Every file is looked for before the first byte goes: a download that would stop at a
  // missing file leaves half a font set in the printer.
  bool missing = false;
  for (const auto& n : names) {
    if (!basic::FileExists(n)) missing = true;
  }
  if (missing) status = 53;
  bool early = missing;
  int overall = 0;
  for (size_t i = 0; i < names.size() && status == 0; ++i) {
    Frame(11, 13, names[i]);
    int fileNo = 0, fmode = kSharedReadBinary, recLen = -1;
    std::string name = names[i];
    if (OpenCloseDOSFile(kDosFileOpen, fileNo, name, fmode, recLen, kDosFileMustExist) != 0) {
      status = 53;
      early = true;
      break;
    }
    long length = 0;
    basic::Lof(fileNo, length);
    // Rounded up: 2500 bytes make 3 blocks, of which the last has 452 bytes. The bar then grows by
    // 42 / 3 = 14 cells a block.
    long blocks = (length + static_cast<long>(kFontBlock) - 1) / static_cast<long>(kFontBlock);
    int cells = 0;
    for (long at = 1; at <= length && status == 0; at += static_cast<long>(kFontBlock)) {
      std::string block(static_cast<size_t>(std::min<long>(kFontBlock, length - at + 1)), '\0');
      if (basic::Get(fileNo, at, block) != 0) {
        status = 57;
        break;
      }
      int asIs = kPrintAsIs;
      status = PrintLine(block, asIs);
      cells += kBarWidth / static_cast<int>(blocks);
      Fill(12, cells);
    }
    // Three cells a file: 14 files fill exactly the 42 cells, so the step depends on kFontFiles
    // and kBarWidth.
    overall += 3;
    Fill(8, overall);
    // Reached after a failed read or send as well, so the file number is given back in either
    // case.
    OpenCloseDOSFile(kDosFileClose, fileNo, name, fmode, recLen, 0);
    // The close below may overwrite status, so early remembers that the download did not finish.
    if (status != 0) early = true;
  }
  if (mode == 0) {
    int close = kSetPrinterClose;
    // With mode 0 the result of closing the device replaces status. A missing file therefore ends
    // as -4 here when the close succeeds, and as 53 with mode -1, where status is left alone.
    status = SetPrinter(quality, pitch, lpi, none, close);
  }
  int result = 0;
  if (status == 53 || missing) {
    // Also when the device's own close has since succeeded: the user must learn why.
    PrintShowMessage("One or More Font Files Are Missing");
    result = status == 53 ? 53 : -4;
  } else if (status != 0 || early) {
    result = -4;
  }
  // Failures after the window was opened run down to this point instead of returning, so that it
  // is closed for them too.
  if (slot != 0 && PrintUi().window) PrintUi().window(slot, 5, 18, left, 79 - left, "");
  return result;
}
