// The print queue of PRINTQUE: its work file (a record-manager file of 75-byte records, keyed by
// structure or state, kind letter, entity and sequence), the queue built from the entity-print
// control file and the print directory, the report tables that describe each report, and the
// two passes of processing (printer, then disk copies and deletions).
#pragma once
#include <string>
#include <vector>

constexpr const char* kPrintQueueModule = "PRINTQUE";
constexpr int kQueueRecordLen = 75;
constexpr int kStartAtOnce = 63;  // the key of Accept: processing starts without the list

// A PrintQueueRecord's fields (1-based columns of the 75-byte text).
struct QueueEntry {
  std::string name;         // 1-12
  std::string sequence;     // 13-15, right-justified
  std::string description;  // 16-55
  char print = ' ';         // 56: "X" printer, "D" disk
  char del = ' ';           // 57
  char copies = '1';        // 58
  char kind = ' ';          // 59: the report's class letter
  std::string date;         // 60-75
  std::string Record() const;
  static QueueEntry FromRecord(const std::string& rec);
  // The 65-character line shown in the list beside the file name.
  std::string ListLine() const;
};

// The program-wide state of the queue.
struct QueueState {
  int slot = 0;  // of the open work file
  std::string fileName;
  char nameMark = ' ';  // mark of the control file's last name section
  int lastError = 0;    // recorded by the module handler
  int printerType = 0;
};
QueueState& Queue();
void ResetQueueState();

std::string QueueFileName();
int CreatePrintQueueFile();
int DeletePrintQueueFile();
int InsertQueueRecord(const QueueEntry& e);
// Rewrites the entry found under its name and oldSequence.
int UpdateQueueRecord(const QueueEntry& e, const std::string& oldSequence);
// Every entry in key order.
std::vector<QueueEntry> QueueEntries();

// The queue from the control file and the print directory: the number of entries written;
// atOnce := the name section's mark says processing starts at once.
int BuildPrintQueue(bool& atOnce);

// The report tables of a state: 0, or the error after its message.
int LoadReportTables(const std::string& state);
// One report's entry when its class letter is allowed and its kind flag set; false otherwise.
bool DescribeReport(int index, char kindLetter, const std::string& structure,
                    const std::string& allowed, QueueEntry& entry);

// The file date of a print file: "MM-DD-YY  HH:MMa" (12-hour clock).
std::string FileDateText(const std::string& dosPath);
std::string FileDateText(int year, int month, int day, int hour, int minute);

// The active printer's type (positions 3-4 of the active slot); 0 when none is active.
int ReadActivePrinterType();

// Both passes over the work file. Result: 0, or the status that ended them.
int ProcessQueue();

// The laser deletion name of an entry ("__" for kind L, else "_" + the kind as report code).
std::string LaserFileName(const QueueEntry& e);
