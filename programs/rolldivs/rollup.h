// ROLLDIVS's rollup: the tax data of the current entity's divisions (the division file) mapped
// through the QTD calculation mapping, collected per QVC number and division column in a work
// file, summed per QVC number into the workstation's QTD calculation file, printed as the audit
// report, and each division but the first marked by its history file.
#pragma once
#include <string>
#include <vector>

#include "programs/rolldivs/rules.h"

extern const char kRollupTraceName[];  // "ROLLDIVS"

// A 33-byte record of the rollup work file.
struct RollupRecord {
  std::string kind = "    ";
  std::string qvc = "     ";
  std::string stateIndex = "  ";
  std::string column = "   ";
  std::string amount = std::string(13, ' ');
  int group = 0, line = 0, position = 0;

  std::string Bytes() const;
  static RollupRecord FromBytes(const std::string& bytes);
  std::string Key0() const { return kind + qvc + stateIndex + column; }
};
constexpr int kRollupRecordSize = 33;

// The names the rollup reads and writes (the directories as the run has them).
std::string DivisionFileName();
std::string HistoryFileName(const std::string& division, const std::string& state);
std::string RollupWorkFileName();
std::string QvcListFileName();
std::string QtdCalcFileName();
std::string AuditReportName();

// The audit report's lines for the work file's records in key-1 order, the QVC list's
// descriptions (qvc -> description) and the division lines; date "MM-DD-YYYY", time
// "HH:MM:SS". The first line of the file (empty) is not among them.
struct ReportContext {
  std::string date, time, entity, state, group, wsid;
  std::vector<DivisionLine> divisions;
};
std::vector<std::string> AuditReportLines(const ReportContext& context,
                                          const std::vector<RollupRecord>& byKey1,
                                          const std::vector<std::pair<std::string, std::string>>& qvcList);

// The whole run; ends the program through EndTransfer.
[[noreturn]] void RunRollup();
// The fatal ending of a run that broke off with a run-time error.
[[noreturn]] void EndRollupAfterError(int err);
