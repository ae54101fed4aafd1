// What the federal and state option screens share: their program-wide state, the keys their
// field rules act on, and the small form helpers (protecting a field, showing a changed field,
// the printer and time-stamp keys).
#pragma once
#include <string>
#include <vector>

#include "lib/ui/formedit.h"
#include "lib/ui/keytable.h"

// Key values as the form editor hands them to the hooks.
namespace optkey {
constexpr int kF1 = kValF1, kF3 = kValF3, kF4 = kValF4, kF5 = kValF5, kF6 = kValF6,
              kF7 = kValF7, kF8 = kValF8, kF9 = kValF9;
constexpr int kEsc = kValEsc, kEnter = 0, kTab = kValTab, kShiftTab = kValShiftTab,
              kUp = kValUp, kDown = kValDown;
// A key value the form editor does not move on: the current field is edited again.
constexpr int kStay = -1;
}  // namespace optkey

// Program-wide state of the option screens (reset by the program's start-up).
struct OptionScreenState {
  std::string structure = "FD";  // federal: "FD", a state code or "**"
  std::string flags = "NYY";     // structure flags of the entity being calculated
  std::string entity;            // the entity whose options are edited
  std::string state;             // state screen: the request's state
  std::string stateLine;         // state screen: its line of the state list
  int formTop = 3;               // screen row of the form window's first line
  int hnMode = 1;                // federal screen: the encoder's mode
};
OptionScreenState& OptionScreens();
void ResetOptionScreenState();

// Field f (1-based) of the form arrays.
std::string& FormValue(std::vector<std::string>& values, int f);
// Makes field f a protected field with value, or a choice field; both redraw it.
void ProtectField(std::vector<FieldPosition>& positions, std::vector<std::string>& values,
                  std::vector<std::string>& pictures, int f, const std::string& value);
void ChoiceField(std::vector<FieldPosition>& positions, std::vector<std::string>& values,
                 std::vector<std::string>& pictures, int f);
void SetShownField(std::vector<FieldPosition>& positions, std::vector<std::string>& values,
                   std::vector<std::string>& pictures, int f, const std::string& value);

// The active printer's description line ("" when none is active).
std::string ActivePrinterLine();
// F8: the printer list; the line of the printer active afterwards.
std::string ChooseActivePrinter();
// F9: character 5 of field 108 (taken as 10 characters) between "T" and "N", written
// through; true when the time stamp is now on.
bool ToggleTimeStamp();
// Whether the time stamp is on (field 108, character 5 "T").
bool TimeStampOn();

// The text line of the printer row: " Active Printer:" and "Time Stamp: " ending at column 76.
std::string PrinterRowLabel();
