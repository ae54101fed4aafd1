// DIAGNOSE: checks the installed managers of the installation log against their checksum lists
// through SUMCHECK, run from a batch file of its own, and shows how many files were good, bad
// or missing; or, with a command line beginning "UP", filters a checksum list to the files that
// exist.
#pragma once
#include <string>

constexpr char kDiagnoseTraceName[] = "DIAGNOSE";
constexpr char kDiagBatchFile[] = "CRCBATFL.BAT";
constexpr int kListMissing = 2;

struct CrcCounts {
  int good = 0, bad = 0, missing = 0;
};

// The results file: QVP + "diag" + WSID.
std::string DiagResultsFile();

// The lines of the results file that name a file of the family's install directory, counted.
void SummarizeCrcReport(const std::string& results, CrcCounts& counts);

// Keeps the lines of listName whose files exist in the list's directory (the name in columns
// 16-27); the old list stays as listName + ".TMP". 0, or 2 when the list does not exist.
int UpdateCrcList(const std::string& listName);

// The whole diagnostics run for a command line (trimmed, upper case): the checker run over the
// lists it selects, the counts shown. The counts come back for the caller.
CrcCounts RunDiagnostics(const std::string& commandLine);

// Whether a location from the installation log (drive + ":\" + directory + "\") is a plain DOS
// path that may stand in a batch line: a drive of the table and names DOS accepts, nothing else.
bool SafeLocation(const std::string& location);
