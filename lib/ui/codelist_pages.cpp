/*
 * Carries out the list operations that both work-file stores share, over a single page of entries
 * in memory. RunOp settles the slot and the page size, answers the simple operations itself and
 * hands the others to the store through the function pointers in Store. Since all slots share the
 * one page, an entry may be used only after both pageOwner and InPage have been checked, with
 * store.load called when either fails. Status 0 means success, and a caller that wants a failure
 * shown passes it to ReportFailure.
 */
#include "lib/ui/codelist_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "lib/system/leword.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"

namespace clpages {

namespace {
constexpr int kFreeMemory = 65536 - 12288;  // the far memory a page may use
}

std::string Fit(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

// The fields start at offsets 0, 12, 14, 26 and 27. DecodeEntry reads them back by those numbers,
// so a changed field length must be changed in both functions.
std::string EncodeEntry(const Entry& e) {
  return Fit(e.code, kCodeLen) + LeWord(e.entryNo) + Fit(e.display, kCodeLen) +
         std::string(1, e.mark) + Fit(e.desc, kDescLen);
}

Entry DecodeEntry(const std::string& recIn) {
  std::string rec = recIn;
  // A short record is filled up with blanks first, because the reads below need all 102 bytes to
  // be there.
  rec.resize(kEntryLen, ' ');
  Entry e;
  e.code = rec.substr(0, kCodeLen);
  e.entryNo = LeInt16At(rec, 12);
  e.display = rec.substr(14, kCodeLen);
  e.mark = rec[26];
  e.desc = rec.substr(27, kDescLen);
  return e;
}

// A page of 20 entries from index 21 ends at 40. Blank entries count too, so the result can lie
// beyond the slot's count.
int Pages::PageLast() const {
  if (pageFirst == 0) return 0;
  return pageFirst + static_cast<int>(page.size()) - 1;
}

bool Pages::InPage(int index) const {
  return pageFirst != 0 && index >= pageFirst && index <= PageLast();
}

void Pages::EmptyPage() {
  page.clear();
  pageFirst = 0;
}

void Pages::NewPage(int first, int size, int minSize) {
  page.assign(static_cast<size_t>(std::max(size, minSize)), Entry{});
  pageFirst = first;
}

// With 25 screen rows the minimum is 20: a request for 0 gives 20, one for 100 stays 100, and one
// for 1000 is cut to 53248 / 102 = 522.
int PageSizeFor(int requested) {
  int minimum = ScreenOutput().ScreenRows - 5;
  int wanted = std::max(requested, minimum);
  int size = std::min(wanted, kFreeMemory / kEntryLen);
  return size < minimum ? -1 : size;
}

// A list held only in memory can be displaced by a new one. Element 0 is skipped, so the array
// needs kSlots + 1 elements.
int FreeSlot(const Slot* slots) {
  for (int i = 1; i <= kSlots; ++i) {
    if (slots[i].state == 0 || slots[i].state == 1) return i;
  }
  return 0;
}

bool GoodSlot(int slot) { return slot >= 1 && slot <= kSlots; }

std::string WorkFilePath(int slot, const std::string& ext, bool& fits) {
  std::string path = TempDir() + "WKSEL" + std::to_string(slot) + EnvText("WSID") + ext;
  // The path is returned uncut even when it is too long, so fits must be tested before the path is
  // used.
  fits = path.size() <= static_cast<size_t>(kPathLen);
  return path;
}

void SetEntryTexts(const Slot& s, Entry& e, const std::string& code, const std::string& mark,
                   const std::string& desc) {
  e.code = Fit(code, kCodeLen);
  // In a two-part list characters 13 to 24 of the code go into display; otherwise display repeats
  // the code. The length test keeps substr from throwing on a code shorter than 12.
  e.display = s.twoPart != 0 ? Fit(code.size() > 12 ? code.substr(12) : "", kCodeLen) : e.code;
  e.mark = mark.empty() ? ' ' : mark[0];
  e.desc = Fit(desc, kDescLen);
}

void ReturnTexts(const Slot& s, const Entry& e, std::string& code, std::string& mark,
                 std::string& desc) {
  // The code keeps its padding, 24 characters for a two-part list and 12 otherwise, while a blank
  // mark comes back as an empty string.
  code = s.twoPart != 0 ? e.code + e.display : e.code;
  mark = RTrimBlanks(std::string(1, e.mark));
  desc = RTrimBlanks(e.desc);
}

// The caller must save the old mark before it overwrites the entry, or the change cannot be seen
// here.
void CountMarkChange(Slot& s, char wasMark, const Entry& e) {
  bool was = wasMark == kMarked;
  bool is = e.mark == kMarked;
  if (was && !is) s.marked -= 1;
  if (!was && is) s.marked += 1;
}

namespace {

// Operation codes as SetCodeList takes them.
enum {
  kCreateMemory = 1, kCreateFile = 2, kCreateCodeOrder = 3, kReopen = 4, kDelete = 10,
  kGetEntry = 11, kPageSize = 13, kCount = 14, kMarkedCount = 15, kSearchCode = 16,
  kTwoPart = 17, kDeleteCode = 18,
};
constexpr int kBeyond = -2;
constexpr int kBadCall = -4;
constexpr int kNoMemory = 14;

bool Offered(const Store& store, int op) {
  if (op == kCreateCodeOrder || op == kSearchCode || op == kDeleteCode) return store.codeOrder;
  // Operation 12 falls between the two ranges and is refused; 5 to 9 pass and end up in store.own.
  return (op >= kCreateMemory && op <= kGetEntry) || (op >= kPageSize && op <= kTwoPart &&
                                                      op != kSearchCode);
}

int GetEntry(const Store& store, int slot, int index, std::string& code, std::string& mark,
             std::string& desc) {
  const Slot& s = store.slots[slot];
  Pages& p = *store.pages;
  if (index < 1 || index > s.count) {
    code.clear();
    mark.clear();
    desc.clear();
    return kBeyond;
  }
  int st = 0;
  if (p.pageOwner != slot || !p.InPage(index)) st = store.load(index, slot);
  Entry blank;
  // The page is checked again because the load may have failed. The caller then gets blank texts
  // together with the load's status.
  const Entry& e = p.pageOwner == slot && p.InPage(index) ? p.At(index) : blank;
  ReturnTexts(s, e, code, mark, desc);
  if (store.trimZeros) {
    mark = RTrimBlanksAndZeros(mark);
    desc = RTrimBlanksAndZeros(desc);
  }
  return st;
}

int SetPageSize(const Store& store, int slot, int requested) {
  int size = PageSizeFor(requested);
  if (size < 0) return kNoMemory;
  Slot& s = store.slots[slot];
  Pages& p = *store.pages;
  s.pageSize = size;
  int st = 0;
  if (p.pageOwner == slot && p.pageFirst != 0) {
    // Entries that fall off a shrinking page go to the work file first.
    if (std::min(p.PageLast(), s.count) >= p.pageFirst + size) st = store.keepPage(slot);
    // When the write failed the page keeps its length, so entries not yet in the file stay in
    // memory.
    if (st == 0) p.page.resize(static_cast<size_t>(size));
  }
  return st;
}

}  // namespace

Entry* EntryToUpdate(const Store& store, int slot, int index, int& st) {
  st = 0;
  const Slot& s = store.slots[slot];
  Pages& p = *store.pages;
  // A null result with st still 0 tells the caller that the index was outside the list, not that a
  // load failed.
  if (index < 1 || index > s.count) return nullptr;
  if (p.pageOwner != slot || !p.InPage(index)) st = store.load(index, slot);
  if (st != 0 || !p.InPage(index)) return nullptr;
  // The pointer leads into the page's vector and is good only until the page is replaced or
  // resized.
  return &p.At(index);
}

void FillAppended(Slot& s, Entry& e, const std::string& code, const std::string& mark,
                  const std::string& desc) {
  SetEntryTexts(s, e, code, mark, desc);
  // The entry is taken to be new, so no earlier mark is subtracted; s.count is left to the caller.
  if (e.mark == kMarked) s.marked += 1;
}

int RunOp(const Store& store, int op, std::string& code, std::string& mark, std::string& desc,
          int& index, int& listSlot, int& slot) {
  slot = listSlot;
  if (!Offered(store, op)) return kBadCall;
  if (op == kCreateMemory || op == kCreateFile || op == kCreateCodeOrder) {
    slot = FreeSlot(store.slots);
    listSlot = slot;
    if (slot == 0) return kBadCall;
    // For the creating operations, reopening and operation 13, index carries the requested page
    // size, not an entry number.
    int size = PageSizeFor(index);
    if (size < 0) {
      if (store.freeOnNoMemory) store.slots[slot].state = 0;
      return kNoMemory;
    }
    return store.setUp(op, slot, size);
  }
  // Deleting when there is no list counts as success. This must come before GoodSlot, which would
  // refuse slot 0.
  if (op == kDelete && slot == 0) return 0;
  if (!GoodSlot(slot)) return kBadCall;
  Slot& s = store.slots[slot];
  switch (op) {
    case kReopen: {
      int size = PageSizeFor(index);
      return size < 0 ? kNoMemory : store.setUp(op, slot, size);
    }
    case kGetEntry: return GetEntry(store, slot, index, code, mark, desc);
    case kPageSize: return SetPageSize(store, slot, index);
    case kCount: index = s.count; return 0;
    case kMarkedCount: index = s.marked; return 0;
    // The flag steers both the storing and the returning of texts, so it has to be set before the
    // entries are filled.
    case kTwoPart: s.twoPart = -1; return 0;
    case kDelete: {
      int st = store.own(op, slot, code, mark, desc, index);
      // The caller's slot number is cleared even when the deletion returned a failure status.
      listSlot = 0;
      return st;
    }
    default: return store.own(op, slot, code, mark, desc, index);
  }
}

void ReportFailure(Report report, int slot, int op, int index, const std::string& extra,
                   int status, const std::string& proc) {
  std::string text = "Error processing list: Table=" + NumText(slot) + " Op=" + NumText(op) +
                     " ele=" + NumText(index) + extra + " Path=" + TempDir();
  // A report function replaces the exception screen; the two are not used together.
  if (report) {
    report(text, status, proc);
    return;
  }
  ProgramException(text, status, proc);
}

}  // namespace clpages
