/*
 * Prints form pages on a laser printer. OCLaserPage opens the overlay file named by LaserPageName
 * and notes the printer type, PrintLaserPage sends fonts, pitch, overlay and text in that order,
 * and OCLaserPage called again with another opt closes the file. While printing, status carries
 * what PrintLine and the font download return and err the lookup and file errors; a step runs only
 * while both are 0. Pitch and printer type live in the state shared through PrintDevice.
 */
#include "lib/print/laser.h"

#include <cstdio>

#include "lib/print/printdev.h"
#include "lib/print/printerdb.h"
#include "lib/print/printline.h"
#include "lib/system/dosfile.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "platform/dos/basicfile.h"

namespace {

constexpr const char* kModule = "LWPRLASR";
constexpr int kSharedReadBinary = 0x4120;
constexpr size_t kOverlayBlock = 4096;
constexpr int kPageLines = 66;
const char kEsc = '\x1b';

std::string Digits3(int n) {
  char buf[16];
  snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Sends text as it is while the status is 0.
void Send(int& status, std::string text, int opt = kPrintAsIs) {
  if (status == 0) status = PrintLine(text, opt);
}

std::string FontState() {
  std::string s = SysCtlFld(kFontStateField);
  // Ten characters, so that positions 0, 1, 7 and 8 can be tested when the field is short or
  // empty.
  s.resize(10, ' ');
  return s;
}

// The overlay from byte 129 to its end; a last Ctrl-Z goes as CR LF.
int SendOverlay(int fileNo, int& status) {
  long length = 0;
  if (int err = basic::Lof(fileNo, length)) return err;
  // File positions count from 1, so the first byte sent is 129, right after the 128 of the header.
  for (long at = kOverlayHeader + 1; at <= length && status == 0;) {
    size_t n = static_cast<size_t>(std::min<long>(kOverlayBlock, length - at + 1));
    std::string block(n, '\0');
    if (int err = basic::Get(fileNo, at, block)) return err;
    at += static_cast<long>(n);
    // Only the last byte of the file is tested; the same value inside the graphics data goes out
    // unchanged.
    if (at > length && !block.empty() && block.back() == '\x1a') {
      block.pop_back();
      block += "\r\n";
    }
    Send(status, block);
  }
  return 0;
}

}  // namespace

std::string LaserPageName(const std::string& dir, const std::string& state, const std::string& kind,
                          int page) {
  std::string page3 = Digits3(page);
  std::string year = SysCtlFld(9);
  char yearDigit = year.size() >= 2 ? year[1] : ' ';
  std::string base, ext = ".HP";
  if (kind == "F" || kind == "X") {
    // Two characters have to hold the page: 7 gives "07", and from 100 on a letter stands for the
    // tens, so 100 gives "A0" and 125 gives "C5".
    std::string two = page <= 99 ? page3.substr(page3.size() - 2)
                                 : std::string(1, static_cast<char>(65 + page / 10 - 10)) + page3.back();
    base = "LW" + state + yearDigit + kind + two;
  } else if (!kind.empty() && kind[0] == 'I') {
    base = SysCtlFld(18) + state + "I" + page3;
    // The last character of kind ends the extension: "I2" gives ".H2".
    ext = ".H" + kind.substr(kind.size() - 1);
  } else {
    base = "LW" + state + yearDigit + page3;
  }
  std::string folder = dir == "C" ? SysCtlPath81() : dir == "P" ? SysCtlPath65() : dir;
  return folder + base + ext;
}

int OCLaserPage(int& opt, const std::string& dir, const std::string& state, const std::string& kind,
                int& page, int& fileNo, std::string& name) {
  int mode = kSharedReadBinary, recLen = -1;
  if (opt != 0) {
    int status = OpenCloseDOSFile(kDosFileClose, fileNo, name, mode, recLen, 0);
    name.clear();
    return status;
  }
  name = LaserPageName(dir, state, kind, page);
  std::string compat = SysCtlFld(15);
  compat.resize(2, ' ');
  // A '1' in character 2 gives type 11, the one PrintLaserPage treats as PCL; anything but a digit
  // gives 10.
  PrintDevice().printerType = 10 + (compat[1] >= '0' && compat[1] <= '9' ? compat[1] - '0' : 0);
  int status = OpenCloseDOSFile(kDosFileOpen, fileNo, name, mode, recLen,
                                kDosFileMustExist | kDosFileRewind);
  int level = Trace().TraceLevel;
  if (level >= 2310 && level <= 2399) PrintStatusMessage("OCLaserPage:" + NumText(status) + ":" + name);
  return status;
}

int PrintLaserPage(std::vector<std::string>& page, int& fileNo, int& pitch, int& copies) {
  auto& d = PrintDevice();
  int status = 0;
  // The place handed to TrapError: 2 when the pitch's control string was not found, 3 when the
  // overlay could not be read.
  int err = 0, line = 0;

  std::string fonts = FontState();
  // Position 0 asks for fonts and position 8 marks them as sent. SetPrinter puts '0' in position 8
  // when it closes the device, so this download is repeated after each close.
  if (fonts[0] == '1' && fonts[8] != '1') {
    int mode = -1;
    status = DownloadFonts(mode);
    if (status == 0) {
      fonts[8] = '1';
      SetSysCtlFld(kFontStateField, fonts, "");
    }
  }
  // Position 1 asks for a download marked in position 7 too. Closing the device leaves position 7
  // alone, so the fonts are not sent again for the next job.
  if (status == 0 && fonts[1] == '1' && fonts[7] != '1' && fonts[8] != '1') {
    int mode = -1;
    status = DownloadFonts(mode);
    if (status == 0) {
      fonts[7] = fonts[8] = '1';
      SetSysCtlFld(kFontStateField, fonts, "");
    }
  }

  if (status == 0 && pitch != d.pitch && fileNo == 0) {
    std::string name, control;
    err = GetPrinterControl(d.printerType, pitch, 6, "D", name, control, 1);
    if (err == 0) Send(status, control);
    else line = 2;
  }
  // Remembered so that the next page of the same pitch does not send the control string again.
  if (status == 0 && err == 0) d.pitch = pitch;

  if (status == 0 && err == 0 && fileNo != 0) {
    err = SendOverlay(fileNo, status);
    if (err) line = 3;
  }

  if (status == 0 && err == 0 && page.size() < static_cast<size_t>(kPageLines)) {
    Send(status, "\f");
    return status;
  }

  if (status == 0 && err == 0) {
    const bool pcl = d.printerType == 11;
    if (pcl) {
      // Copy counts outside 2 to 98 print once: 0 and 120 both give "&l1X".
      std::string copy = copies >= 2 && copies <= 98 ? std::string(1, kEsc) + "&l" + std::to_string(copies) + "X"
                                                     : std::string(1, kEsc) + "&l1X";
      std::string e(1, kEsc);
      // In PCL: 66 text lines at 8/48 inch, which is 6 lines per inch, no top margin or
      // perforation skip, portrait, then a fixed 10-pitch font.
      Send(status, e + "&l66f8c0e0L" + copy + e + "&l0O" + e + "(8U" + e + "(s0p10h12v0s0b3T", kPrintCrLf);
      // Rows count from 0, so row 2 is the third line, where the loop below starts.
      Send(status, e + "&a2r0c-45V");
      if (pitch != 10) Send(status, e + "(8U" + e + "(s0p16.67h8.5v0s0b0T");
      Send(status, e + "&a0L");
    }
    size_t last = 0;  // 1-based number of the last line that is not blank
    for (size_t i = page.size(); i > 0; --i) {
      if (page[i - 1].find_first_not_of(' ') != std::string::npos) {
        last = i;
        break;
      }
    }
    for (size_t n = 3; n <= last && status == 0; ++n) {
      // In a page of 132 lines the second 66 go onto the same sheet: the cursor returns to the top
      // without a form feed.
      if (n == 67 && page.size() == 2 * kPageLines && pcl) Send(status, std::string(1, kEsc) + "&a0.5r0c-45V");
      const std::string& l = page[n - 1];
      // The first character of a line is not printed.
      std::string text = l.size() > 1 ? l.substr(1) : "";
      if (n == static_cast<size_t>(kPageLines)) Send(status, text);
      else Send(status, TrimRight(text), kPrintCrLf);
    }
    // After the form feed, ESC 9 clears the side margins and the copy count returns to 1, so
    // neither carries over to the next page.
    if (pcl) Send(status, "\f" + std::string(1, kEsc) + "9" + std::string(1, kEsc) + "&l1X");
    else Send(status, "\f");
  }
  if (err != 0) TrapError(kModule, err, line, status);
  return status;
}
