// The code-list store on record-manager work files: nine list slots, one page of entries in
// memory, and per slot a work file TempDir + "WKSEL" + slot digit + WSID + ".BTV" of 102-byte
// entries, keyed by entry number or (for lists kept in code order) by code and entry number.
// It answers SetCodeList with the operations and results of the plain-file store and adds the
// code-ordered list (3), the search by code (16) and the deletion by code (18).
#pragma once
#include <string>
#include <vector>

constexpr int kCodeListSlots = 9;
constexpr int kCodeListEntryLen = 102;
constexpr int kCodeListCodeLen = 12;
constexpr int kCodeListDescLen = 75;
constexpr int kCodeListPathLen = 33;
constexpr char kCodeListMarked = static_cast<char>(175);
constexpr char kCodeListUnselectable = static_cast<char>(254);

// Results beside 0 and the statuses of the record manager.
constexpr int kCodeListBeyond = -2;    // get entry beyond the list
constexpr int kCodeListBadCall = -4;   // bad slot or an operation this store does not offer
constexpr int kCodeListNoMemory = 14;  // page smaller than a pick list's rows

// Operations.
enum CodeListOp {
  kCLCreateMemory = 1, kCLCreateFile = 2, kCLCreateCodeOrder = 3, kCLReopen = 4, kCLAppend = 5,
  kCLUpdate = 6, kCLLoadPage = 7, kCLFlush = 8, kCLClose = 9, kCLDelete = 10, kCLGetEntry = 11,
  kCLPageSize = 13, kCLCount = 14, kCLMarkedCount = 15, kCLSearchCode = 16, kCLTwoPart = 17,
  kCLDeleteCode = 18,
};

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
// program-exception report of a failing operation. Null members write to the status line.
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
// Program start-up: every slot free, no page (work files are left where they are).
void ResetCodeListState();

// The store's one entry point. listSlot is the slot field of the list's ListControl (in/out);
// code, mark, desc and index are in/out as each operation says.
int SetCodeList(int op, std::string& code, std::string& mark, std::string& desc, int& index,
                int& listSlot);

// Creates (replacing any old one) and opens the work file of slot: op 3 keyed by code, any
// other op keyed by entry number.
int CreateCLFile(int op, int slot);
// Fills the page with entries index .. index + page size - 1 of slot from its work file.
int LoadCodeList(int index, int slot);
