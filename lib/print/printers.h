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
  // Shows "Select Printer" with lines[1..5] (codes "1"-"5") and the current code; returns
  // the list's result (0 chosen, -1 Esc, -4 no room, ...), the chosen code's number and the key
  // that ended the list (101 for Ctrl+F8). allowFonts: whether Ctrl+F8 is offered. Without a
  // chooser the list counts as left with Esc.
  int (*choose)(const std::vector<std::string>& lines, const std::string& current,
                bool allowFonts, int& chosen, int& endKey) = nullptr;
  // The font download (mode 0); without it the result is 0.
  int (*downloadFonts)(int mode) = nullptr;
};
void SetPrinterSelectHooks(const PrinterSelectHooks& hooks);

constexpr int kFontsKey = 101;  // Ctrl+F8

// The "Select Printer" list: choice := the line of the printer active afterwards (empty when
// none is). Result: the list's result, or the font download's after Ctrl+F8.
int SelectPrinter(std::string& choice);
// The module name ("LWPRSELP").
const char* PrinterSelectModule();
// The entry point the programs call; the same as SelectPrinter.
int ChoosePrinter(std::string& choice);
