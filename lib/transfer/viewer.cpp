/*
 * Shows a report on the screen by first copying it into a random-access file of equal-length
 * records, so that a line can be fetched by its number. ViewFile runs the session: it saves the
 * key table, has CreateViewFile build the copy, then passes keys to ActOnKey until Esc, and at the
 * end closes and deletes the copy. View carries the state between keys; its top, bottom and shown
 * rows describe the same stretch of records and must be changed together. Printing reads the same
 * records again from the first.
 */
#include "lib/transfer/viewer.h"

#include <algorithm>
#include <vector>

#include "lib/print/printdev.h"
#include "lib/print/printline.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/keytable.h"
#include "lib/ui/lineedit.h"
#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"
#include "platform/dos/basicfile.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"

namespace {

constexpr int kViewColour = 4;
constexpr int kFormFeed = 12;

// A number that is not negative gets a leading blank, as BASIC's STR$ gives it, so messages can
// end in "=" directly.
std::string Num(long n) { return (n < 0 ? "" : " ") + std::to_string(n); }

// What the key loop keeps between keys.
struct View {
  int fileNo = 0;
  int width = 80;
  long records = 0;
  long top = 1, bottom = 0;
  int lines = 22;   // rows on the screen for report lines
  size_t column = 0;  // 0 or 80: the horizontal part shown
  // One text for each screen row, shown[0] being record top; rows past the last record are empty.
  std::vector<std::string> shown;
};

std::string ReadRecord(const View& v, long n) {
  std::string data;
  if (basic::Get(v.fileNo, n, data) != 0) return "";
  // Cuts off the CR LF that ends each record. A failed read shows as an empty line.
  return data.substr(0, static_cast<size_t>(v.width));
}

void ShowLine(const View& v, int i) {
  const std::string& rec = v.shown[static_cast<size_t>(i)];
  std::string text;
  // A form feed at the start of a record is drawn as a page rule of 36 + 8 + 36 = 80 characters.
  if (!rec.empty() && rec[0] == static_cast<char>(kFormFeed)) {
    text = std::string(36, '-') + " (Page) " + std::string(36, '-');
  } else if (rec.size() > v.column) {
    text = rec.substr(v.column, 80);
  }
  // Report lines start on row 2, below the title.
  DisplayField(2 + i, 1, 80, kViewColour, kShowPlain, "", text);
}

void ShowAll(const View& v) {
  for (int i = 0; i < v.lines; ++i) ShowLine(v, i);
}

// The screenful from record top on.
void ShowPage(View& v, long top) {
  v.top = top;
  for (int i = 0; i < v.lines; ++i) {
    long n = top + i;
    v.shown[static_cast<size_t>(i)] = n <= v.records ? ReadRecord(v, n) : "";
  }
  // With 100 records and 22 rows, top 90 gives bottom 100, not 111.
  v.bottom = std::min(v.records, top + v.lines - 1);
  ShowAll(v);
}

// 100 records on 22 rows give 79, so the last page is full; a report shorter than the screen gives
// 1.
long LastPageTop(const View& v) { return std::max(1L, v.records - v.lines + 1); }

int PrintViewFile(const View& v) {
  int slot = 0;
  WindowOp(slot, 5, 10, 14, 20, 60, "");
  DisplayField(12, 22, 37, 5, kShowPlain, "", "       PRINTING REPORT");
  int pitch = 10;
  // Up to 80 columns print at pitch 10. A width of 96 prints at 12 unless the print options start
  // with W; the other wide reports print at 15.
  if (v.width > 80) pitch = (v.width == 96 && SysCtlFld(kFldPrintOptions).substr(0, 1) != "W") ? 12 : 15;
  std::string mode = "D", device;
  int lpi = 6, opt = 0;
  int status = SetPrinter(mode, pitch, lpi, device, opt);
  for (long n = 1; status == 0 && n <= v.records; ++n) {
    // The records are padded to full width, and the padding is not sent to the printer.
    std::string line = RTrimBlanks(ReadRecord(v, n));
    int asLine = kPrintCrLf;
    status = PrintLine(line, asLine);
  }
  // The closing call is made after a failure too, and its own status is dropped so that the first
  // error is the one returned.
  opt = kSetPrinterClose;
  SetPrinter(mode, pitch, lpi, device, opt);
  WindowOp(slot, 5, 0, 0, 0, 0, "");
  return status;
}

void DefineKeys(int width) {
  SetKey(CharKeyCode('\x1B'), kValEsc, "Esc=Cancel");
  SetKey(ExtendedKeyCode(kbd::kScanHome), kbd::kScanHome, "Home");
  SetKey(ExtendedKeyCode(kbd::kScanEnd), kbd::kScanEnd, "End");
  SetKey(ExtendedKeyCode(kbd::kScanPgUp), kbd::kScanPgUp, "PgUp");
  SetKey(ExtendedKeyCode(kbd::kScanPgDn), kbd::kScanPgDn, "PgDn");
  SetKey(ExtendedKeyCode(kbd::kScanUp), kbd::kScanUp, "");
  SetKey(ExtendedKeyCode(kbd::kScanDown), kbd::kScanDown, "");
  if (width > 80) {
    SetKey(ExtendedKeyCode(kbd::kScanLeft), kbd::kScanLeft, "");
    SetKey(ExtendedKeyCode(kbd::kScanRight), kbd::kScanRight, "");
  }
  // The six commas leave F1 to F6 empty and put Print on F7, the key ActOnKey acts on.
  SetFunctionKeys(",,,,,,Print");
}

// One key; 0 to go on, 1 to leave, else the status that ends the loop.
int ActOnKey(View& v, int key) {
  switch (key) {
    case kValEsc: return 1;
    case kbd::kScanHome: ShowPage(v, 1); break;
    case kbd::kScanEnd:
      if (v.top == LastPageTop(v)) FlushKeyboard();
      else ShowPage(v, LastPageTop(v));
      break;
    case kbd::kScanUp:
      if (v.top <= 1) {
        FlushKeyboard();
      } else {
        // Scrolling by one line reads only the record that comes into view. One row is dropped for
        // the one added, so shown keeps its length.
        --v.top;
        v.shown.pop_back();
        v.shown.insert(v.shown.begin(), ReadRecord(v, v.top));
        v.bottom = std::min(v.records, v.top + v.lines - 1);
        ShowAll(v);
      }
      break;
    case kbd::kScanDown:
      // Down reaches the last record (the end line) as PgDn and End do.
      if (v.bottom >= v.records) {
        FlushKeyboard();
      } else {
        ++v.top;
        ++v.bottom;
        v.shown.erase(v.shown.begin());
        v.shown.push_back(ReadRecord(v, v.bottom));
        ShowAll(v);
      }
      break;
    case kbd::kScanPgUp:
      if (v.top <= 1) FlushKeyboard();
      else ShowPage(v, std::max(1L, v.top - v.lines));
      break;
    case kbd::kScanPgDn:
      if (v.bottom >= v.records) FlushKeyboard();
      else ShowPage(v, v.bottom + 1);
      break;
    case kbd::kScanRight:
      if (v.width <= 80 || v.column != 0) FlushKeyboard();
      else { v.column = 80; ShowAll(v); }
      break;
    case kbd::kScanLeft:
      if (v.column == 0) FlushKeyboard();
      else { v.column = 0; ShowAll(v); }
      break;
    case kValF7: PrintViewFile(v); break;
    default: break;
  }
  return 0;
}

}  // namespace

// Answers a key that cannot move the view. Dropping the waiting keys stops a held key from beeping
// on after the edge is reached.
void FlushKeyboard() {
  kbd::Flush();
  scr::Beep();
}

int CreateViewFile(const std::string& reportFile, const std::string& viewFile, int width,
                   int& fileIn, int& fileView, long& records) {
  Trace().ModuleTraceName = std::string(kViewerModuleName) + "(CreateViewFile%)";
  records = 0;
  fileIn = basic::FreeFile();
  // A file number of 0 means that none is free and is treated like a failed open.
  int err = fileIn == 0 ? basic::kErrTooManyFiles : basic::Open(reportFile, fileIn, basic::Mode::Input);
  if (err != 0) {
    fileIn = 0;
    ShowMessage("Cannot Open View File, ERR =" + Num(err));
    return err;
  }
  fileView = basic::FreeFile();
  err = fileView == 0 ? basic::kErrTooManyFiles
                      : basic::Open(viewFile, fileView, basic::Mode::Random, basic::Access::Default,
                                    basic::Share::Default, width + 2);
  long n = 1;
  std::string line;
  while (err == 0) {
    bool atEnd = false;
    basic::Eof(fileIn, atEnd);
    if (atEnd) break;
    int rc = basic::LineInput(fileIn, line);
    // Running out of input in the middle of the read counts as the normal end of the report.
    if (rc == basic::kErrInputPastEnd) break;
    if (rc != 0) { err = rc; break; }
    // Short lines are padded and long ones cut, so that each record is exactly width + 2 bytes
    // with its CR LF, the length the file was opened with.
    line.resize(static_cast<size_t>(width), ' ');
    err = basic::Put(fileView, n, line + "\r\n");
    if (err == basic::kErrDiskFull) ShowMessage("Insufficient disk space to view complete file.");
    if (err == 0) ++n;
  }
  if (err == 0) {
    std::string end = kViewerEndLine;
    end.resize(static_cast<size_t>(width), ' ');
    err = basic::Put(fileView, n, end + "\r\n");
    // n has already moved past the last line, so it is the number of the end line and also the
    // total: 10 report lines give 11 records. After an error records stays 0.
    if (err == 0) records = n;
  }
  // Only the report is closed here; the view file stays open for the caller to read and close.
  basic::Close(fileIn);
  fileIn = 0;
  if (err != 0 && err != basic::kErrDiskFull) {
    ShowMessage(std::string(kViewerModuleName) + ": Error creating viewfile:|" + viewFile +
                ", ERR =" + Num(err));
  }
  if (err != 0) TrapModuleError(kViewerModuleName, err, 4);
  return err;
}

void ViewFile(std::string& reportFile, std::string& viewFile, int& width, int& mode,
              std::string& title) {
  Trace().ModuleTraceName = std::string(kViewerModuleName) + "(ViewFile)";
  mode = 0;  // the view file is always rebuilt and deleted at the end
  if (width > kViewerMaxWidth) width = kViewerMaxWidth;
  if (width < 1) width = 80;
  std::string savedKeys;
  SaveKeys(savedKeys, 1);
  DefineKeys(width);
  StatusMessage("Loading View File");
  View v;
  v.width = width;
  // A screen of 25 rows leaves 22 for the report, on rows 2 to 23.
  v.lines = ScreenRows() - 3;
  v.shown.assign(static_cast<size_t>(std::max(v.lines, 1)), "");
  int fileIn = 0;
  int status = CreateViewFile(reportFile, viewFile, width, fileIn, v.fileNo, v.records);
  int slot = 0;
  WindowOp(slot, kViewColour, 1, ScreenRows(), 1, 80, "");
  ShowScreenTitle(title);
  if (status == 0) {
    ShowKeys();
    ShowPage(v, 1);
  }
  for (;;) {
    int key = 0;
    InputField(ScreenRows(), 80, 1, kViewColour, kShowPlain, "O", key);
    if (key == kValEsc) break;
    // When the view file could not be built there is nothing to page through, so keys other than
    // Esc are ignored.
    if (status != 0) continue;
    int rc = ActOnKey(v, key);
    if (rc != 0) break;
  }
  // The file has to be closed before the Kill below deletes it.
  if (v.fileNo != 0) basic::Close(v.fileNo);
  WindowOp(slot, kViewColour, 0, 0, 0, 0, "");
  RestoreKeys(savedKeys);
  basic::Kill(viewFile);
}
