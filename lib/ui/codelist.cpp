#include "lib/ui/codelist.h"

#include <algorithm>
#include <cstdlib>

#include "lib/system/dosfile.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"

namespace {

constexpr const char* kModule = "LWUISCLR";
constexpr int kWorkFileMode = 0x1320;  // binary, read and write, exclusive
constexpr int kFreeMemory = 65536 - 12288;  // the far memory a page may use

PlainCodeListState g_state;

std::string ProcName() { return std::string(kModule) + "/SetCodeList%"; }

std::string Word(int v) {
  std::string s(2, '\0');
  s[0] = static_cast<char>(v & 0xFF);
  s[1] = static_cast<char>((v >> 8) & 0xFF);
  return s;
}

std::string Fit(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

std::string RTrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// A run-time error inside the store: recorded and traced, and it becomes the status.
void Trap(const std::string& where, int err, int& status) {
  TrapError(where, err, 0, status);
}

int PageLast() {
  if (g_state.pageFirst == 0) return 0;
  return g_state.pageFirst + static_cast<int>(g_state.page.size()) - 1;
}

bool InPage(int index) {
  return g_state.pageFirst != 0 && index >= g_state.pageFirst && index <= PageLast();
}

void EmptyPage() {
  g_state.page.clear();
  g_state.pageFirst = 0;
}

void NewPage(int first, int size) {
  g_state.page.assign(static_cast<size_t>(std::max(size, 1)), PlainCodeListEntry{});
  g_state.pageFirst = first;
}

// Entries per page for a requested size; -1 when even a pick list's rows do not fit.
int PageSizeFor(int requested) {
  int minimum = ScreenOutput().ScreenRows - 5;
  int wanted = std::max(requested, minimum);
  int size = std::min(wanted, kFreeMemory / kCodeListEntryLen);
  return size < minimum ? -1 : size;
}

int OpenWorkFile(PlainCodeListSlot& s) {
  std::string name = RTrim(s.path);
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
  long pos = static_cast<long>(index - 1) * kCodeListEntryLen + 1;
  return basic::Put(s.fileNo, pos, EncodePlainEntry(e));
}

// Writes the page's entries from its first to the count, each at its place.
int DumpCodeList(int slot) {
  PlainCodeListSlot& s = g_state.slots[slot];
  int st = 0;
  int last = std::min(PageLast(), s.count);
  for (int i = g_state.pageFirst; g_state.pageFirst != 0 && i <= last; ++i) {
    int rc = WriteRecord(s, i, g_state.page[static_cast<size_t>(i - g_state.pageFirst)]);
    if (rc != 0) {
      Trap(std::string(kModule) + "(DumpCodeList)", rc, st);
      break;
    }
  }
  return st;
}

int LoadPage(int index, int slot) {
  PlainCodeListSlot& s = g_state.slots[slot];
  if (s.state != 2 && s.state != 3) return 0;
  int st = 0;
  bool opened = false;
  if (s.state == 3) {
    // A closed list keeps its file: open it just for the read.
    st = OpenWorkFile(s);
    if (st != 0) return st;
    s.state = 3;
    opened = true;
  }
  int first = std::max(index, 1);
  NewPage(first, s.pageSize);
  long length = 0;
  int rc = basic::Lof(s.fileNo, length);
  long records = rc == 0 ? length / kCodeListEntryLen : 0;
  int n = static_cast<int>(std::min<long>(static_cast<long>(s.pageSize), records - first + 1));
  if (rc == 0 && n > 0) {
    std::string data(static_cast<size_t>(n) * kCodeListEntryLen, ' ');
    rc = basic::Get(s.fileNo, static_cast<long>(first - 1) * kCodeListEntryLen + 1, data);
    for (int i = 0; rc == 0 && i < n; ++i) {
      g_state.page[static_cast<size_t>(i)] =
          DecodePlainEntry(data.substr(static_cast<size_t>(i) * kCodeListEntryLen,
                                       kCodeListEntryLen));
    }
    ++g_state.pageReads;
  }
  if (rc != 0) Trap(std::string(kModule) + "(LoadCodeList)", rc, st);
  if (opened) CloseWorkFile(s);
  g_state.pageOwner = slot;
  g_state.loadedList = slot;
  return st;
}

void SetEntryTexts(const PlainCodeListSlot& s, PlainCodeListEntry& e, const std::string& code,
                   const std::string& mark, const std::string& desc) {
  e.code = Fit(code, kCodeListCodeLen);
  e.display = s.twoPart != 0 ? Fit(code.size() > 12 ? code.substr(12) : "", kCodeListCodeLen)
                             : e.code;
  e.mark = mark.empty() ? ' ' : mark[0];
  e.desc = Fit(desc, kCodeListDescLen);
}

void ReturnTexts(const PlainCodeListSlot& s, const PlainCodeListEntry& e, std::string& code,
                 std::string& mark, std::string& desc) {
  code = s.twoPart != 0 ? e.code + e.display : e.code;
  mark = RTrim(std::string(1, e.mark));
  desc = RTrim(e.desc);
}

int SetUp(int op, int slot, int pageSize) {
  PlainCodeListSlot& s = g_state.slots[slot];
  if (s.state == 2) CloseWorkFile(s);
  s.fileNo = 0;
  s.pageSize = pageSize;
  s.seqSearch = 1;
  s.twoPart = 0;
  s.descLen = kCodeListDescLen;
  const char* wsid = std::getenv("WSID");
  std::string path = TempDir() + "WKSEL" + std::to_string(slot) + (wsid ? wsid : "") + ".TMP";
  int st = 0;
  if (path.size() > static_cast<size_t>(kCodeListPathLen)) {
    // A cut name could name (and delete) another file.
    s.path = Fit("", kCodeListPathLen);
    st = kCodeListBadPath;
  } else {
    s.path = Fit(path, kCodeListPathLen);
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
  g_state.loadedList = 0;
  g_state.pageOwner = slot;
  if (st != 0) {
    if (s.fileNo != 0) CloseWorkFile(s);
    s.state = 0;
  }
  return st;
}

int Append(int slot, const std::string& code, const std::string& mark, const std::string& desc) {
  PlainCodeListSlot& s = g_state.slots[slot];
  int st = 0;
  if (g_state.pageOwner != slot) {
    EmptyPage();
    g_state.pageOwner = slot;
  }
  int next = s.count + 1;
  if (!InPage(next)) {
    if (g_state.pageFirst != 0 && (s.state == 1 || s.state == 2)) {
      if (s.state == 1) st = OpenWorkFile(s);
      if (st == 0) st = DumpCodeList(slot);
    }
    if (st != 0) return st;
    NewPage(next, s.pageSize);
    g_state.loadedList = 0;
  }
  s.count = next;
  PlainCodeListEntry& e = g_state.page[static_cast<size_t>(next - g_state.pageFirst)];
  e = PlainCodeListEntry{};
  SetEntryTexts(s, e, code, mark, desc);
  if (e.mark == kCodeListMarked) s.marked += 1;
  return 0;
}

int Update(int slot, int index, const std::string& code, const std::string& mark,
           const std::string& desc) {
  PlainCodeListSlot& s = g_state.slots[slot];
  if (index < 1 || index > s.count) return 0;
  int st = 0;
  if (g_state.pageOwner != slot || !InPage(index)) st = LoadPage(index, slot);
  if (st != 0 || !InPage(index)) return st;
  PlainCodeListEntry& e = g_state.page[static_cast<size_t>(index - g_state.pageFirst)];
  bool wasMarked = e.mark == kCodeListMarked;
  SetEntryTexts(s, e, code, mark, desc);
  bool isMarked = e.mark == kCodeListMarked;
  if (wasMarked && !isMarked) s.marked -= 1;
  if (!wasMarked && isMarked) s.marked += 1;
  if (s.state == 2) {
    int rc = WriteRecord(s, index, e);
    if (rc != 0) Trap(ProcName(), rc, st);
  }
  return st;
}

int Flush(int slot, int& index) {
  PlainCodeListSlot& s = g_state.slots[slot];
  index = s.count;
  int st = 0;
  if (g_state.pageOwner == slot && s.state == 2) st = DumpCodeList(slot);
  g_state.loadedList = slot;
  return st;
}

int Delete(int slot) {
  PlainCodeListSlot& s = g_state.slots[slot];
  int st = 0;
  if (s.state == 2) {
    std::string name;
    int mode = 0, recLen = 0;
    st = OpenCloseDOSFile(kDosFileCloseDelete, s.fileNo, name, mode, recLen, 0);
    s.fileNo = 0;
  }
  s.state = s.count = s.marked = s.twoPart = s.descLen = 0;
  if (g_state.pageOwner == slot) {
    EmptyPage();
    g_state.pageOwner = 0;
  }
  if (g_state.loadedList == slot) g_state.loadedList = 0;
  return st;
}

int GetEntry(int slot, int index, std::string& code, std::string& mark, std::string& desc) {
  PlainCodeListSlot& s = g_state.slots[slot];
  if (index < 1 || index > s.count) {
    code.clear();
    mark.clear();
    desc.clear();
    return kCodeListBeyond;
  }
  int st = 0;
  if (g_state.pageOwner != slot || !InPage(index)) st = LoadPage(index, slot);
  PlainCodeListEntry blank;
  const PlainCodeListEntry& e =
      g_state.pageOwner == slot && InPage(index)
          ? g_state.page[static_cast<size_t>(index - g_state.pageFirst)]
          : blank;
  ReturnTexts(s, e, code, mark, desc);
  return st;
}

void Report(int slot, int op, int index, int status) {
  std::string text = "Error processing list: Table=" + NumText(slot) + " Op=" + NumText(op) +
                     " ele=" + NumText(index) + " Path=" + TempDir();
  if (g_state.report) {
    g_state.report(text, status, ProcName());
    return;
  }
  ProgramException(text, status, ProcName());
}

bool GoodSlot(int slot) { return slot >= 1 && slot <= kCodeListSlots; }

}  // namespace

std::string EncodePlainEntry(const PlainCodeListEntry& e) {
  return Fit(e.code, kCodeListCodeLen) + Word(e.entryNo) + Fit(e.display, kCodeListCodeLen) +
         std::string(1, e.mark) + Fit(e.desc, kCodeListDescLen);
}

PlainCodeListEntry DecodePlainEntry(const std::string& recIn) {
  std::string rec = recIn;
  rec.resize(kCodeListEntryLen, ' ');
  PlainCodeListEntry e;
  e.code = rec.substr(0, 12);
  e.entryNo = static_cast<int16_t>(static_cast<unsigned char>(rec[12]) |
                                   (static_cast<unsigned char>(rec[13]) << 8));
  e.display = rec.substr(14, 12);
  e.mark = rec[26];
  e.desc = rec.substr(27, kCodeListDescLen);
  return e;
}

PlainCodeListState& PlainCodeLists() { return g_state; }

void ResetCodeListState() {
  CodeListReport report = g_state.report;
  g_state = PlainCodeListState{};
  g_state.report = report;
}

void SetCodeListReport(CodeListReport report) { g_state.report = report; }

int SetCodeList(int op, std::string& code, std::string& mark, std::string& desc, int& index,
                int& listSlot) {
  Trace().ModuleTraceName = ProcName();
  if (Trace().TraceLevel >= kTraceErrors) ProcTraceMod();
  int slot = listSlot;
  int st = 0;
  switch (op) {
    case kCLCreateMemory:
    case kCLCreateFile: {
      slot = 0;
      for (int i = 1; i <= kCodeListSlots && slot == 0; ++i) {
        int state = g_state.slots[i].state;
        if (state == 0 || state == 1) slot = i;
      }
      listSlot = slot;
      if (slot == 0) {
        st = kCodeListBadCall;
        break;
      }
      int size = PageSizeFor(index);
      if (size < 0) {
        g_state.slots[slot].state = 0;
        st = kCodeListNoMemory;
      } else {
        st = SetUp(op, slot, size);
      }
      break;
    }
    case kCLAppend: case kCLUpdate: case kCLLoadPage: case kCLFlush: case kCLClose:
    case kCLDelete: case kCLGetEntry: case kCLPageSize: case kCLCount: case kCLMarkedCount:
    case kCLTwoPart: case kCLReopen: {
      if (op == kCLDelete && slot == 0) break;
      if (!GoodSlot(slot)) {
        st = kCodeListBadCall;
        break;
      }
      PlainCodeListSlot& s = g_state.slots[slot];
      switch (op) {
        case kCLReopen: {
          int size = PageSizeFor(index);
          st = size < 0 ? kCodeListNoMemory : SetUp(op, slot, size);
          break;
        }
        case kCLAppend: st = Append(slot, code, mark, desc); break;
        case kCLUpdate: st = Update(slot, index, code, mark, desc); break;
        case kCLLoadPage: st = LoadPage(index, slot); break;
        case kCLFlush: st = Flush(slot, index); break;
        case kCLClose:
          if (s.state == 2) {
            CloseWorkFile(s);
            s.state = 3;
          }
          break;
        case kCLDelete:
          st = Delete(slot);
          listSlot = 0;
          break;
        case kCLGetEntry: st = GetEntry(slot, index, code, mark, desc); break;
        case kCLPageSize: {
          int size = PageSizeFor(index);
          if (size < 0) {
            st = kCodeListNoMemory;
          } else {
            s.pageSize = size;
            if (g_state.pageOwner == slot && g_state.pageFirst != 0) {
              // Entries that fall off a shrinking page go to the work file first.
              if (s.state == 1 && PageLast() >= g_state.pageFirst + size) st = OpenWorkFile(s);
              if (st == 0 && s.state == 2) st = DumpCodeList(slot);
              if (st == 0) g_state.page.resize(static_cast<size_t>(size));
            }
          }
          break;
        }
        case kCLCount: index = s.count; break;
        case kCLMarkedCount: index = s.marked; break;
        case kCLTwoPart: s.twoPart = -1; break;
      }
      break;
    }
    default:
      st = kCodeListBadCall;
      break;
  }
  if (st != 0 && st != kCodeListBeyond) Report(slot, op, index, st);
  return st;
}
