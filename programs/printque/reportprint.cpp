/*
 * Prints one report file page by page and shows the progress window. PrintReport takes pitch, line
 * spacing and page size from LayoutOfKind, sets up the device, then either hands the file to
 * PrintLaserForms or collects lines in a page buffer and writes it out row by row.
 * ShowPrintProgress draws the whole window when called with page 0, which has to happen first;
 * PrintReport then only updates the page number. An open or read error of the file is also kept
 * for ReportPrintError.
 */
#include "programs/printque/reportprint.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "lib/print/printdev.h"
#include "lib/print/printline.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"
#include "programs/printque/laserforms.h"

namespace {

constexpr int kMaxPageLines = 88;
constexpr int kLineWidth = 132;

struct ModuleState {
  int error = 0;
  int page = 0;  // the page number the window shows
};
ModuleState g_state;
void ResetModule() { g_state = ModuleState{}; }
const StartupReset kStartupReset(ResetModule);

char Upper(const std::string& s) {
  return s.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
}

void Show(int row, int col, const std::string& text) {
  DisplayField(row, col, static_cast<int>(text.size()), 1, kShowPlain, "", text);
}

// MID$(line, 10) = stamp: it overwrites, never lengthens.
void Stamp(std::string& line, const std::string& stamp) {
  // A page row holds the line as it was read, which may be short, so it is padded first. A
  // 16-character stamp then lands in columns 10-25.
  if (line.size() < 30) line.resize(30, ' ');
  for (size_t i = 0; i < stamp.size() && 9 + i < line.size(); ++i) line[9 + i] = stamp[i];
}

}  // namespace

int& ReportPrintError() { return g_state.error; }

std::string PrintOptions() {
  // Padding lets callers test an option by its position even when the field is short or empty.
  std::string s = SysCtlFld(108);
  s.resize(10, ' ');
  return s;
}

ReportLayout LayoutOfKind(const std::string& kind, bool wide) {
  switch (Upper(kind)) {
    // Zero lines marks a laser form, which PrintReport tests for. The other page sizes both come
    // to 11 inches: 66 lines at 6 per inch, 88 at 8.
    case 'L': case 'A': case 'O': return {10, 6, 0, 80};
    case 'C': return {wide ? 10 : 15, 6, 66, kLineWidth};
    case 'E': return {wide ? 10 : 15, 8, 88, kLineWidth};
    case '8': return {10, 8, 88, 80};
    default: return {10, 6, 66, 80};
  }
}

int HexToInt(const std::string& text) {
  if (text.size() != 2) return -1;
  auto digit = [](char c) {
    int v = static_cast<unsigned char>(c) - 48;
    // Capital letters start 7 places after the digits end in ASCII: A is 65 - 48 - 7 = 10, so 1A
    // gives 16 + 10 = 26.
    return v > 9 ? v - 7 : v;
  };
  int n = digit(text[0]) * 16 + digit(text[1]);
  return n > 255 ? -1 : n;
}

int ShowPrintProgress(const std::string& sequence, const std::string& copies, int copy,
                      const std::string& name, const std::string& description,
                      const std::string& device, const std::string& kind, int page) {
  if (page == 0) {
    for (int row = 2; row <= 24; ++row) Show(row, 1, std::string(80, ' '));
    ShowScreenTitle("");
    Show(6, 29, "++ PRINTING REPORT ++");
    std::string d = description;
    while (!d.empty() && d.back() == ' ') d.pop_back();
    // Centres the text: 20 characters start at column (80 - 20) / 2 + 1 = 31.
    Show(8, std::max(1, (80 - static_cast<int>(d.size())) / 2 + 1), d);
    Show(10, 29, "FILENAME: ");
    Show(10, 41, name);
    Show(12, 29, "FORMAT: ");
    bool wide = PrintOptions()[0] == 'W';
    std::string format = (kind == "C" || kind == "E") && !wide ? "Condensed"
                         : kind.size() == 1 && std::string("LAO").find(kind) != std::string::npos
                             ? "Laser Form"
                             : "Normal";
    if (kind == "E" || kind == "8") format += "(8 lines/inch)";
    Show(12, 41, format);
    Show(14, 29, "DEVICE: ");
    Show(14, 41, device);
    if (sequence.find_first_not_of(' ') != std::string::npos) {
      Show(16, 29, "SEQUENCE: ");
      Show(16, 41, sequence);
    }
    if (copies > "1") {
      Show(18, 29, "COPY: ");
      Show(18, 41, std::to_string(copy) + " of " + copies);
    }
    Show(25, 50, "Press <ESC> to Stop Printing");
  } else {
    Show(20, 29, "PAGE: ");
    // The trailing blanks wipe digits left over from a longer number.
    Show(20, 41, NumText(page) + "   ");
  }
  g_state.page = page;
  ParkCursor();
  return 0;
}

int PrintReport(const std::string& file, const std::string& kind, const std::string& device,
                int& opt, const std::string& stamp, int /*type*/) {
  ReportLayout layout = LayoutOfKind(kind, PrintOptions()[0] == 'W');
  std::string mode = "D", dev = device;
  int pitch = layout.pitch, lpi = layout.lpi;
  int status = SetPrinter(mode, pitch, lpi, dev, opt);
  // This changes the caller's variable, so that later copies and reports set up the open device
  // instead of opening it again.
  opt = kSetPrinterSetupOnly;
  if (status != 0) {
    PrintException("Cannot open printer, Err=", status, "PrintReport");
    return status;
  }
  if (layout.lines == 0) {
    std::string name = file.size() > 12 ? file.substr(file.size() - 12) : file;
    return PrintLaserForms(name, kind, stamp);
  }

  int fileNo = basic::FreeFile();
  int err = fileNo == 0 ? basic::kErrTooManyFiles : basic::Open(file, fileNo, basic::Mode::Input);
  if (err != 0) {
    TrapModuleError(kReportPrintModule, err, 4);
    g_state.error = err;
    PrintException("Cannot Open Print File " + file, err, "PrintReport");
    return err;
  }
  const size_t perPage = static_cast<size_t>(layout.lines);
  std::vector<std::string> page(perPage, std::string(kLineWidth, ' '));
  size_t count = 0;
  int pageNo = 1;
  ShowPrintProgress("", "", 0, "", "", "", kind, pageNo);
  const bool stamped = stamp.find_first_not_of(' ') != std::string::npos;
  auto flush = [&](bool ended) {
    if (stamped) Stamp(page[perPage - 1], stamp);
    int asLine = kPrintCrLf;
    // The full number of rows is written, blank ones included, so pages advance by line count.
    // After a failed PrintLine the remaining rows are only cleared.
    for (size_t i = 0; i < perPage; ++i) {
      if (status == 0) {
        std::string l = page[i].substr(0, static_cast<size_t>(layout.width));
        status = PrintLine(l, asLine);
      }
      page[i].assign(kLineWidth, ' ');
    }
    count = 0;
    ++pageNo;
    if (!ended) ShowPrintProgress("", "", 0, "", "", "", kind, pageNo);
  };
  std::string line;
  while (status == 0) {
    int rc = basic::LineInput(fileNo, line);
    if (rc == basic::kErrInputPastEnd) break;
    if (rc != 0) {
      err = rc;
      break;
    }
    bool atEnd = false;
    basic::Eof(fileNo, atEnd);
    if (!line.empty() && line[0] == '\f') {
      // A form feed closes a page only if it holds lines, so one right after a full page adds no
      // blank sheet. With 66 lines per page, 70 lines and a form feed give a full page and one
      // with 4 lines.
      if (count > 0) flush(atEnd);
    } else {
      page[count++] = line;
      if (count == perPage) flush(atEnd);
    }
    // A page left open at the end is printed; an empty one is not (a file that ends in a form
    // feed gets no blank sheet after it).
    if (atEnd && count > 0 && status == 0) flush(true);
    if (atEnd) break;
  }
  if (err != 0) {
    TrapModuleError(kReportPrintModule, err, 6);
    g_state.error = err;
    PrintException("Error printing report " + file, err, "PrintReport");
    if (status == 0) status = err;
  }
  basic::Close(fileNo);
  return status;
}
