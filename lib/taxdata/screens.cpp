/*
 * Finds and opens the screen-definition file and turns its records into a header, field
 * definitions, display entries and labels. LoadScreenFields answers a repeated request from the
 * last load and otherwise calls Load, which takes "FD" screens from the expanded-memory cache when
 * it can and reads the file through Btrieve when it cannot. The tables and the last header live in
 * one static state, which a later load overwrites. OpenSDFile should come first, because the name
 * it records gives the cache its stamp; without a stamp the cache stays unused.
 */
#include "lib/taxdata/screens.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "lib/system/btrieve.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/taxdata/sdcache.h"
#include "platform/dos/basicfile.h"
#include "platform/dos/hostinfo.h"
#include "lib/system/wiring.h"

namespace {

struct ScreenState {
  ScreenHeader last;  // copy of the last loaded header
  int lastKind = 0;
  int lastSlot = 0;
  std::vector<FieldDef> fields;
  std::vector<DisplayEntry> display;
  std::vector<LabelEntry> labels;
  std::string sdFileName;  // the SD file last opened, for the cache's stamp
};

ScreenState& State() {
  static ScreenState s;
  return s;
}

// Identity of the SD file as the host sees it (device, inode, size, modification time), as a
// short fixed text so that it fits beside a store's page; empty when it cannot be told, and then
// the stores are not used.
std::string SourceStamp() {
  dos::HostFileInfo st;
  if (State().sdFileName.empty() || !dos::HostFileInfoOf(State().sdFileName, st)) return "";
  const std::string id = std::to_string(st.device) + ":" + std::to_string(st.inode) + ":" +
                         std::to_string(st.size) + ":" + std::to_string(st.modifiedSeconds) +
                         "." + std::to_string(st.modifiedNanoseconds);
  // Each byte is XORed in and the product wraps modulo 2^64. The result prints as "SD:" plus 16
  // hex digits, 19 characters however long the id is.
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : id) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  char buf[32];
  snprintf(buf, sizeof buf, "SD:%016llx", static_cast<unsigned long long>(h));
  return buf;
}

void ParseHead(const std::string& raw, ScreenHeader& h) {
  const std::string r = Fit(raw, 80, '\0');
  h = ScreenHeader();
  h.state = r.substr(0, 2);
  h.screenNo = static_cast<int16_t>(ByteAt(r, 2));
  h.recKind = r[3];
  h.recordLength = GetLE16(r, 4);
  h.valueSize = GetLE16(r, 6);
  h.fieldCount = GetLE16(r, 8);
  h.extraCount = GetLE16(r, 10);
  h.displayPos = GetLE16(r, 12);
  h.labelPos = GetLE16(r, 14);
  h.flag = (ByteAt(r, 16) & 1) ? -1 : 0;
  h.title = r.substr(17, 30);
  h.layoutCode = r[47];
  for (int i = 0; i < 4; ++i) h.parts[i] = static_cast<int16_t>(ByteAt(r, 48 + i));
  // Bytes 72-79 have two readings. With 'F' they hold a field number, a flag byte, two characters
  // and four more field numbers, and a flag byte of 5 sets flags[0] and flags[2] to -1. Otherwise
  // they are eight one-byte codes.
  if (h.layoutCode == 'F') {
    h.descField = static_cast<int16_t>(ByteAt(r, 72));
    for (int b = 0; b < 8; ++b) h.flags[b] = (ByteAt(r, 73) & (1 << b)) ? -1 : 0;
    h.char96 = r[74];
    h.char97 = r[75];
    h.subNoField = static_cast<int16_t>(ByteAt(r, 76));
    h.seqField = static_cast<int16_t>(ByteAt(r, 77));
    h.keyField = static_cast<int16_t>(ByteAt(r, 78));
    h.typeField = static_cast<int16_t>(ByteAt(r, 79));
  } else {
    for (int i = 0; i < 8; ++i) h.flags[i] = static_cast<int16_t>(ByteAt(r, 72 + i));
  }
}

// Must pass before the counts or the record length size a buffer. A record needs its 80-byte head
// and 8 bytes per definition: 10 fields and 2 extras need 80 + 96 = 176.
bool CountsFit(const ScreenHeader& h) {
  return h.fieldCount >= 0 && h.extraCount >= 0 &&
         h.recordLength >= 80 + 8 * (h.fieldCount + h.extraCount);
}

// The display and label tables from the whole record; false when they leave the record.
bool ParseDisplay(const std::string& rec, const ScreenHeader& h) {
  ScreenState& s = State();
  const int count = h.fieldCount + h.extraCount;
  s.display.assign(count, DisplayEntry());
  s.labels.clear();
  // Positions in the header count from 1, so a position of 0 gives -1 and is refused when there
  // are entries.
  const long base = static_cast<long>(h.displayPos) - 1;
  if (count > 0 && (base < 0 || base + 8L * count > static_cast<long>(rec.size()))) return false;
  int highest = 0;
  for (int i = 0; i < count; ++i) {
    const size_t p = base + 8 * i;
    DisplayEntry& d = s.display[i];
    d.flagA = (ByteAt(rec, p) & 1) ? -1 : 0;
    d.flagB = (ByteAt(rec, p) & 2) ? -1 : 0;
    d.n1 = static_cast<int16_t>(ByteAt(rec, p + 1));
    d.n2 = static_cast<int16_t>(ByteAt(rec, p + 2));
    d.n3 = static_cast<int16_t>(ByteAt(rec, p + 3));
    d.ch = rec[p + 4];
    d.label = static_cast<int16_t>(ByteAt(rec, p + 5));
    d.n4 = GetLE16(rec, p + 6);
    // The label table carries no count of its own; the highest label number in use tells how many
    // labels to read.
    if (d.label > highest) highest = d.label;
  }
  long p = static_cast<long>(h.labelPos) - 1;
  for (int i = 0; i < highest; ++i) {
    if (p < 0 || p + 3 > static_cast<long>(rec.size())) return false;
    LabelEntry l;
    l.ch = rec[p];
    l.a = ByteAt(rec, p + 1);
    l.b = ByteAt(rec, p + 2);
    // With a = 2 and b = 10 the text is 2 * 10 + 2 - 1 = 21 bytes; with a = 0 it is empty. Lengths
    // vary, so the labels can only be found by walking them in order.
    const long len = l.a > 0 ? static_cast<long>(l.a) * l.b + l.a - 1 : 0;
    if (p + 3 + len > static_cast<long>(rec.size())) return false;
    l.text = rec.substr(p + 3, len);
    s.labels.push_back(l);
    p += 3 + len;
  }
  return true;
}

int Load(ScreenHeader& header, int sdSlot, int lock, int& kind) {
  ScreenState& s = State();
  const int bias = lock == 1 ? kWaitLock : (lock == 2 ? kNoWaitLock : 0);
  bool fromCache = false;
  // A lock has to be taken in the file and kind 4 needs the file's key order, so both bypass the
  // cache. The open is tried before the state is compared, so an unlocked load of any state can
  // open it.
  if (lock == 0 && kind != 4 && atoi(SysCtlFld(kFldEmsPages).c_str()) > 0 &&
      (SdfCacheTried() ? SdfCacheReady() : OpenSdfCache(SourceStamp())) && header.state == "FD") {
    int store = 0, offset = 0;
    if (SdfCacheLookup(header.screenNo, store, offset)) {
      std::vector<FieldDef> fields;
      const int status = GetSDFFromEMS(header, fields, store, offset, kind);
      if (status != 0) return status;
      if (kind == 2 || kind == 3) s.fields = fields;
      fromCache = true;
    }
  }
  int slot = sdSlot;
  if (!fromCache) {
    std::string key = Fit(header.state, 2) + static_cast<char>(header.screenNo & 0xFF) + "F ";
    int len = 0;
    if (kind == 4) {
      // 'z' sorts after 'F', so the greater-than read passes this screen's own "F" record and
      // returns the next key. Its first three bytes, state and number, then build the key for an
      // ordinary header read.
      key[3] = 'z';
      std::string probe(80, '\0');
      len = 80;
      int status = BtrieveFar(kOpGetGreater + kKeyOnly, slot, probe.data(), len, key, 0);
      if (status != 0) return status;
      key = key.substr(0, 3) + "F ";
      kind = 1;
    }
    std::string head(80, '\0');
    len = 80;
    int status = BtrieveFar(kOpGetEqual + bias, slot, head.data(), len, key, 0);
    // A record longer than the 80-byte buffer reports this status although its head has been
    // delivered, so it counts as success.
    if (status == kBtvBufferTooShort) status = 0;
    if (status != 0) return status;
    ParseHead(head, header);
    if (kind == 2 || kind == 3) {
      if (!CountsFit(header)) return kDamagedScreenDefinition;
      std::string rec(header.recordLength, '\0');
      // Get Position puts the record's 4-byte address at the start of rec, where Get Direct
      // expects it. CountsFit has already made sure that rec holds at least 80 bytes.
      int plen = 4;
      status = BtrieveFar(kOpGetPosition, slot, rec.data(), plen, key, 0);
      if (status == 0) {
        int rlen = header.recordLength;
        status = BtrieveFar(kOpGetDirect + bias, slot, rec.data(), rlen, key, 0);
        if (status == kBtvBufferTooShort) status = 0;
      }
      if (status != 0) return status;
      // The entries must start cleared, because ExpandFieldDefs sets flags but does not clear
      // them.
      std::vector<FieldDef> fields(header.fieldCount + header.extraCount);
      if (!ExpandFieldDefs(header.fieldCount + header.extraCount, rec, fields))
        return kDamagedScreenDefinition;
      s.fields = fields;
      if (header.state == "FD" && SdfCacheReady()) {
        int store = 0, offset = 0;
        StoreSDFToEMS(header, s.fields, store, offset);
        if (offset != 0) SdfCacheEnter(header.screenNo, store, offset);
      }
      if (kind == 3 && !ParseDisplay(rec, header)) return kDamagedScreenDefinition;
    }
  } else if (kind == 3) {
    // The cache holds no display part, so kind 3 still reads the whole record. The bias is 0 here,
    // since locked loads do not use the cache.
    std::string key = Fit(header.state, 2) + static_cast<char>(header.screenNo & 0xFF) + "F ";
    if (!CountsFit(header)) return kDamagedScreenDefinition;
    std::string rec(header.recordLength, '\0');
    int len = header.recordLength;
    int status = BtrieveFar(kOpGetEqual + bias, slot, rec.data(), len, key, 0);
    if (status == kBtvBufferTooShort) status = 0;
    if (status != 0) return status;
    if (!ParseDisplay(rec, header)) return kDamagedScreenDefinition;
  }
  return 0;
}

}  // namespace

void ResetScreenState() {
  State() = ScreenState();
  ResetSdfCacheState();
}

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetScreenState);
}  // namespace

std::string RamDrivePath(int dirKind, const std::string& name) {
  const std::string ram = EnvText("VORNERAM");
  if (!ram.empty()) {
    const std::string path = ram.substr(0, 1) + ":\\" + name;
    if (basic::FileExists(path)) return path;
  }
  if (dirKind == 59 || dirKind == 53) return WorkDir() + name;
  return HomeDir() + name;
}

std::string SDFileName() {
  const std::string variant = SysCtlFld(kFldSdVariant);
  std::string name;
  // The test also protects substr(1), which throws on an empty string. The variant's first
  // character is dropped: "X7" gives "SD7".
  if (!variant.empty())
    name = SysCtlFld(kFldManagerCode) + SysCtlFld(kFldCurrentState) + "SD" + variant.substr(1) +
           "." + SysCtlFld(kFldFileSuffix);
  else
    name = SysCtlFld(kFldManagerCode) + "FSSD" + SysCtlFld(kFldFileSuffix) + ".BTV";
  return RamDrivePath(0, name);
}

int OpenSDFile(int mode, SDFileCtl& sdFile, std::string& fileName, int openMode) {
  if (fileName.empty() && mode != kOpClose) fileName = SDFileName();
  // Btrieve takes the file name from the key buffer and needs the blank to end it.
  std::string key = fileName + " ";
  int len = 0;
  const int status = BtrieveFar(mode, sdFile.slot, nullptr, len, key, openMode);
  if (mode == kOpOpen && status == 0) {
    // The caller's copy is cut to 30 characters; the full name is kept because SourceStamp must
    // find the file by it.
    sdFile.fileName = fileName.substr(0, 30);
    State().sdFileName = fileName;
  }
  if (mode == 1 && status == 0) sdFile.slot = 0;
  return status;
}

int LoadScreenFields(ScreenHeader& header, int sdSlot, int lock, int& kind) {
  ScreenState& s = State();
  // A kind 3 load also serves later requests for kinds 1 and 2, but not the reverse. Load turns
  // kind 4 into 1 before it is remembered, so a next-screen request goes to the file.
  if (lock == 0 && s.lastKind > 0 && kind <= s.lastKind && sdSlot == s.lastSlot &&
      header.state == s.last.state && header.screenNo == s.last.screenNo) {
    header = s.last;
    return 0;
  }
  const int status = Load(header, sdSlot, lock, kind);
  if (status == 0) {
    s.lastKind = kind;
    s.last = header;
    s.lastSlot = sdSlot;
  } else {
    // A failed load may have replaced some tables already; 0 makes the next request load again.
    s.lastKind = 0;
  }
  return status;
}

// The reference shows live state: a later load of kind 2 or 3 can replace the entries, so pointers
// to them must not be kept across it.
const std::vector<FieldDef>& FieldDefs() { return State().fields; }
const std::vector<DisplayEntry>& DisplayTable() { return State().display; }
const std::vector<LabelEntry>& LabelTable() { return State().labels; }
