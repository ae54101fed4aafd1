/*
 * Shows a help text from a record-manager file in a window and pages through it until Esc.
 * ShowHelp opens the file, reads the header record through HelpReader, checks that the window fits
 * and then redraws one page per key. ShowPage seeks the page's first line and reads on from there,
 * so the file position left by one read is what the next depends on. Once Esc is pressed the
 * window goes first, then the caller's keys come back, then the file is closed.
 */
#include "lib/ui/helpview.h"

#include <algorithm>

#include "lib/system/btrieve.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"
#include "platform/keyboard/keyboard.h"

namespace {

[[maybe_unused]] constexpr const char* kModuleName = "LWUIHELP";

constexpr int kDamaged = -1;  // a header whose window does not fit the screen

struct HelpHeader {
  int width = 0, lines = 0, pages = 0, left = 0;
};

// The open help file and the id and variant being shown.
struct HelpReader {
  // Stays 0 while no file is open; closeFile skips its call then.
  int slot = 0;
  std::string prefix;  // id (5) + variant byte

  // Get-equal builds the whole key from prefix and line, while get-next passes a blank key and
  // continues from the previous read. On success text is exactly kHelpTextLen long, so callers may
  // index and cut it without a length check.
  int Read(int op, int line, std::string& text) {
    std::string buf(kHelpRecordLen, ' ');
    int len = kHelpRecordLen;
    std::string key = op == kOpGetEqual ? prefix + static_cast<char>(line) : std::string(kHelpKeyLen, ' ');
    int st = BtrieveFar(op, slot, buf.data(), len, key, 0);
    if (st != 0 && st != kBtvBufferTooShort) return st;
    buf.resize(static_cast<size_t>(std::clamp(len, 0, kHelpRecordLen)));
    // Get-next can run into the following id or variant; the prefix test turns that into "not
    // found", which is how a text ends.
    if (buf.size() < static_cast<size_t>(kHelpKeyLen) || buf.compare(0, 6, prefix) != 0) return kBtvKeyNotFound;
    text = buf.substr(kHelpKeyLen);
    text.resize(kHelpTextLen, ' ');
    return 0;
  }
};

// The window takes one column left of the text column and three beyond the width: width 60 at
// column 10 ends at 73 and fits, width 70 at column 8 ends at 81 and is refused.
bool FitsScreen(const HelpHeader& h) {
  return h.width >= 1 && h.lines >= 1 && h.pages >= 1 && h.left >= 2 &&
         h.lines + 4 <= ScreenOutput().ScreenRows && h.width + h.left + 3 <= 80;
}

std::string Ch(int code) { return std::string(1, static_cast<char>(code)); }

void Column(int row, int col, int code) { DisplayField(row, col, 1, 4, kShowPlain, "", Ch(code)); }

// Shows the page from line first; true when the text ended on it.
bool ShowPage(HelpReader& reader, const HelpHeader& h, int first, int maxFirst) {
  bool ended = false;
  for (int r = 1; r <= h.lines; ++r) {
    std::string text;
    if (!ended) {
      int st = r == 1 ? reader.Read(kOpGetEqual, first, text) : reader.Read(kOpGetNext, 0, text);
      // A failing read of whatever kind ends the text; the remaining rows are then shown empty,
      // which wipes the page before.
      if (st != 0) ended = true;
    }
    std::string shown = ended ? std::string() : " " + text.substr(0, static_cast<size_t>(h.width));
    DisplayField(r + 3, h.left, h.width + 2, 8, kShowPlain, "", shown);
  }
  if (h.pages > 1) {
    int col = h.width + h.left + 2;
    Column(4, col, first == 1 ? 179 : 30);
    // Code 31 appears only while more text may follow: not once the text ended on this page, nor
    // at maxFirst.
    Column(h.lines + 3, col, ended || first >= maxFirst ? 179 : 31);
  }
  return ended;
}

}  // namespace

std::string HelpFileName() {
  std::string suffix = SysCtlFld(kFldFileSuffix);
  if (SysCtlFlag139() != 0) return SysDir() + "LWFSHL" + suffix;
  std::string code = SysCtlFld(kFldManagerCode);
  return HomeDir() + code + "FSHL" + (code == "OB" ? SysCtlFld(kFldHelpSuffixOB) : suffix);
}

std::string HelpKey(const std::string& helpId, int variant, int line) {
  std::string id = helpId.substr(0, 5);
  id.resize(5, ' ');
  return id + static_cast<char>(variant) + static_cast<char>(line);
}

void ShowHelp(const std::string& helpId, int& variant, const std::string& fileName) {
  std::string name = fileName.empty() ? HelpFileName() : fileName;
  std::string upper = UpperAscii(name);
  bool helpKind = upper.find("FSHL") != std::string::npos;

  HelpReader reader;
  reader.prefix = HelpKey(helpId, variant, 0).substr(0, 6);
  std::string key = name + " ";
  int len = 0;
  int st = BtrieveFar(kOpOpen, reader.slot, nullptr, len, key, 0);
  std::string header;
  HelpHeader h;
  if (st == 0) st = reader.Read(kOpGetEqual, 0, header);
  if (st == 0) {
    // Through unsigned char, codes above 127 do not turn negative.
    h = HelpHeader{static_cast<unsigned char>(header[0]), static_cast<unsigned char>(header[1]),
                   static_cast<unsigned char>(header[2]), static_cast<unsigned char>(header[3])};
    if (!FitsScreen(h)) st = kDamaged;
  }
  auto closeFile = [&] {
    if (reader.slot != 0) {
      std::string none;
      int zero = 0;
      BtrieveFar(kOpClose, reader.slot, nullptr, zero, none, 0);
    }
  };
  if (st != 0) {
    closeFile();
    if (helpKind) {
      ShowMessage("Help is not available (" + helpId + "/" + NumText(variant) + "/" + NumText(st) + ")");
    } else {
      variant = st;
    }
    return;
  }

  int slot = 0;
  WindowOp(slot, 4, 3, h.lines + 4, h.left - 1, h.width + h.left + 3, "HELP");
  std::string savedKeys;
  SaveKeys(savedKeys, 1);
  if (h.pages > 1) {
    SetKey(ExtendedKeyCode(kbd::kScanUp), kbd::kScanUp, Ch(24));
    SetKey(ExtendedKeyCode(kbd::kScanDown), kbd::kScanDown, Ch(25));
    SetKey(ExtendedKeyCode(kbd::kScanPgUp), kbd::kScanPgUp, "PgUp");
    SetKey(ExtendedKeyCode(kbd::kScanPgDn), kbd::kScanPgDn, "PgDn");
    SetKey(ExtendedKeyCode(kbd::kScanHome), kbd::kScanHome, "Home");
    SetKey(ExtendedKeyCode(kbd::kScanEnd), kbd::kScanEnd, "End");
  }
  // The loop below reads the keyboard directly, so these table entries serve the key bar only.
  SetKey(CharKeyCode('\x1B'), kValEsc, "Esc=Cancel");
  ShowKeys();
  if (h.pages > 1) {
    for (int r = 4; r <= h.lines + 3; ++r) Column(r, h.width + h.left + 2, 179);
  }
  int maxFirst = (h.pages - 1) * h.lines + 1;
  int first = 1;
  for (;;) {
    ShowPage(reader, h, first, maxFirst);
    kbd::Key k = kbd::ReadKey();
    if (k.ch == 27) break;
    if (!k.extended()) continue;
    switch (k.scan) {
      case kbd::kScanUp: first = std::max(1, first - 1); break;
      case kbd::kScanDown: first = std::max(first, std::min(first + 1, maxFirst)); break;
      case kbd::kScanPgDn: first = std::max(first, std::min(first + h.lines, maxFirst)); break;
      case kbd::kScanPgUp: first = std::max(1, first - h.lines); break;
      case kbd::kScanHome: first = 1; break;
      case kbd::kScanEnd: first = std::max(1, (h.pages - 1) * h.lines); break;
      default: break;
    }
  }
  WindowOp(slot, 4, 0, 0, 0, 0, "");
  RestoreKeys(savedKeys);
  closeFile();
}
