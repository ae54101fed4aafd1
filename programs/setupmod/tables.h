// The states and add-on modules the install tool can register for a manager.
#pragma once
#include <string>
#include <vector>

constexpr int kStateSlots = 60;        // slots of the state table and of a state/module list file
constexpr size_t kStateCodeWidth = 2;
constexpr size_t kStateNameWidth = 20;
constexpr size_t kModuleNameMax = 35;

struct TableRow {
  std::string code;  // state: 2 characters; module: 2 digits
  std::string name;  // state: 20 characters, blank-padded; module: at most 35 characters
};

struct SetupTables {
  std::vector<TableRow> StateTable;   // slots 1 to 60 (slot 60 blank)
  std::vector<TableRow> ModuleTable;  // 14 rows
};

SetupTables& Tables();
void ResetSetupTables();

// Fills both tables (they are not changed afterwards).
void FillArrays();
