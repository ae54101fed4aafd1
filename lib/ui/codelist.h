// The code-list store on a plain DOS work file: nine list slots, one page of entries in memory,
// and per slot a work file TempDir + "WKSEL" + slot digit + WSID + ".TMP" of 102-byte records
// (record n at byte (n - 1) * 102). Pick lists and programs reach it only through SetCodeList;
// the record-manager store (codelist_btv.h) answers the same operations with the same results,
// and a program chooses one of the two at start-up (CodeListHooks::store, below).
#pragma once
#include <string>
#include <vector>

#include "lib/ui/codelist_pages.h"

constexpr int kCodeListSlots = clpages::kSlots;
constexpr int kCodeListEntryLen = clpages::kEntryLen;
constexpr int kCodeListCodeLen = clpages::kCodeLen;
constexpr int kCodeListDescLen = clpages::kDescLen;
constexpr int kCodeListPathLen = clpages::kPathLen;
constexpr char kCodeListMarked = clpages::kMarked;
constexpr char kCodeListUnselectable = static_cast<char>(254);

// Results beside 0, run-time errors and the statuses of OpenCloseDOSFile.
constexpr int kCodeListBeyond = -2;    // get entry beyond the list
constexpr int kCodeListBadCall = -4;   // bad slot or an operation this store does not offer
constexpr int kCodeListNoMemory = 14;  // page smaller than a pick list's rows
constexpr int kCodeListBadPath = 64;   // the work-file name does not fit its 33 characters

// Operations (3, 16 and 18 belong to the record-manager store only).
enum CodeListOp {
  kCLCreateMemory = 1, kCLCreateFile = 2, kCLCreateCodeOrder = 3, kCLReopen = 4, kCLAppend = 5,
  kCLUpdate = 6, kCLLoadPage = 7, kCLFlush = 8, kCLClose = 9, kCLDelete = 10, kCLGetEntry = 11,
  kCLPageSize = 13, kCLCount = 14, kCLMarkedCount = 15, kCLSearchCode = 16, kCLTwoPart = 17,
  kCLDeleteCode = 18,
};

// Which store a program's code lists live in.
enum CodeListStoreKind {
  kCodeListDosFile = 0,        // plain DOS work files (this header)
  kCodeListRecordManager = 1,  // record-manager work files (codelist_btv.h)
};

// The code-list area's wiring (lib/system/wiring.h: Wire(CodeListHooks{...})), chosen once at
// start-up: the store, the message box of a failing page load of the record-manager store and
// the program-exception report of a failing operation of either store. Null members use the
// message box (ShowMessage) and the program-exception handler (ProgramException).
using CodeListReport = clpages::Report;
struct CodeListHooks {
  CodeListStoreKind store = kCodeListDosFile;
  int (*showMessage)(const std::string& text) = nullptr;
  CodeListReport programException = nullptr;
};

// The store's one entry point, answered by the wired store. listSlot is the slot field of the
// list's ListControl (in/out); code, mark, desc and index are in/out as each operation says.
int SetCodeList(int op, std::string& code, std::string& mark, std::string& desc, int& index,
                int& listSlot);

// Program start-up: every slot of both stores free, no page (work files are left where they
// are).
void ResetCodeListState();

// --- The plain store's own entry points and state, for its tests ---

int PlainSetCodeList(int op, std::string& code, std::string& mark, std::string& desc, int& index,
                     int& listSlot);
void ResetPlainCodeListState();

using PlainCodeListEntry = clpages::Entry;
// The 102-byte record of an entry and back.
inline std::string EncodePlainEntry(const PlainCodeListEntry& e) { return clpages::EncodeEntry(e); }
inline PlainCodeListEntry DecodePlainEntry(const std::string& rec) {
  return clpages::DecodeEntry(rec);
}

// seqSearch is always 1 here: pick lists find codes by scanning.
using PlainCodeListSlot = clpages::Slot;

// The page (page, pageFirst, pageOwner, loadedList) and the nine slots.
struct PlainCodeListState : clpages::Pages {
  PlainCodeListSlot slots[kCodeListSlots + 1];  // 1..9
  long pageReads = 0;  // pages read from work files (the pick-list benchmark counts them)
};

PlainCodeListState& PlainCodeLists();
