// The printer-control database: EXTRPRNT (printer types 1-28) and EXTRUNSP (29-31) in the
// system directory. A directory of 38-byte entries (32-character name, 6-digit position of
// the printer's strings) and per printer twelve length-prefixed control strings ordered by
// pitch (10, 12, 15), lines per inch (6, 8) and quality (draft, quality).
#pragma once
#include <string>

constexpr int kPrinterDbEntryLen = 38;
constexpr int kPrinterDbNameLen = 32;
constexpr int kPrinterDbStrings = 12;

// Run-time errors of the lookup beside those of the file access.
constexpr int kPrinterDbNoRoom = 14;       // the file does not fit the string space
constexpr int kPrinterDbNotFound = 53;
constexpr int kPrinterDbDamaged = 62;      // an entry reaches past the end of the file
constexpr int kPrinterDbBadPosition = 5;   // an entry whose string position is no position

struct PrinterDbState {
  std::string cache;  // the whole database file last read
};
PrinterDbState& PrinterDb();
void ResetPrinterDbState();

// The index (1-12) of the control string for pitch, lines per inch and quality ("Q", any case,
// for quality print).
int PrinterControlIndex(int pitch, int lpi, const std::string& quality);

// Looks up printer type: name := its 32-character name, control := the string chosen by pitch,
// lpi and quality. A type outside 1-31 returns 0 with both unchanged; a missing EXTRUNSP gives
// name "CUSTOMIZABLE". release non-zero empties the cache afterwards. Returns 0 or a run-time
// error number (53 file missing, 14 no room, 62 or 5 a damaged directory entry).
int GetPrinterControl(int type, int pitch, int lpi, const std::string& quality,
                      std::string& name, std::string& control, int release);
