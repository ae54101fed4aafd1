// The code-list store on record-manager work files: nine list slots, one page of entries in
// memory, and per slot a work file TempDir + "WKSEL" + slot digit + WSID + ".BTV" of 102-byte
// entries, keyed by entry number or (for lists kept in code order) by code and entry number.
// It answers SetCodeList with the operations and results of the plain-file store and adds the
// code-ordered list (3), the search by code (16) and the deletion by code (18).
#pragma once
#include <string>
#include <vector>

// The interface both stores share: constants, operation codes, SetCodeList, ResetCodeListState
// and SetCodeListReport.
#include "lib/ui/codelist.h"

// One entry as kept in the page and in the work file.
struct CodeListEntry {
  std::string code = std::string(kCodeListCodeLen, ' ');
  int entryNo = 0;
  std::string display = std::string(kCodeListCodeLen, ' ');
  char mark = ' ';
  std::string desc = std::string(kCodeListDescLen, ' ');
};
std::string EncodeCodeListEntry(const CodeListEntry& e);
CodeListEntry DecodeCodeListEntry(const std::string& rec);

struct CodeListSlot {
  std::string path;  // 33 characters, blank-padded
  int fileNo = 0;    // record-manager slot of the open work file
  int state = 0;     // 0 free, 1 in memory only, 2 work file open, 3 work file closed
  int seqSearch = 0; // 1 keyed by entry number (pick lists scan), 0 keyed by code
  int count = 0;
  int marked = 0;
  int pageSize = 0;
  int twoPart = 0;
  int descLen = 0;
};

// Where the store's reports go: the message box of a failing page load and the
// program-exception report of a failing operation (also set by SetCodeListReport). Null members
// write to the status line; ResetCodeListState keeps them.
struct CodeListHooks {
  int (*showMessage)(const std::string& text) = nullptr;
  void (*programException)(const std::string& text, int status, const std::string& proc) = nullptr;
};

struct CodeListState {
  CodeListSlot slots[kCodeListSlots + 1];  // 1..9
  std::vector<CodeListEntry> page;
  int pageFirst = 0;   // index of the page's first entry; 0 = no page
  int pageOwner = 0;
  int loadedList = 0;
  std::string lastKey;  // the key buffer last used, for the failure report
  std::string scratch = std::string(kCodeListEntryLen, ' ');
  std::string stat;
  CodeListHooks hooks;
};

CodeListState& CodeLists();

// Creates (replacing any old one) and opens the work file of slot: op 3 keyed by code, any
// other op keyed by entry number.
int CreateCLFile(int op, int slot);
// Fills the page with entries index .. index + page size - 1 of slot from its work file.
int LoadCodeList(int index, int slot);
