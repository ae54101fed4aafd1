/*
 * Gives the option screens one shared state object and helpers that change a form field and
 * repaint it at once. Positions, values and pictures are parallel arrays addressed by a 1-based
 * field number, which is not checked and must lie within them. The other functions read or change
 * the printer and time-stamp settings.
 */
#include "lib/calc/optscreen.h"

#include "lib/print/printers.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/ui/screen_output.h"

namespace {
OptionScreenState& State() {
  static OptionScreenState s;
  return s;
}
const StartupReset kStartupReset(ResetOptionScreenState);

void Redraw(std::vector<FieldPosition>& positions, std::vector<std::string>& values,
            std::vector<std::string>& pictures, int f) {
  const FieldPosition& p = positions[static_cast<size_t>(f - 1)];
  const std::string& pic = pictures[static_cast<size_t>(f - 1)];
  // P in the picture selects the protected display class, so callers must set the picture before
  // the repaint.
  int cls = pic.find('P') != std::string::npos ? 7 : 2;
  DisplayField(State().formTop + p.row - 1, p.col, p.width, cls, 0, "",
               values[static_cast<size_t>(f - 1)]);
}
}  // namespace

OptionScreenState& OptionScreens() { return State(); }
void ResetOptionScreenState() { State() = OptionScreenState{}; }

std::string& FormValue(std::vector<std::string>& values, int f) {
  return values[static_cast<size_t>(f - 1)];
}

void ProtectField(std::vector<FieldPosition>& positions, std::vector<std::string>& values,
                  std::vector<std::string>& pictures, int f, const std::string& value) {
  values[static_cast<size_t>(f - 1)] = value;
  pictures[static_cast<size_t>(f - 1)] = "P";
  Redraw(positions, values, pictures, f);
}

void ChoiceField(std::vector<FieldPosition>& positions, std::vector<std::string>& values,
                 std::vector<std::string>& pictures, int f) {
  pictures[static_cast<size_t>(f - 1)] = "V";
  Redraw(positions, values, pictures, f);
}

void SetShownField(std::vector<FieldPosition>& positions, std::vector<std::string>& values,
                   std::vector<std::string>& pictures, int f, const std::string& value) {
  values[static_cast<size_t>(f - 1)] = value;
  Redraw(positions, values, pictures, f);
}

std::string ActivePrinterLine() {
  int active = 0;
  std::vector<std::string> lines;
  BuildPrinterList(active, lines);
  // The active number indexes lines directly, so entry 0 is never returned and 0 means no active
  // printer.
  return active >= 1 && active < static_cast<int>(lines.size()) ? lines[active] : "";
}

std::string ChooseActivePrinter() {
  std::string choice;
  ChoosePrinter(choice);
  return choice;
}

bool TimeStampOn() {
  std::string f = SysCtlFld(kFldPrintOptions);
  return f.size() >= 5 && f[4] == 'T';
}

bool ToggleTimeStamp() {
  std::string f = SysCtlFld(kFldPrintOptions);
  // Padding gives a short field its fifth character; any value there but T then turns the stamp
  // on.
  f.resize(10, ' ');
  f[4] = f[4] == 'T' ? 'N' : 'T';
  SetSysCtlFld(kFldPrintOptions, f, "W");
  return f[4] == 'T';
}

std::string PrinterRowLabel() {
  std::string row = " Active Printer:";
  // Padded to 64, so the 12 characters of the second label end at column 76.
  row.resize(64, ' ');
  return row + "Time Stamp: ";
}
