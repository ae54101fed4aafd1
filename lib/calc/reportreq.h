// Report requests: the table of entities the walk gives report entries, and the request files
// that ask the report generator for the calculation's white-paper reports.
#pragma once
#include <string>
#include <vector>

inline constexpr char kRptGenModuleName[] = "RptGen";

constexpr int kReportTableSize = 300;

struct ReportEntry {
  std::string entity = "   ";
  int level = 0;           // depth in the walk, 0 = the requested entity
  std::string elim = " ";  // "Y" an elimination entity
  int next = 0;            // -1 open, 0 last at its level or closed, else the next entry there
  std::string calc = "   ";  // "Y  ", "N  ", "E  " or the number of the including parent entry
};

// Entries 1..kReportTableSize (element 0 unused).
struct ReportTable {
  std::vector<ReportEntry> entries = std::vector<ReportEntry>(kReportTableSize + 1);
  ReportEntry& at(int i) { return entries[static_cast<size_t>(i)]; }
  const ReportEntry& at(int i) const { return entries[static_cast<size_t>(i)]; }
};

// Stores entry index and links it to the entries before it; 0, or 1 for an index outside the
// table.
int BuildRptArray(const std::string& entity, int level, const std::string& parentFlag,
                  ReportTable& table, int index, const std::string& calcFlag,
                  const std::string& elimFlag);

// Closes every entry still open (next -1 -> 0).
void CloseOpenRptEntries(ReportTable& table, int count);

// elim := the elimination entity among the members of entry index, "   " when none.
int FindElimEntry(const ReportTable& table, std::string& elim, int index, int count);

// Writes the request files of the table (count entries): 0 or the error status. pos14 becomes
// "N" for a "C2" request.
int CreateRPTFile(ReportTable& table, const std::string& structure, int count,
                  const std::string& kind, const std::string& pos8, const std::string& pos13,
                  std::string& pos14, int divisionCount, const std::string& pos12,
                  const std::string& family);

// The name of the request file whose first entry is entity: work directory + "VZRPT" + entity
// + "." + WSID.
std::string ReportRequestFileName(const std::string& entity);
