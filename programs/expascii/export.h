// EXPASCII's export: the tax data of the current entity (field 8) in the chosen states, mapped
// through the transform file of the output kind and written as ASCII records to the export
// file (kind "1", fields 163-167) or to one of the workstation's calculation files ("2" QTD,
// "3" QAA), with the exception log and field 106.
#pragma once
#include <string>
#include <vector>

extern const char kExportTraceName[];  // "EXPASCII"

// The transfer source: output kind, current state only, record-set digit.
struct ExportSource {
  std::string kind = " ";
  bool stateOnly = false;
  int recordSet = 0;
};
ExportSource ParseExportSource(const std::string& source);

// Whether the record-set digit exports the screen of a guide of state for manager.
bool ExportScreenSelected(int recordSet, const std::string& manager, const std::string& state,
                          int screen);

// The output file of the kind (fileNameParam: fields 163-167 joined, each right-trimmed).
std::string ExportFileName(const std::string& kind, const std::string& fileNameParam);

// The whole run for a transfer source; ends the program through EndTransfer.
[[noreturn]] void RunExport(const std::string& source);
// The fatal ending of a run that broke off with a run-time error.
[[noreturn]] void EndExportAfterError(int err);
