// The code-list store on record-manager work files: nine list slots, one page of entries in
// memory, and per slot a work file TempDir + "WKSEL" + slot digit + WSID + ".BTV" of 102-byte
// entries, keyed by entry number or (for lists kept in code order) by code and entry number.
// It answers SetCodeList with the operations and results of the plain-file store and adds the
// code-ordered list (3), the search by code (16) and the deletion by code (18).
#pragma once
#include <string>
#include <vector>

// The interface both stores share: constants, operation codes, SetCodeList, ResetCodeListState
// and the area's wiring (CodeListHooks).
#include "lib/ui/codelist.h"

// One entry as kept in the page and in the work file.
using CodeListEntry = clpages::Entry;
inline std::string EncodeCodeListEntry(const CodeListEntry& e) { return clpages::EncodeEntry(e); }
inline CodeListEntry DecodeCodeListEntry(const std::string& rec) {
  return clpages::DecodeEntry(rec);
}

// seqSearch: 1 keyed by entry number (pick lists scan), 0 keyed by code.
using CodeListSlot = clpages::Slot;

// The page (page, pageFirst, pageOwner, loadedList), the nine slots and the working storage.
struct CodeListState : clpages::Pages {
  CodeListSlot slots[kCodeListSlots + 1];  // 1..9
  std::string lastKey;  // the key buffer last used, for the failure report
  std::string scratch = std::string(kCodeListEntryLen, ' ');
  std::string stat;
};

CodeListState& CodeLists();

// This store's own entry points (SetCodeList calls them when the program chose this store).
int BtvSetCodeList(int op, std::string& code, std::string& mark, std::string& desc, int& index,
                   int& listSlot);
void ResetBtvCodeListState();

// Creates (replacing any old one) and opens the work file of slot: op 3 keyed by code, any
// other op keyed by entry number.
int CreateCLFile(int op, int slot);
// Fills the page with entries index .. index + page size - 1 of slot from its work file.
int LoadCodeList(int index, int slot);
