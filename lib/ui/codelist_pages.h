// What the two code-list stores (the plain work file and the record-manager work file) have in
// common: the entry and slot records, the one page of entries in memory, the page-size rule,
// the slot choice, the texts of an entry as SetCodeList takes and gives them, and the failure
// report. Internal to the stores: programs and pick lists see only SetCodeList.
#pragma once
#include <string>
#include <vector>

namespace clpages {

constexpr int kSlots = 9;
constexpr int kEntryLen = 102;
constexpr int kCodeLen = 12;
constexpr int kDescLen = 75;
constexpr int kPathLen = 33;
constexpr char kMarked = static_cast<char>(175);

// One entry as kept in the page and in a work file (102 bytes: code 12, entry number 2,
// display code 12, mark 1, description 75).
struct Entry {
  std::string code = std::string(kCodeLen, ' ');
  int entryNo = 0;
  std::string display = std::string(kCodeLen, ' ');
  char mark = ' ';
  std::string desc = std::string(kDescLen, ' ');
};
std::string EncodeEntry(const Entry& e);
Entry DecodeEntry(const std::string& rec);

struct Slot {
  std::string path;   // 33 characters, blank-padded
  int fileNo = 0;     // the open work file's number (DOS file or record-manager slot)
  int state = 0;      // 0 free, 1 in memory only, 2 work file open, 3 work file closed
  int seqSearch = 0;  // 1: pick lists find codes by scanning
  int count = 0;
  int marked = 0;
  int pageSize = 0;
  int twoPart = 0;
  int descLen = 0;
};

// The page of entries in memory (one for all slots) and whose it is.
struct Pages {
  std::vector<Entry> page;
  int pageFirst = 0;  // index of the page's first entry; 0 = no page
  int pageOwner = 0;
  int loadedList = 0;

  int PageLast() const;
  bool InPage(int index) const;
  void EmptyPage();
  // A blank page of size entries (at least minSize) from first on.
  void NewPage(int first, int size, int minSize = 0);
  Entry& At(int index) { return page[static_cast<size_t>(index - pageFirst)]; }
};

// text cut or blank-padded to width.
std::string Fit(const std::string& text, size_t width);

// Entries per page for a requested size; -1 when even a pick list's rows do not fit.
int PageSizeFor(int requested);

// The first of slots[1..9] whose state is 0 or 1; 0 when every slot has a work file.
int FreeSlot(const Slot* slots);
bool GoodSlot(int slot);

// The work file of slot: TempDir + "WKSEL" + slot digit + WSID + ext. fits is false when the
// name does not fit the slot's 33 characters (a cut name could name another file).
std::string WorkFilePath(int slot, const std::string& ext, bool& fits);

// Fills code, display code, mark and description of e from SetCodeList's arguments, and gives
// them back as SetCodeList returns them.
void SetEntryTexts(const Slot& s, Entry& e, const std::string& code, const std::string& mark,
                   const std::string& desc);
void ReturnTexts(const Slot& s, const Entry& e, std::string& code, std::string& mark,
                 std::string& desc);
// Keeps the slot's marked count when an entry's mark goes from wasMark to e's.
void CountMarkChange(Slot& s, char wasMark, const Entry& e);

// What a store adds to the shared handling of SetCodeList.
struct Store {
  Pages* pages = nullptr;
  Slot* slots = nullptr;  // slots[1..9]
  bool codeOrder = false;       // offers the code-ordered list (3), search (16), deletion (18)
  bool freeOnNoMemory = false;  // a create refused for memory frees the slot it took
  bool trimZeros = false;       // texts given back lose trailing zero bytes as well as blanks
  int (*setUp)(int op, int slot, int pageSize) = nullptr;  // ops 1-4 on a chosen slot
  int (*load)(int index, int slot) = nullptr;              // the page from entry index on
  // Writes the page of slot to its work file, creating the file for a list in memory.
  int (*keepPage)(int slot) = nullptr;
  // The store's own operations (5-10, 16, 18) with SetCodeList's arguments.
  int (*own)(int op, int slot, std::string& code, std::string& mark, std::string& desc,
             int& index) = nullptr;
};

// Entry index of slot in the page, the page loaded there first when it is not; null when index
// is outside the list or the load fails (st := the load's status).
Entry* EntryToUpdate(const Store& store, int slot, int index, int& st);
// An appended entry's texts, counted when marked.
void FillAppended(Slot& s, Entry& e, const std::string& code, const std::string& mark,
                  const std::string& desc);

// SetCodeList over store: slot choice and checks, the page size of the creating operations,
// get entry, the page size, the counts and the two-part flag, and the store's own operations. slot := the
// slot the operation worked on (for the failure report). No report is made here.
int RunOp(const Store& store, int op, std::string& code, std::string& mark, std::string& desc,
          int& index, int& listSlot, int& slot);

// The failure report of SetCodeList: "Error processing list: Table=... Op=... ele=..." +
// extra + " Path=" + TempDir, sent to report or, when that is null, to the program-exception
// handler.
using Report = void (*)(const std::string& text, int status, const std::string& proc);
void ReportFailure(Report report, int slot, int op, int index, const std::string& extra,
                   int status, const std::string& proc);

}  // namespace clpages
