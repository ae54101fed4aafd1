// The workstation's five printer slots (system-control fields 36, 40, 117, 121, 125, each with
// a 30-character name in the three fields before it): their description lines, the choice of
// the active printer and its saving with the printer-compatibility code (field 15).
#pragma once
#include <string>
#include <vector>

constexpr int kPrinterSlots = 5;
constexpr int kPrinterCompatField = 15;

// The system-control field of slot n (1-5); 0 outside 1-5.
int PrinterSlotField(int n);

// lines is resized to 6 and lines[1..5] receive the description line of each slot; active :=
// the last slot marked "*" (unchanged when none is marked).
void BuildPrinterList(int& active, std::vector<std::string>& lines);

// Makes slot active the only active one and rewrites field 15, writing the control file
// through. An active number outside 1-5 changes nothing.
void SaveActivePrinter(int active);

// The font download that Ctrl+F8 in the list starts (mode 0) lives elsewhere: the program wires
// it (lib/system/wiring.h: Wire(PrinterSelectHooks{...})); without one the result after Ctrl+F8
// is 0.
struct PrinterSelectHooks {
  int (*downloadFonts)(int mode) = nullptr;
};

constexpr int kFontsKey = 101;  // Ctrl+F8

// The "Select Printer" pick list (codes "1"-"5", the printer lines as descriptions, starting on
// the active printer): choice := the line of the printer active afterwards (empty when none
// is). Result: SelectFromList's (0 chosen, -1 Esc, -4 no room, ...), or the font download's
// after Ctrl+F8. The list is a code list of the store the program wired; the key table is
// saved and restored around it.
int SelectPrinter(std::string& choice);
// The module name ("LWPRSELP").
const char* PrinterSelectModule();
// The entry point the programs call; the same as SelectPrinter.
int ChoosePrinter(std::string& choice);
