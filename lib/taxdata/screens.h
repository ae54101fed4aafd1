// Screen definitions: naming and opening the screen-definition (SD) file, preferring a copy on a
// RAM drive, and loading one screen's header, field definitions and display part, with the
// federal screens kept in expanded memory between programs.
#pragma once
#include <string>
#include <vector>

#include "lib/taxdata/records.h"

// A screen-definition record whose counts or positions do not fit the record (run-time error
// "illegal function call", what reading past such a record raised).
constexpr int kDamagedScreenDefinition = 5;

void ResetScreenState();

// The SD file name from the control record, resolved through RamDrivePath with kind 0.
std::string SDFileName();
// VORNERAM's drive + ":\" + name when that file exists; else the work directory + name for
// dirKind 59 and 53, the home directory + name for any other kind.
std::string RamDrivePath(int dirKind, const std::string& name);

// mode 0 opens, 1 closes (the slot is 0 after a successful close). An empty fileName (when
// opening) becomes SDFileName() and is returned.
int OpenSDFile(int mode, SDFileCtl& sdFile, std::string& fileName, int openMode);

// Loads the screen whose state and screen number header holds. kind: 1 header, 2 also the field
// definitions, 3 also the display part, 4 the next screen's header (kind becomes 1).
// lock 1 wait lock, 2 no-wait lock. Returns the status.
int LoadScreenFields(ScreenHeader& header, int sdSlot, int lock, int& kind);

// The tables of the last load.
const std::vector<FieldDef>& FieldDefs();
const std::vector<DisplayEntry>& DisplayTable();
const std::vector<LabelEntry>& LabelTable();
