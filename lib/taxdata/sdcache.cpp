/*
 * Packs loaded screens one after another into expanded-memory pages and finds them again through a
 * directory indexed by screen number. OpenSdfCache has to succeed first, as it sets the store
 * limit and page frame and reads the directory; until then lookups miss and nothing is stored.
 * StoreSDFToEMS chooses a place, which the caller hands to SdfCacheEnter; from then on
 * SdfCacheLookup and GetSDFFromEMS lead back to the entry. The code tracks one mapped page at a
 * time, so the right store must be mapped before its bytes are touched.
 */
#include "lib/taxdata/sdcache.h"

#include <cstdlib>

#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "platform/ems/handles.h"
#include "lib/system/wiring.h"

namespace {

struct SdfCacheState {
  int limit = 0;          // field 99: stores of both kinds together
  int frame = 0;          // page-frame segment
  int mapped = 0;         // 256 + store number of the mapped store, 0 = none
  bool opened = false;    // the open was tried this run
  bool ready = false;
  std::string directory;  // 800 bytes
};

SdfCacheState& State() {
  static SdfCacheState s;
  return s;
}

std::string Station() {
  std::string id = EnvText("WSID");
  if (id.size() < 2) id.resize(2, ' ');
  return id;
}

bool MapStore(int n) {
  SdfCacheState& s = State();
  // Skips the mapping call, which is right only while s.mapped names the page that is really in
  // the frame.
  if (s.mapped == 256 + n) return true;
  const int h = FindNamedHandle(EmsHandleName(n));
  if (h < 0 || MapStorePage(h) != 0) return false;
  s.mapped = 256 + n;
  return true;
}

// A new page named as store n, mapped, with free bytes at offset 0.
bool CreateStore(int n, int freeBytes) {
  SdfCacheState& s = State();
  // The limit covers both kinds: with a limit of 4, three "LWBEW" stores leave room for one store
  // here.
  if (CountEmsStores() >= s.limit) return false;
  int h = -1, status = -1;
  AllocateStorePage(h);
  if (h < 0) return false;
  SetHandleName(h, EmsHandleName(n), status);
  if (status != 0 || MapStorePage(h) != 0) return false;
  s.mapped = 256 + n;
  StoreFarWord(s.frame, 0, freeBytes);
  return true;
}

void TraceEntry(const char* proc) {
  Trace().ModuleTraceName = proc;
  if (Trace().TraceLevel >= 1000) ProcTraceMod();
}

bool WriteDirectory() {
  SdfCacheState& s = State();
  // Storing a screen can leave another page mapped; without this step the directory would
  // overwrite that page's entries.
  if (!MapStore(0)) return false;
  StoreFarBytes(s.frame, 2, s.directory);
  return true;
}

}  // namespace

void ResetSdfCacheState() { State() = SdfCacheState(); }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetSdfCacheState);
}  // namespace

// With a two-character station the name is 5 + 2 + 1 = 8 bytes, the size of an EMS handle name.
// The last byte is binary, zero for store 0, so the name cannot be handled as a C string.
std::string EmsHandleName(int n) { return "LWSDF" + Station() + static_cast<char>(n & 0xFF); }
std::string BEStoreName(int n) { return "LWBEW" + Station() + static_cast<char>(n & 0xFF); }

int CountEmsStores() {
  int count = 0;
  for (int n = 0; n < 256 && FindNamedHandle(BEStoreName(n)) >= 0; ++n) ++count;
  for (int n = 0; n < 256 && FindNamedHandle(EmsHandleName(n)) >= 0; ++n) ++count;
  return count;
}

bool OpenSdfCache(const std::string& sourceStamp) {
  SdfCacheState& s = State();
  if (s.opened) return s.ready;
  // Set before the checks below, so a failed open is not tried again until the state is reset.
  s.opened = true;
  if (sourceStamp.empty()) return false;
  if (s.limit == 0) {
    const int field = atoi(SysCtlFld(kFldEmsPages).c_str());
    s.limit = field < 0 ? 0 : field;
  }
  if (s.limit <= 0) return false;
  s.frame = PageFrameSegment();
  if (s.frame == 0) return false;
  const int h0 = FindNamedHandle(EmsHandleName(0));
  if (h0 >= 0) {
    if (MapStorePage(h0) != 0) return false;
    s.mapped = 256;
    s.directory = ReadFarBytes(s.frame, 2, 4 * kSdfDirectoryScreens);
    // The stamp is compared zero-padded to its full width, and a directory read that comes back
    // short also counts as a mismatch.
    if (HandleStamp(h0) != Fit(sourceStamp, kEmsStampSize, '\0') ||
        s.directory.size() != 4 * kSdfDirectoryScreens) {
      // Built from another screen-definition file: start the stores afresh.
      s.directory.assign(4 * kSdfDirectoryScreens, '\0');
      StoreFarBytes(s.frame, 2, s.directory);
      StoreFarWord(s.frame, 0, kSdfDirectoryFree);
      SetHandleStamp(h0, sourceStamp);
      // Comes after the writes to store 0, because MapStore switches the page. Old entries are not
      // erased; the restored free count lets new ones overwrite them.
      for (int n = 1; n < 256 && MapStore(n); ++n) StoreFarWord(s.frame, 0, kSdfStoreFree);
    }
  } else {
    if (!CreateStore(0, kSdfDirectoryFree)) return false;
    s.directory.assign(4 * kSdfDirectoryScreens, '\0');
    StoreFarBytes(s.frame, 2, s.directory);
    SetHandleStamp(FindNamedHandle(EmsHandleName(0)), sourceStamp);
  }
  s.ready = true;
  return true;
}

bool SdfCacheReady() { return State().ready; }
bool SdfCacheTried() { return State().opened; }

bool SdfCacheLookup(int screenNo, int& store, int& offset) {
  const SdfCacheState& s = State();
  if (!s.ready || screenNo < 1 || screenNo > kSdfDirectoryScreens) return false;
  store = GetLE16(s.directory, 4 * (screenNo - 1));
  // Screen 12 has its store number at byte 44 and its offset at 46. Offset 0 can mean "not cached"
  // because a page's free count stands there, not an entry.
  offset = GetLE16(s.directory, 4 * (screenNo - 1) + 2);
  return offset != 0;
}

void SdfCacheEnter(int screenNo, int store, int offset) {
  SdfCacheState& s = State();
  if (!s.ready || screenNo < 1 || screenNo > kSdfDirectoryScreens) return;
  PutLE16(s.directory, 4 * (screenNo - 1), store);
  PutLE16(s.directory, 4 * (screenNo - 1) + 2, offset);
  WriteDirectory();
}

int GetSDFFromEMS(ScreenHeader& header, std::vector<FieldDef>& fields, int store, int offset,
                  int kind) {
  TraceEntry("GetSDFFromEMS%");
  SdfCacheState& s = State();
  if (offset < 1 || offset > 16368) return kEmsBadOffset;
  if (!MapStore(store)) return kEmsBadMapping;
  const std::string head = ReadFarBytes(s.frame, offset, kScreenHeaderSize);
  if (head.size() != static_cast<size_t>(kScreenHeaderSize)) return kEmsBadOffset;
  // The header comes first because its counts give the length of the table behind it. The caller's
  // header and fields are changed only after the checks, so an error leaves both as they were.
  ScreenHeader h = ScreenHeaderFromBytes(head, 0);
  if (kind == 2 || kind == 3) {
    const int count = h.fieldCount + h.extraCount;
    if (h.fieldCount < 0 || h.extraCount < 0) return kEmsBadOffset;
    const std::string table = ReadFarBytes(s.frame, offset + kScreenHeaderSize,
                                           count * kFieldDefSize);
    if (table.size() != static_cast<size_t>(count) * kFieldDefSize) return kEmsBadOffset;
    fields.assign(count, FieldDef());
    for (int i = 0; i < count; ++i) fields[i] = FieldDefFromBytes(table, i * kFieldDefSize);
  }
  header = h;
  return 0;
}

int StoreSDFToEMS(const ScreenHeader& header, const std::vector<FieldDef>& fields, int& store,
                  int& offset) {
  TraceEntry("StoreSDFToEMS%");
  SdfCacheState& s = State();
  store = 0;
  offset = 0;
  // 20 definitions need 106 + 540 = 646 bytes. More than 602 do not fit even an empty page, and
  // such a screen is left uncached.
  const long size = kScreenHeaderSize + static_cast<long>(kFieldDefSize) * fields.size();
  if (!s.ready || size > kSdfStoreFree) return 0;
  for (int n = 0; n < 256; ++n) {
    int freeBytes;
    if (MapStore(n)) {
      freeBytes = ReadFarWord(s.frame, 0);
      // Takes the first store with enough room; a count above that of a new page cannot be right,
      // so that store is passed over.
      if (freeBytes < size || freeBytes > kSdfStoreFree) continue;
    } else {
      if (!CreateStore(n, kSdfStoreFree)) return 0;
      freeBytes = kSdfStoreFree;
    }
    std::string entry = ScreenHeaderBytes(header);
    for (const FieldDef& d : fields) entry += FieldDefBytes(d);
    // Entries grow upward from the free count. A new page gives 16384 - 16382 = 2; after an entry
    // of 646 bytes the next one starts at 648.
    const int at = kEmsPageSize - freeBytes;
    StoreFarBytes(s.frame, at, entry);
    // Lowered only after the entry is written, so the count does not claim space for bytes not yet
    // there.
    StoreFarWord(s.frame, 0, freeBytes - static_cast<int>(size));
    store = n;
    offset = at;
    return 0;
  }
  return 0;
}

bool ExpandFieldDefs(int count, const std::string& record, std::vector<FieldDef>& fields) {
  // The negative test must come first: cast to size_t, a negative count would become a huge one.
  if (count < 0 || record.size() < 80 + 8 * static_cast<size_t>(count)) return false;
  if (fields.size() < static_cast<size_t>(count)) fields.resize(count);
  for (int i = 0; i < count; ++i) {
    const size_t p = 80 + 8 * i;
    FieldDef& d = fields[i];
    const int bits = ByteAt(record, p);
    for (int b = 0; b < 8; ++b)
      if (bits & (1 << b)) d.flags[b] = -1;
    d.type = static_cast<int16_t>(ByteAt(record, p + 1));
    d.length = static_cast<int16_t>(ByteAt(record, p + 2));
    d.decimals = static_cast<int16_t>(ByteAt(record, p + 3));
    d.char22 = static_cast<char>(ByteAt(record, p + 4));
    d.word23 = static_cast<int16_t>(ByteAt(record, p + 5));
    d.offset = GetLE16(record, p + 6);
  }
  return true;
}
