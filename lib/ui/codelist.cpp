/*
 * Keeps code lists as fixed-length records in one work file per slot, with a single page of
 * entries in memory that the slots share. PlainSetCodeList passes each operation to clpages::RunOp
 * with the table from Store(), which names SetUp, LoadPage, KeepPage and OwnOp. A slot's state
 * says where its entries live: 0 free, 1 in the page alone, 2 in an open file, 3 in a closed file.
 * Appended entries stay in the page until it is full, flushed or kept, so a list needs its flush
 * before its close.
 */
#include "lib/ui/codelist.h"

#include <algorithm>

#include "lib/system/dosfile.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "platform/dos/basicfile.h"
#include "lib/system/wiring.h"

using clpages::Fit;

namespace {

constexpr const char* kModule = "LWUISCLR";
constexpr int kWorkFileMode = 0x1320;  // binary, read and write, exclusive

PlainCodeListState& State() {
  static PlainCodeListState s;
  return s;
}

std::string ProcName() { return std::string(kModule) + "/SetCodeList%"; }

// A run-time error inside the store: recorded and traced, and it becomes the status.
void Trap(const std::string& where, int err, int& status) {
  TrapError(where, err, 0, status);
}

int PageLast() { return State().PageLast(); }
bool InPage(int index) { return State().InPage(index); }
void EmptyPage() { State().EmptyPage(); }
void NewPage(int first, int size) { State().NewPage(first, size, 1); }

// Success sets state 2 whatever the state was, which is how a memory list turns into a file list;
// LoadPage has to put a closed list's 3 back. On failure the slot is left as it was.
int OpenWorkFile(PlainCodeListSlot& s) {
  std::string name = RTrimBlanksAndZeros(s.path);
  int mode = kWorkFileMode;
  int recLen = 0;
  int fileNo = 0;
  int st = OpenCloseDOSFile(kDosFileOpen, fileNo, name, mode, recLen, 0);
  if (st == 0) {
    s.fileNo = fileNo;
    s.state = 2;
  }
  return st;
}

void CloseWorkFile(PlainCodeListSlot& s) {
  std::string name;
  int mode = 0, recLen = 0;
  if (s.fileNo != 0) OpenCloseDOSFile(kDosFileClose, s.fileNo, name, mode, recLen, 0);
  s.fileNo = 0;
}

int WriteRecord(const PlainCodeListSlot& s, int index, const PlainCodeListEntry& e) {
  // Byte positions count from 1, so entry 1 starts at byte 1 and entry 3 at 2 * 102 + 1 = 205.
  long pos = static_cast<long>(index - 1) * kCodeListEntryLen + 1;
  return basic::Put(s.fileNo, pos, EncodePlainEntry(e));
}

// Writes the page's entries from its first to the count, each at its place.
int DumpCodeList(int slot) {
  PlainCodeListSlot& s = State().slots[slot];
  int st = 0;
  int last = std::min(PageLast(), s.count);
  // A pageFirst of 0 means there is no page and nothing is written. The count cuts off the unused
  // tail: a page of entries 21 to 40 with a count of 33 writes 21 to 33.
  for (int i = State().pageFirst; State().pageFirst != 0 && i <= last; ++i) {
    int rc = WriteRecord(s, i, State().page[static_cast<size_t>(i - State().pageFirst)]);
    if (rc != 0) {
      Trap(std::string(kModule) + "(DumpCodeList)", rc, st);
      break;
    }
  }
  return st;
}

// A list held in memory alone has nothing to read and keeps its page. Otherwise the page is
// replaced without being saved, so entries not yet in the file must have been written before this
// call.
int LoadPage(int index, int slot) {
  PlainCodeListSlot& s = State().slots[slot];
  if (s.state != 2 && s.state != 3) return 0;
  int st = 0;
  bool opened = false;
  if (s.state == 3) {
    // A closed list keeps its file: open it just for the read.
    st = OpenWorkFile(s);
    if (st != 0) return st;
    // OpenWorkFile has set 2, but the list still counts as closed; its file is closed again below
    // even if the read fails.
    s.state = 3;
    opened = true;
  }
  int first = std::max(index, 1);
  NewPage(first, s.pageSize);
  long length = 0;
  int rc = basic::Lof(s.fileNo, length);
  long records = rc == 0 ? length / kCodeListEntryLen : 0;
  // The file's length decides how much can be read: 3060 bytes are 30 records, so a page of 20
  // from entry 21 takes 10. Starting past the last record makes n zero or less, and the page stays
  // as NewPage made it.
  int n = static_cast<int>(std::min<long>(static_cast<long>(s.pageSize), records - first + 1));
  if (rc == 0 && n > 0) {
    std::string data(static_cast<size_t>(n) * kCodeListEntryLen, ' ');
    rc = basic::Get(s.fileNo, static_cast<long>(first - 1) * kCodeListEntryLen + 1, data);
    for (int i = 0; rc == 0 && i < n; ++i) {
      State().page[static_cast<size_t>(i)] =
          DecodePlainEntry(data.substr(static_cast<size_t>(i) * kCodeListEntryLen,
                                       kCodeListEntryLen));
    }
    ++State().pageReads;
  }
  if (rc != 0) Trap(std::string(kModule) + "(LoadCodeList)", rc, st);
  if (opened) CloseWorkFile(s);
  State().pageOwner = slot;
  State().loadedList = slot;
  return st;
}

int SetUp(int op, int slot, int pageSize);
int KeepPage(int slot);
int OwnOp(int op, int slot, std::string& code, std::string& mark, std::string& desc,
          int& index);

// This store as the shared code-list handling sees it.
const clpages::Store& Store() {
  static const clpages::Store store{.pages = &State(), .slots = State().slots,
                                    .freeOnNoMemory = true, .trimZeros = true, .setUp = SetUp,
                                    .load = LoadPage, .keepPage = KeepPage, .own = OwnOp};
  return store;
}

int SetUp(int op, int slot, int pageSize) {
  PlainCodeListSlot& s = State().slots[slot];
  if (s.state == 2) CloseWorkFile(s);
  s.fileNo = 0;
  s.pageSize = pageSize;
  s.seqSearch = 1;
  s.twoPart = 0;
  s.descLen = kCodeListDescLen;
  bool fits = true;
  std::string path = clpages::WorkFilePath(slot, ".TMP", fits);
  int st = 0;
  if (!fits) {
    // A cut name could name (and delete) another file.
    s.path = Fit("", kCodeListPathLen);
    st = kCodeListBadPath;
  } else {
    s.path = Fit(path, kCodeListPathLen);
    // An old file has to go, because LoadPage and a later reopen take the number of records from
    // the file's length and would find leftovers behind a shorter new list.
    if (op != kCLReopen && basic::FileExists(path)) {
      int rc = basic::Kill(path);
      if (rc != 0) Trap(ProcName(), rc, st);
    }
    if (st == 0 && op == kCLCreateMemory) {
      s.state = 1;
    } else if (st == 0) {
      if (op == kCLReopen && !basic::FileExists(path)) {
        st = basic::kErrFileNotFound;  // reopening creates nothing
      } else {
        st = OpenWorkFile(s);
      }
    }
    if (st == 0 && op == kCLReopen) {
      long length = 0;
      int rc = basic::Lof(s.fileNo, length);
      if (rc != 0) Trap(ProcName(), rc, st);
      s.count = static_cast<int>(length / kCodeListEntryLen);
    } else if (op != kCLReopen) {
      s.count = s.marked = 0;
    }
  }
  EmptyPage();
  State().loadedList = 0;
  State().pageOwner = slot;
  if (st != 0) {
    if (s.fileNo != 0) CloseWorkFile(s);
    s.state = 0;
  }
  return st;
}

// Adds at the end of the list. With pages of 20 and a count of 20, entry 21 is outside the page,
// so entries 1 to 20 go to the file (opened now for a memory list) and a new page starts at 21.
int Append(int slot, const std::string& code, const std::string& mark, const std::string& desc) {
  PlainCodeListSlot& s = State().slots[slot];
  int st = 0;
  // DumpCodeList does not ask whose page it writes, so another list's page is dropped here before
  // it could end up in this file.
  if (State().pageOwner != slot) {
    EmptyPage();
    State().pageOwner = slot;
  }
  int next = s.count + 1;
  if (!InPage(next)) {
    if (State().pageFirst != 0 && (s.state == 1 || s.state == 2)) {
      if (s.state == 1) st = OpenWorkFile(s);
      if (st == 0) st = DumpCodeList(slot);
    }
    if (st != 0) return st;
    NewPage(next, s.pageSize);
    State().loadedList = 0;
  }
  // Raised only now, so that a failed write of the full page leaves the list's count as it was.
  s.count = next;
  PlainCodeListEntry& e = State().page[static_cast<size_t>(next - State().pageFirst)];
  e = PlainCodeListEntry{};
  clpages::FillAppended(s, e, code, mark, desc);
  return 0;
}

int Update(int slot, int index, const std::string& code, const std::string& mark,
           const std::string& desc) {
  PlainCodeListSlot& s = State().slots[slot];
  int st = 0;
  PlainCodeListEntry* entry = clpages::EntryToUpdate(Store(), slot, index, st);
  if (!entry) return st;
  PlainCodeListEntry& e = *entry;
  char wasMark = e.mark;
  clpages::SetEntryTexts(s, e, code, mark, desc);
  clpages::CountMarkChange(s, wasMark, e);
  if (s.state == 2) {
    int rc = WriteRecord(s, index, e);
    if (rc != 0) Trap(ProcName(), rc, st);
  }
  return st;
}

int Flush(int slot, int& index) {
  PlainCodeListSlot& s = State().slots[slot];
  index = s.count;
  int st = 0;
  if (State().pageOwner == slot && s.state == 2) st = DumpCodeList(slot);
  State().loadedList = slot;
  return st;
}

int Delete(int slot) {
  PlainCodeListSlot& s = State().slots[slot];
  int st = 0;
  if (s.state == 2) {
    std::string name;
    int mode = 0, recLen = 0;
    st = OpenCloseDOSFile(kDosFileCloseDelete, s.fileNo, name, mode, recLen, 0);
    s.fileNo = 0;
  }
  s.state = s.count = s.marked = s.twoPart = s.descLen = 0;
  if (State().pageOwner == slot) {
    EmptyPage();
    State().pageOwner = 0;
  }
  if (State().loadedList == slot) State().loadedList = 0;
  return st;
}

// Puts the page in the file so that its memory can serve another list; a memory list becomes a
// file list here. The slot must own the page.
int KeepPage(int slot) {
  PlainCodeListSlot& s = State().slots[slot];
  int st = 0;
  if (s.state == 1) st = OpenWorkFile(s);
  if (st == 0 && s.state == 2) st = DumpCodeList(slot);
  return st;
}

// The operations that work on this store's page and work file.
int OwnOp(int op, int slot, std::string& code, std::string& mark, std::string& desc,
          int& index) {
  PlainCodeListSlot& s = State().slots[slot];
  switch (op) {
    case kCLAppend: return Append(slot, code, mark, desc);
    case kCLUpdate: return Update(slot, index, code, mark, desc);
    case kCLLoadPage: return LoadPage(index, slot);
    case kCLFlush: return Flush(slot, index);
    case kCLClose:
      if (s.state == 2) {
        CloseWorkFile(s);
        s.state = 3;
      }
      return 0;
    case kCLDelete: return Delete(slot);
    default: return kCodeListBadCall;
  }
}

}  // namespace

PlainCodeListState& PlainCodeLists() { return State(); }

void ResetPlainCodeListState() { State() = PlainCodeListState{}; }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetPlainCodeListState);
}  // namespace

int PlainSetCodeList(int op, std::string& code, std::string& mark, std::string& desc, int& index,
                     int& listSlot) {
  Trace().ModuleTraceName = ProcName();
  if (Trace().TraceLevel >= kTraceErrors) ProcTraceMod();
  int slot = 0;
  int st = clpages::RunOp(Store(), op, code, mark, desc, index, listSlot, slot);
  // An index beyond the list is an answer for the caller and is not reported as a failure.
  if (st != 0 && st != kCodeListBeyond) {
    clpages::ReportFailure(Wired<CodeListHooks>().programException, slot, op, index, "", st,
                           ProcName());
  }
  return st;
}
