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

// What the selection needs from the pick list and the font download, which live elsewhere.
struct PrinterSelectHooks {
  // Runs the pick list titled "Select Printer" over the code list in listSlot (codes "1"-"5",
  // descriptions the printer lines), starting on the code current; returns the list's result
  // (0 chosen, -1 Esc, -4 no room, ...), the chosen code and the key value that ended the
  // list (101 for Ctrl+F8, offered through the key table). Without a chooser the list counts
  // as left with Esc.
  int (*choose)(int listSlot, const std::string& title, const std::string& current,
                std::string& chosen, int& endKey) = nullptr;
  // The font download (mode 0); without it the result is 0.
  int (*downloadFonts)(int mode) = nullptr;
};
void SetPrinterSelectHooks(const PrinterSelectHooks& hooks);

constexpr int kFontsKey = 101;  // Ctrl+F8

// The "Select Printer" list: choice := the line of the printer active afterwards (empty when
// none is). Result: the list's result, or the font download's after Ctrl+F8. The list is a
// code list of the store the program links; the key table is saved and restored around it.
int SelectPrinter(std::string& choice);
// The module name ("LWPRSELP").
const char* PrinterSelectModule();
// The entry point the programs call; the same as SelectPrinter.
int ChoosePrinter(std::string& choice);
