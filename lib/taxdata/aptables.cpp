/*
 * Answers lookups on one state's file of 300 screen entries and 200 AP indexes, held in memory as
 * a single block. Lookups go through LoadAPFile, which reads the file only when that state is not
 * already held, so alternating between states costs a read each time. The block is a row of
 * parallel arrays: an entry gives an AP index, screen, type and value, and the AP index leads on
 * to a text, flags and form. Most scans continue from a position the caller hands back, but
 * NextAPIndexScreen keeps its own in the shared state, so two such scans cannot be interleaved.
 */
#include "lib/taxdata/aptables.h"

#include <algorithm>

#include "lib/system/dosfile.h"
#include "lib/system/strnum.h"
#include "lib/system/sysctl.h"
#include "lib/taxdata/bits.h"
#include "lib/taxdata/recordbuffer.h"
#include "lib/taxdata/records.h"
#include "platform/dos/basicfile.h"
#include "lib/system/text.h"
#include "lib/system/wiring.h"

namespace {

constexpr int kReadShared = 0x4100 | kModeBinary;  // binary, read, shared

struct APTableState {
  std::string heldState;  // state whose tables are held; empty = none
  bool held = false;
  std::string tables = std::string(kAPFileSize, '\0');
  int indexScreenPos = 1;  // NextAPIndexScreen's kept entry
};

APTableState& State() {
  static APTableState s;
  return s;
}

const std::string& T() { return State().tables; }

// Entry e (1..300) and AP index i (1..200) parts.
int EntryAPIndex(int e) { return ByteAt(T(), e - 1); }
// Screens follow the 300 index bytes: entry 1 is byte 300, entry 300 is byte 599. A screen is one
// byte, which is why the searches mask the number they are given: 258 finds screen 2.
int EntryScreen(int e) { return ByteAt(T(), 300 + e - 1); }
std::string EntryType(int e) { return T().substr(600 + e - 1, 1); }
// Values take two bytes each, so entry 3 starts at 900 + 2 * 2 = 904.
int EntryAPValue(int e) { return GetLE16(T(), 900 + 2 * (e - 1)); }
std::string IndexText(int i) { return T().substr(1500 + 30 * (i - 1), 30); }
int IndexFlags(int i) { return ByteAt(T(), 7500 + i - 1); }
std::string IndexForm(int i) { return T().substr(7700 + 6 * (i - 1), 6); }

// Only the state part is made upper case; the form keeps its stored case, and FindAPForm compares
// exactly against this result.
std::string FormId(const std::string& state, int i) {
  return UpperAscii(QPRTrim(state)) + QPRTrim(IndexForm(i));
}

// Loads and answers -1 ("nothing found") when the tables cannot be had.
bool Ready(const std::string& state) { return LoadAPFile(state) == 0; }

}  // namespace

void ResetAPTableState() { State() = APTableState(); }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetAPTableState);
}  // namespace

std::string APFileName(const std::string& state) {
  return HomeDir() + SysCtlFld(kFldManagerCode) + state + "AP" + SysCtlFld(kFldFileSuffix) +
         SysCtlFld(kFldSdVariant);
}

int LoadAPFile(const std::string& state) {
  APTableState& s = State();
  // held is tested as well as the name, because an empty state would otherwise match the empty
  // heldState of tables not yet loaded.
  if (s.held && state == s.heldState) return 0;
  // The old tables are dropped before the read, so a failed open or read leaves no state held and
  // the next call tries again.
  s.held = false;
  s.heldState.clear();
  s.tables.assign(kAPFileSize, '\0');
  std::string name = APFileName(state);
  int fileNo = 0, mode = kReadShared, recLen = 0;
  int status = OpenCloseDOSFile(kDosFileOpen, fileNo, name, mode, recLen, kDosFileMustExist);
  if (status != 0) return status;
  std::string data(kAPFileSize, '\0');
  status = basic::Get(fileNo, 1, data);
  // Closed before the read status is looked at, so a failed read does not leave the file open.
  OpenCloseDOSFile(kDosFileClose, fileNo, name, mode, recLen, 0);
  if (status != 0) return status;
  s.tables = data;
  s.held = true;
  s.heldState = state;
  return 0;
}

// Takes the first matching entry with a value other than 0; zero values are only a fallback.
// Matches with values 0, 0, 215 give 215, while 0, 0 alone still return 0 with apValue 0. No match
// gives -1, and a failed load returns its own status.
int FindAPScreen(const std::string& state, int& apIndex, int screenNo, const std::string& type,
                 int& apValue) {
  const int status = LoadAPFile(state);
  if (status != 0) return status;
  std::string t = QPRTrim(type);
  if (t.empty()) t = " ";
  const int selector = APBitSelector();
  bool counted = false;
  for (int e = 1; e <= kAPEntries; ++e) {
    if (EntryScreen(e) != (screenNo & 0xFF) || EntryType(e) != t.substr(0, 1)) continue;
    apIndex = EntryAPIndex(e);
    // An AP index outside 1-200 has no flag byte, so a zero byte stands in instead of a read from
    // a neighbouring array.
    std::string flags(1, static_cast<char>(apIndex >= 1 && apIndex <= kAPIndexes
                                               ? IndexFlags(apIndex) : 0));
    if (selector != 0 && !BitIsSet(selector + 1, flags)) continue;
    apValue = EntryAPValue(e);
    counted = true;
    if (apValue != 0) break;
  }
  return counted ? 0 : -1;
}

int GetAPEntry(const std::string& state, int apIndex, std::string& text, std::string& formId) {
  if (apIndex < 1 || apIndex > kAPIndexes || !Ready(state)) return -1;
  text = QPRTrim(IndexText(apIndex));
  formId = FormId(state, apIndex);
  return 0;
}

int NextScreenEntry(const std::string& state, int screen, int& pos, std::string& type,
                    std::string& text, int& apIndex) {
  if (pos >= kAPEntries || !Ready(state)) return -1;
  // pos is the entry found last, so 0 starts the scan; the lower bound of 1 lets a negative pos
  // start there too.
  for (int e = std::max(pos + 1, 1); e <= kAPEntries; ++e) {
    if (EntryScreen(e) != (screen & 0xFF)) continue;
    pos = e;
    type = EntryType(e);
    apIndex = EntryAPIndex(e);
    // The blanks keep the 30-character width of a stored text, which is not trimmed here as it is
    // in GetAPEntry.
    text = apIndex >= 1 && apIndex <= kAPIndexes ? IndexText(apIndex) : std::string(30, ' ');
    return 0;
  }
  return -1;
}

// Bit 0 accepts an index with any flag set, bits 1-8 ask for one flag. index is the last hit, 0 to
// start; -2 means a bad bit number, -1 that nothing further was found or the tables could not be
// loaded.
int NextFlaggedAPEntry(const std::string& state, int bit, int& index, std::string& text,
                       std::string& formId) {
  if (bit < 0 || bit > 8) return -2;
  if (index < 0 || index >= kAPIndexes || !Ready(state)) return -1;
  for (int i = index + 1; i <= kAPIndexes; ++i) {
    std::string none;
    const bool hit = bit == 0 ? IndexFlags(i) != 0
                              : (IndexFlags(i) & ByteAt(SetBit(bit + 1, none, -1), 0)) != 0;
    if (!hit) continue;
    index = i;
    text = IndexText(i);
    formId = FormId(state, i);
    return 0;
  }
  return -1;
}

int NextAPIndexScreen(const std::string& state, int apIndex, std::string& type, int& screen) {
  if (apIndex < 1 || apIndex > kAPIndexes) return -2;
  APTableState& s = State();
  // A screen of 0 restarts the scan. Loading another state does not, so a new scan has to pass 0.
  if (screen == 0) s.indexScreenPos = 1;
  if (s.indexScreenPos > kAPEntries || !Ready(state)) return -1;
  for (int e = s.indexScreenPos; e <= kAPEntries; ++e) {
    if (EntryAPIndex(e) != apIndex) continue;
    screen = EntryScreen(e);
    type = EntryType(e);
    // A hit at entry 7 keeps 8 for the next call; a hit at entry 300 keeps 301, which the check
    // above answers with -1.
    s.indexScreenPos = e + 1;
    return 0;
  }
  s.indexScreenPos = kAPIndexes;
  return -1;
}

int FindAPValue(const std::string& state, int value, std::string& apIndex, int& screen,
                std::string& type) {
  // Values outside 200-499 are refused before the tables are loaded, and a failed load also gives
  // -2 here, not the -1 of the other lookups.
  if (value < 200 || value > 499 || !Ready(state)) return -2;
  for (int e = 1; e <= kAPEntries; ++e) {
    if (EntryAPValue(e) != value) continue;
    apIndex = std::to_string(EntryAPIndex(e));
    screen = EntryScreen(e);
    type = EntryType(e);
    return 0;
  }
  return -2;
}

// Works in two directions: an index other than 0 fetches its form and text, while 0 searches for
// formId and fills in the index. Should a form occur twice, the lowest index wins; on -1 the
// arguments are unchanged.
int FindAPForm(const std::string& state, int& index, std::string& formId, std::string& text) {
  if (index != 0) {
    if (index < 1 || index > kAPIndexes || !Ready(state)) return -1;
    formId = FormId(state, index);
    text = IndexText(index);
    return 0;
  }
  if (!Ready(state)) return -1;
  const std::string wanted = QPRTrim(formId);
  for (int i = 1; i <= kAPIndexes; ++i) {
    if (FormId(state, i) != wanted) continue;
    index = i;
    text = IndexText(i);
    return 0;
  }
  return -1;
}
