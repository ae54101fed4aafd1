/*
 * Keeps code lists in Btrieve work files, one per slot, behind a single page of entries that the
 * slots share. BtvSetCodeList runs each operation through clpages::RunOp with the table from
 * Store(), whose functions work on the page and make their record calls through Rec. A list is
 * keyed by entry number or by code plus entry number, as seqSearch (1 or 0) says; in a
 * code-ordered list an index is therefore a place among the sorted codes. Appended entries reach
 * the file when the page is full, flushed or kept, so the flush comes before the close.
 */
#include "lib/ui/codelist_btv.h"

#include <algorithm>
#include <utility>

#include "lib/system/btvcreate.h"
#include "lib/system/btrieve.h"
#include "lib/system/leword.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "platform/dos/basicfile.h"
#include "lib/system/wiring.h"

namespace {

constexpr const char* kModule = "LWUISCLB";
constexpr const char* kSelectModule = "LWUISELC";
// Key-order walks read keys only.
constexpr int kOpGetFirstKey = kOpGetFirst + kKeyOnly;
constexpr int kOpGetNextKey = kOpGetNext + kKeyOnly;

CodeListState& State() {
  static CodeListState s;
  return s;
}

using clpages::Fit;


bool Benign(int st) { return BtvEndOfScan(st); }

int Show(const std::string& text) {
  if (auto show = Wired<CodeListHooks>().showMessage) return show(text);
  return ShowMessage(text);
}

void TraceEntry(const std::string& name) {
  Trace().ModuleTraceName = name;
  if (Trace().TraceLevel >= kTraceErrors) ProcTraceMod();
}

int PageLast() { return State().PageLast(); }
void EmptyPage() { State().EmptyPage(); }
void NewPage(int first, int size) { State().NewPage(first, size); }

// Must build the key that CreateCLFile defined: 12 characters of code and a 2-byte entry number,
// 14 in all, for a code-ordered list, else the entry number alone. The number keeps entries with
// equal codes apart.
std::string KeyOf(const CodeListSlot& s, const std::string& code, int entryNo) {
  if (s.seqSearch == 0) return Fit(code, kCodeListCodeLen) + LeWord(entryNo);
  return LeWord(entryNo);
}

// One record call on the slot's work file; key is the key buffer in and out.
int Rec(int op, CodeListSlot& s, std::string& data, std::string& key) {
  // Brings the buffer to the record length, so callers may pass an empty string to read into.
  data.resize(kCodeListEntryLen, ' ');
  int len = kCodeListEntryLen;
  int st = BtrieveFar(op, s.fileNo, data.data(), len, key, 0);
  State().lastKey = key;
  return st;
}

// Inserts the page's entries first .. last into the file; an entry already there counts as
// written.
int WritePage(CodeListSlot& s, int last) {
  int st = 0;
  // Inserting cannot change a record already there; Update does that. After a flush at 5 entries
  // and appends up to 8, entries 1 to 5 come back as duplicates and 6 to 8 go in.
  for (int i = State().pageFirst; st == 0 && State().pageFirst != 0 && i <= last && i <= PageLast();
       ++i) {
    const CodeListEntry& e = State().page[static_cast<size_t>(i - State().pageFirst)];
    std::string data = EncodeCodeListEntry(e);
    std::string key = KeyOf(s, e.code, e.entryNo);
    st = Rec(kOpInsert, s, data, key);
    if (st == kBtvDuplicateKey) st = 0;
  }
  return st;
}

int OpenWorkFile(CodeListSlot& s) {
  int len = 0;
  std::string key = s.path + '\0';
  s.fileNo = 0;
  int st = BtrieveFar(kOpOpen, s.fileNo, nullptr, len, key, kOpenAccelerated);
  if (st == 0) s.state = 2;
  return st;
}

void CloseWorkFile(CodeListSlot& s) {
  int len = 0;
  std::string key;
  BtrieveFar(kOpClose, s.fileNo, nullptr, len, key, 0);
  s.fileNo = 0;
}

int Reopen(CodeListSlot& s) {
  int st = OpenWorkFile(s);
  if (st != 0) return st;
  st = BtStat(s.fileNo, State().stat);
  if (st != 0) return st;
  const std::string& b = State().stat;
  s.count = LeWordAt(b, 6);
  // The statistics start with 16 bytes about the file, with the record count at byte 6; the key's
  // description follows, and its byte 10 is the key type. String is 0 and integer 1, the same
  // values seqSearch uses for code order and entry numbers.
  s.seqSearch = static_cast<unsigned char>(b[16 + 10]);
  std::string key = s.seqSearch == 0 ? std::string(14, '\0') : std::string(2, '\0');
  return Rec(kOpGetLast, s, State().scratch, key);
}

int SetUp(int op, int slot, int pageSize);
int KeepPage(int slot);
int OwnOp(int op, int slot, std::string& code, std::string& mark, std::string& desc,
          int& index);

// This store as the shared code-list handling sees it.
const clpages::Store& Store() {
  static const clpages::Store store{.pages = &State(), .slots = State().slots, .codeOrder = true,
                                    .setUp = SetUp, .load = LoadCodeList, .keepPage = KeepPage,
                                    .own = OwnOp};
  return store;
}

int SetUp(int op, int slot, int pageSize) {
  CodeListSlot& s = State().slots[slot];
  if (s.state == 2) CloseWorkFile(s);
  s.pageSize = pageSize;
  bool fits = true;
  std::string path = clpages::WorkFilePath(slot, ".BTV", fits);
  s.fileNo = 0;
  s.twoPart = 0;
  s.descLen = kCodeListDescLen;
  int st = 0;
  if (!fits) {
    // A cut name could name (and replace) another file.
    s.path = Fit("", kCodeListPathLen);
    st = kCodeListBadPath;
    op = 0;
  } else {
    s.path = Fit(path, kCodeListPathLen);
  }
  switch (op) {
    case 0:
      break;
    case kCLCreateMemory:
      s.state = 1;
      s.seqSearch = 1;
      s.count = s.marked = 0;
      break;
    case kCLCreateFile:
    case kCLCreateCodeOrder:
      s.count = s.marked = 0;
      st = CreateCLFile(op, slot);
      break;
    default:
      st = Reopen(s);
      break;
  }
  EmptyPage();
  State().loadedList = 0;
  State().pageOwner = slot;
  if (st != 0) s.state = 0;
  return st;
}

int Append(int slot, const std::string& code, const std::string& mark, const std::string& desc) {
  CodeListSlot& s = State().slots[slot];
  int st = 0;
  if (State().pageOwner != slot) {
    EmptyPage();
    State().pageOwner = slot;
  }
  if (PageLast() <= s.count) {
    // Only a page that ends exactly at the count can hold unwritten entries here. With pages of 20
    // and 20 entries, 1 to 20 go to the file and a page from 21 begins; page 1 to 20 of a longer
    // list is just replaced.
    if (State().pageFirst != 0 && PageLast() == s.count) {
      if (s.state == 1) st = CreateCLFile(kCLCreateFile, slot);
      if (st == 0) st = WritePage(s, s.count);
    }
    NewPage(s.count + 1, s.pageSize);
    State().loadedList = 0;
  }
  if (st != 0) return st;
  s.count += 1;
  CodeListEntry& e = State().page[static_cast<size_t>(s.count - State().pageFirst)];
  e.entryNo = s.count;
  clpages::FillAppended(s, e, code, mark, desc);
  return 0;
}

int Update(int slot, int index, const std::string& code, const std::string& mark,
           const std::string& desc) {
  CodeListSlot& s = State().slots[slot];
  int st = 0;
  CodeListEntry* entry = clpages::EntryToUpdate(Store(), slot, index, st);
  if (!entry) return st;
  CodeListEntry& e = *entry;
  // The file still has the record under its old key, so that key is built before the texts change.
  // An entry recoded from AB to CD is fetched under AB and then rewritten with the key for CD,
  // since Btrieve updates the record last fetched.
  std::string oldKey = KeyOf(s, e.code, e.entryNo);
  char wasMark = e.mark;
  clpages::SetEntryTexts(s, e, code, mark, desc);
  if (e.entryNo == 0) e.entryNo = index;
  clpages::CountMarkChange(s, wasMark, e);
  if (s.state != 2) return 0;
  std::string key = oldKey;
  st = Rec(kOpGetEqual, s, State().scratch, key);
  if (st == 0) {
    std::string data = EncodeCodeListEntry(e);
    key = KeyOf(s, e.code, e.entryNo);
    st = Rec(kOpUpdate, s, data, key);
  }
  return Benign(st) ? 0 : st;
}

int Flush(int slot, int& index) {
  CodeListSlot& s = State().slots[slot];
  index = s.count;
  int st = 0;
  if (State().pageOwner == slot && s.state == 2 && s.count > 0) {
    st = WritePage(s, s.count);
    // Appended entries sit in the page in the order they came, while the file sorts them. Reading
    // the page back makes the two agree: C, A, B becomes A, B, C, and Search relies on this.
    if (st == 0 && s.seqSearch == 0 && State().pageFirst != 0) {
      st = LoadCodeList(State().pageFirst, slot);
    }
  }
  State().loadedList = slot;
  return st;
}

int Delete(int slot) {
  CodeListSlot& s = State().slots[slot];
  int st = 0;
  if (s.state == 2) CloseWorkFile(s);
  std::string path = RTrimBlanks(s.path);
  if (!path.empty() && basic::FileExists(path)) st = basic::Kill(path);
  s.state = s.count = s.marked = s.twoPart = s.descLen = 0;
  if (State().pageOwner == slot) EmptyPage();
  return st;
}

// Positions of entries are counted in key order: walk from the first key until one whose code
// is not below code.
int PlaceInCodeOrder(CodeListSlot& s, const std::string& code, int& place) {
  std::string key(14, '\0');
  std::string data;
  int st = Rec(kOpGetFirstKey, s, data, key);
  int n = 1;
  // With codes A, C and E, looking for C steps once, from A to C, and gives place 2. If the keys
  // run out first, place is left alone and the status says so.
  while (st == 0 && key.compare(0, kCodeListCodeLen, code) < 0) {
    st = Rec(kOpGetNextKey, s, data, key);
    ++n;
  }
  if (st == 0) place = n;
  return st;
}

int Search(int slot, std::string& code, std::string& mark, std::string& desc, int& index) {
  CodeListSlot& s = State().slots[slot];
  if (s.seqSearch != 0 || s.count <= 0) return 0;
  int st = 0;
  if (State().pageOwner != slot) st = LoadCodeList(1, slot);
  if (st != 0) return st;
  index = 0;
  std::string wanted = Fit(code, kCodeListCodeLen);
  int last = std::min(PageLast(), s.count);
  if (State().pageFirst != 0 && last >= State().pageFirst) {
    const CodeListEntry& lo = State().page.front();
    const CodeListEntry& hi = State().page[static_cast<size_t>(last - State().pageFirst)];
    // In a sorted page a code between the first and the last is either here or nowhere: with A to
    // F loaded, a missing D ends the search with index 0 and no file read. Codes outside that
    // range need the file.
    if (wanted >= lo.code && wanted <= hi.code) {
      for (int i = State().pageFirst; i <= last; ++i) {
        const CodeListEntry& e = State().page[static_cast<size_t>(i - State().pageFirst)];
        if (e.code == wanted) {
          index = i;
          clpages::ReturnTexts(s, e, code, mark, desc);
          break;
        }
      }
      return 0;
    }
  }
  if (s.state != 2) return 0;
  // Entry numbers start at 1, so the code plus 0 sorts before the entries of that code and the
  // call lands on the first of them. If the code is missing it lands on a higher one, which the
  // comparison below rejects.
  std::string key = wanted + LeWord(0);
  st = Rec(kOpGetGreaterOrEqual, s, State().scratch, key);
  if (st == 0 && State().scratch.compare(0, kCodeListCodeLen, wanted) == 0) {
    CodeListEntry found = DecodeCodeListEntry(State().scratch);
    clpages::ReturnTexts(s, found, code, mark, desc);
    int place = 0;
    st = PlaceInCodeOrder(s, found.code, place);
    if (st == 0) index = place;
  }
  return Benign(st) ? 0 : st;
}

int DeleteByCode(int slot, const std::string& code) {
  CodeListSlot& s = State().slots[slot];
  if (s.state != 2) return kCodeListBadCall;
  if (s.seqSearch != 0) return 0;  // entry-numbered lists have no code key
  std::string wanted = Fit(code, kCodeListCodeLen);
  std::string key = wanted + LeWord(0);
  int st = Rec(kOpGetGreaterOrEqual, s, State().scratch, key);
  if (st == 0 && State().scratch.compare(0, kCodeListCodeLen, wanted) == 0) {
    bool wasMarked = State().scratch[26] == kCodeListMarked;
    st = Rec(kOpDelete, s, State().scratch, key);
    if (st == 0) {
      s.count -= 1;
      if (wasMarked) s.marked -= 1;
      // The entries behind the deleted one move up a place: without B, the list A, B, C has C at
      // 2, so the page is read again from the same start.
      if (State().pageOwner == slot && State().pageFirst != 0) {
        st = LoadCodeList(State().pageFirst, slot);
      }
    }
  }
  return Benign(st) ? 0 : st;
}

// Saves the page before another list takes its memory; a memory list gets its file here. WritePage
// does not check the owner, so the page must be this slot's.
int KeepPage(int slot) {
  CodeListSlot& s = State().slots[slot];
  int st = 0;
  if (s.state == 1) st = CreateCLFile(kCLCreateFile, slot);
  if (st == 0 && s.state == 2) st = WritePage(s, s.count);
  return st;
}

// The operations that work on this store's page and work file.
int OwnOp(int op, int slot, std::string& code, std::string& mark, std::string& desc,
          int& index) {
  CodeListSlot& s = State().slots[slot];
  switch (op) {
    case kCLAppend: return Append(slot, code, mark, desc);
    case kCLUpdate: return Update(slot, index, code, mark, desc);
    case kCLLoadPage: return LoadCodeList(index, slot);
    case kCLFlush: return Flush(slot, index);
    case kCLClose:
      if (s.state == 2) {
        CloseWorkFile(s);
        s.state = 3;
        if (State().pageOwner == slot) {
          EmptyPage();
          State().loadedList = 0;
        }
      }
      return 0;
    case kCLDelete: return Delete(slot);
    case kCLSearchCode: return Search(slot, code, mark, desc, index);
    case kCLDeleteCode: return DeleteByCode(slot, code);
    default: return kCodeListBadCall;
  }
}

}  // namespace

CodeListState& CodeLists() { return State(); }

void ResetBtvCodeListState() { State() = CodeListState{}; }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetBtvCodeListState);
}  // namespace

int CreateCLFile(int op, int slot) {
  TraceEntry(std::string(kModule) + "/CreateCLFile%");
  CodeListSlot& s = State().slots[slot];
  std::string spec = BTFileSpec(kCodeListEntryLen, 1, 0, 0, 0);
  if (op == kCLCreateCodeOrder) {
    // This key covers bytes 1 to 14, the code with the entry number behind it; the other takes
    // just the number, at bytes 13 and 14. seqSearch must match, because KeyOf and LoadCodeList go
    // by it.
    spec += BTKeySpec(1, 14, 0, 1, 0, 0);
    s.seqSearch = 0;
  } else {
    spec += BTKeySpec(13, 2, 0, 0, 1, 0);
    s.seqSearch = 1;
  }
  int st = CreateBtrieveFile(s.path, spec, 0);
  if (st == 0) st = OpenWorkFile(s);
  return st;
}

int LoadCodeList(int index, int slot) {
  TraceEntry(std::string(kModule) + "/LoadCodeList%");
  CodeListSlot& s = State().slots[slot];
  int st = 0;
  if (s.state == 2) {
    NewPage(index, s.pageSize);
    std::string key;
    if (s.seqSearch == 0) {
      key.assign(14, '\0');
      std::string data;
      st = Rec(kOpGetFirstKey, s, data, key);
      // A place in code order has no key of its own, so it is found by counting: entry 21 is 20
      // steps after the first key. The walk fetches keys alone; the get below then reads the
      // record for the key it stopped at.
      for (int i = 1; st == 0 && i < index; ++i) st = Rec(kOpGetNextKey, s, data, key);
    } else {
      key = LeWord(index);
    }
    std::string data;
    if (st == 0) st = Rec(kOpGetGreaterOrEqual, s, data, key);
    size_t place = 0;
    while (st == 0 && place < State().page.size()) {
      State().page[place++] = DecodeCodeListEntry(data);
      // Reads ahead only while there is room in the page. A list that ends inside the page stops
      // the loop with an end status, which becomes 0 below, and the remaining entries stay as
      // NewPage made them.
      if (place < State().page.size()) st = Rec(kOpGetNext, s, data, key);
    }
    if (Benign(st)) st = 0;
  } else if (State().pageOwner != slot) {
    // Another list's entries are never edited as this one's.
    NewPage(index, s.pageSize);
  }
  State().pageOwner = slot;
  State().loadedList = slot;
  if (st != 0) {
    Show(std::string(kSelectModule) + "(LoadCodeList): Error " + NumText(st) +
         " loading codeList. Table=" + NumText(slot) + " Element=" + NumText(index));
  }
  return st;
}

int BtvSetCodeList(int op, std::string& code, std::string& mark, std::string& desc, int& index,
                   int& listSlot) {
  TraceEntry(std::string(kModule) + "/SetCodeList%");
  int slot = 0;
  int st = clpages::RunOp(Store(), op, code, mark, desc, index, listSlot, slot);
  // Going beyond the list is an answer, not a failure; other statuses are reported together with
  // the last key used.
  if (st != 0 && st != kCodeListBeyond) {
    clpages::ReportFailure(Wired<CodeListHooks>().programException, slot, op, index,
                           " key=" + State().lastKey, st, std::string(kModule) + "/SetCodeList%");
  }
  return st;
}
