/*
 * Builds, keeps and works off the list of reports to print, copy to disk or delete.
 * BuildPrintQueue matches the print directory against the control file, describes each hit from
 * the loaded report tables or a list file, and inserts it as a record; ProcessQueue reads the
 * records back in key order and acts on their marks. CreatePrintQueueFile must come first, since
 * the record operations use the slot it opens. DescribeReport answers from whichever state's
 * tables were loaded last.
 */
#include "programs/printque/queue.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "lib/system/btvcreate.h"
#include "lib/print/printdev.h"
#include "lib/print/printers.h"
#include "lib/system/btrieve.h"
#include "lib/system/filesearch.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "platform/dos/basicfile.h"
#include "platform/dos/search.h"
#include "programs/printque/reportprint.h"

namespace {

// Get counts file positions from 1, so index 0 of the T0 block is byte 5170 of the file. The
// offsets 800, 1000 and 3602 used below are relative to the block.
constexpr long kT0Offset = 5170;
constexpr size_t kT0Block = 3606;
constexpr size_t kD0Size = 6201;

struct Tables {
  std::string state;
  std::string d0;  // 6201 bytes
  std::string t0;  // 3606 bytes
  int reports = 0;
};

struct ModuleState {
  QueueState queue;
  Tables tables;
};
ModuleState g_state;
void ResetModule() { g_state = ModuleState{}; }
const StartupReset kStartupReset(ResetModule);

std::string Fit(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}
std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}
std::string Env(const char* n) {
  const char* v = std::getenv(n);
  return v ? v : "";
}
std::string Manager() { return SysCtlFld(18); }

// Cuts out the key in the segment order that CreatePrintQueueFile gives to BTKeySpec; the two must
// change together or lookups fail. ABCNY1AS.QVP with sequence 100 has the key NYSABC100.
std::string KeyOf(const std::string& rec) {
  return rec.substr(3, 2) + rec.substr(7, 1) + rec.substr(0, 3) + rec.substr(12, 3);
}

int Call(int op, std::string& rec, std::string& key) {
  rec.resize(kQueueRecordLen, ' ');
  int len = kQueueRecordLen;
  return BtrieveFar(op, g_state.queue.slot, rec.data(), len, key, 0);
}

int ReadBinary(const std::string& name, long at, size_t size, std::string& out) {
  if (!basic::FileExists(name)) return basic::kErrFileNotFound;
  int fileNo = basic::FreeFile();
  int err = basic::Open(name, fileNo, basic::Mode::Binary, basic::Access::Read, basic::Share::Shared);
  if (err != 0) return err;
  out.assign(size, '\0');
  long got = 0;
  err = basic::Get(fileNo, at, out, &got);
  basic::Close(fileNo);
  // A file shorter than the wanted block counts as an error, so callers can index the whole block
  // without checking its length.
  if (err == 0 && got < static_cast<long>(size)) err = basic::kErrInputPastEnd;
  return err;
}

void Message(const std::string& text) { ShowMessage(text); }

int ReadLines(const std::string& name, std::vector<std::string>& lines, int& err) {
  lines.clear();
  int fileNo = basic::FreeFile();
  err = basic::Open(name, fileNo, basic::Mode::Input);
  if (err != 0) return err;
  std::string l;
  while ((err = basic::LineInput(fileNo, l)) == 0) lines.push_back(l);
  basic::Close(fileNo);
  err = err == basic::kErrInputPastEnd ? 0 : err;
  return err;
}

std::string Hex2(int n) {
  char b[4];
  snprintf(b, sizeof b, "%02X", n & 0xFF);
  return b;
}

}  // namespace

QueueState& Queue() { return g_state.queue; }
void ResetQueueState() { ResetModule(); }

// The widths add up to 12 + 3 + 40 + 4 single characters + 16 = 75, the record length; FromRecord
// cuts at the same offsets.
std::string QueueEntry::Record() const {
  std::string r = Fit(name, 12) + Fit(sequence, 3) + Fit(description, 40);
  r += print;
  r += del;
  r += copies;
  r += kind;
  r += Fit(date, 16);
  return r;
}

QueueEntry QueueEntry::FromRecord(const std::string& rec) {
  std::string r = Fit(rec, kQueueRecordLen);
  QueueEntry e;
  e.name = r.substr(0, 12);
  e.sequence = r.substr(12, 3);
  e.description = r.substr(15, 40);
  e.print = r[55];
  e.del = r[56];
  e.copies = r[57];
  e.kind = r[58];
  e.date = r.substr(59, 16);
  return e;
}

std::string QueueEntry::ListLine() const {
  std::string l(65, ' ');
  l.replace(0, 40, Fit(description, 40));
  l.replace(41, 3, Fit(sequence, 3));
  l[47] = print;
  l[53] = del;
  l[60] = copies;
  return l;
}

std::string QueueFileName() { return WorkDir() + "WKPRNT" + Env("WSID") + ".TMP"; }

int CreatePrintQueueFile() {
  auto& q = g_state.queue;
  q.fileName = QueueFileName();
  std::string spec = BTFileSpec(kQueueRecordLen, 1, 4, 0, 0) + BTKeySpec(4, 2, 1, 1, 0, 1) +
                     BTKeySpec(8, 1, 1, 1, 0, 1) + BTKeySpec(1, 3, 1, 1, 0, 1) +
                     BTKeySpec(13, 3, 1, 1, 0, 0);
  int st = CreateBtrieveFile(q.fileName, spec, 0);
  if (st != 0) return st;
  int len = 0;
  std::string key = q.fileName;
  return BtrieveFar(kOpOpen, q.slot, nullptr, len, key, 0);
}

int DeletePrintQueueFile() {
  auto& q = g_state.queue;
  // The file is closed before it is removed, and zeroing the slot makes a second call skip the
  // close.
  if (q.slot != 0) {
    int len = 0;
    std::string key;
    BtrieveFar(kOpClose, q.slot, nullptr, len, key, 0);
    q.slot = 0;
  }
  if (!q.fileName.empty()) basic::Kill(q.fileName);  // a missing file is no error here
  return 0;
}

int InsertQueueRecord(const QueueEntry& e) {
  std::string rec = e.Record(), key = KeyOf(rec);
  return Call(kOpInsert, rec, key);
}

// The lookup key is the new entry's with its old sequence put back, so the key parts taken from
// the name must be unchanged. The update replaces the record the search stopped on; no other call
// on this slot may come between.
int UpdateQueueRecord(const QueueEntry& e, const std::string& oldSequence) {
  QueueEntry old = e;
  old.sequence = oldSequence;
  std::string rec = old.Record(), key = KeyOf(rec);
  int st = Call(kOpGetEqual, rec, key);
  // Duplicates share a key: the entry is the one of that name.
  while (st == 0 && rec.substr(0, 12) != Fit(e.name, 12)) {
    st = Call(kOpGetNext, rec, key);
    // Leaving the run of equal keys means no duplicate bore the name; that is reported as key not
    // found instead of walking on through the file.
    if (st == 0 && KeyOf(rec) != KeyOf(old.Record())) st = kBtvKeyNotFound;
  }
  if (st != 0) return st;
  rec = e.Record();
  return Call(kOpUpdate, rec, key);
}

std::vector<QueueEntry> QueueEntries() {
  std::vector<QueueEntry> out;
  std::string rec, key;
  for (int st = Call(kOpGetFirst, rec, key); st == 0; st = Call(kOpGetNext, rec, key)) {
    out.push_back(QueueEntry::FromRecord(rec));
  }
  return out;
}

int LoadReportTables(const std::string& state) {
  auto& t = g_state.tables;
  // Old tables are dropped before reading, and again on failure, so that DescribeReport then finds
  // an empty d0 and returns false instead of describing reports of another state.
  t = Tables{};
  std::string base = HomeDir() + Manager() + state;
  std::string d0 = base + "D0" + SysCtlFld(7), t0 = base + "T0" + SysCtlFld(7);
  int err = ReadBinary(d0, 1, kD0Size, t.d0);
  std::string failed = d0;
  if (err == 0) {
    err = ReadBinary(t0, kT0Offset, kT0Block, t.t0);
    failed = t0;
  }
  if (err != 0) {
    bool missing = err == basic::kErrFileNotFound;
    Message((missing ? "Error opening " : "Error reading") + failed + ", ERR=" + NumText(err));
    g_state.queue.lastError = err;
    t = Tables{};
    return err;
  }
  // The report count is a signed 16-bit value, low byte first. Bytes 2C 01 give 300, which is cut
  // to 200, the number of table slots; FF FF gives -1, which becomes 0.
  int n = static_cast<unsigned char>(t.t0[3602]) | (static_cast<unsigned char>(t.t0[3603]) << 8);
  t.reports = std::clamp(static_cast<int>(static_cast<int16_t>(n)), 0, 200);
  t.state = state;
  return 0;
}

bool DescribeReport(int index, char kindLetter, const std::string& structure,
                    const std::string& allowed, QueueEntry& entry) {
  const auto& t = g_state.tables;
  if (index < 1 || index > 200 || t.d0.empty()) return false;
  // Byte 0 precedes 200 slots of 30 bytes, of which 25 are used here. Report 3 starts at 1 + 2 *
  // 30 = 61; slot 200 ends just before byte 6001, where one flag byte per report begins.
  std::string desc = t.d0.substr(1 + static_cast<size_t>(index - 1) * 30, 25);
  char cls = t.t0[800 + static_cast<size_t>(index - 1)];
  if (allowed.find(cls) == std::string::npos || cls == '\0') return false;
  unsigned char flags = static_cast<unsigned char>(t.d0[6001 + static_cast<size_t>(index - 1)]);
  // Flags are numbered from the high bit: flag(1) is 0x80, flag(8) is 0x01. A byte of 0xA0 sets
  // flags 1 and 3, so letters S and D are accepted but C is not.
  auto flag = [&](int n) { return (flags & (1 << (8 - n))) != 0; };
  const bool hn = Manager() == "HN";
  std::string suffix;
  bool on = false;
  switch (kindLetter) {
    case 'S': on = flag(1); suffix = "(Single)"; break;
    case 'C': on = flag(2); suffix = "(Consolidated)"; break;
    case 'D': on = flag(3); suffix = "(Domestic Comb)"; break;
    case 'K': on = hn && flag(2); suffix = "(Con-" + structure + " Struct)"; break;
    case 'L': on = flag(2); suffix = "(Consol - StF)"; break;
    case 'M':
      on = hn && flag(3);
      suffix = structure == "FD" ? "(Consolidated)" : "(Con-" + structure + " Struct)";
      break;
    case 'N': on = flag(4); suffix = "(Nexus)"; break;
    case 'T': on = flag(5); suffix = "(Sep. Totaled)"; break;
    case 'V': on = hn ? flag(1) : flag(8); suffix = hn ? "(Single - StF)" : "(Single)"; break;
    case 'Y': on = flag(6); suffix = "(Single)"; break;
    case 'X': on = flag(7); suffix = "(Consolidated)"; break;
    default: break;
  }
  if (!on) return false;
  // The 25 characters of text and the longest suffix, 15 characters as in (Domestic Comb), fill
  // the 40-character field exactly.
  entry.description = (desc + suffix).substr(0, 40);
  entry.kind = cls;
  char seq[8];
  snprintf(seq, sizeof seq, "%3d", static_cast<unsigned char>(t.t0[1000 + static_cast<size_t>(index - 1)]));
  entry.sequence = seq;
  return true;
}

std::string FileDateText(int year, int month, int day, int hour, int minute) {
  char ap = hour >= 12 ? 'p' : 'a';
  int h = hour % 12 == 0 ? 12 : hour % 12;
  char buf[32];
  snprintf(buf, sizeof buf, "%02d-%02d-%02d  %02d:%02d%c", month % 100, day % 100, year % 100, h,
           minute % 100, ap);
  return buf;
}

std::string FileDateText(const std::string& dosPath) {
  dos::DirSearch search;
  std::string rec;
  if (search.First(dosPath, 0x16, rec) != 0 || rec.size() < dos::kFindDataSize) return std::string(16, ' ');
  auto word = [&](size_t at) {
    return static_cast<unsigned char>(rec[at]) | (static_cast<unsigned char>(rec[at + 1]) << 8);
  };
  int time = word(dos::kFindTimeOffset), date = word(dos::kFindDateOffset);
  // DOS packs the hour into the top five bits of the time word and the minute into the next six.
  // 0x6CA0 is hour 13, minute 37, shown as 01:37p; seconds are dropped.
  return FileDateText((date >> 9) + 1980, (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63);
}

int ReadActivePrinterType() {
  for (int n = 1; n <= kPrinterSlots; ++n) {
    std::string slot = SysCtlFld(PrinterSlotField(n));
    slot.resize(10, ' ');
    // The padding above makes these positions exist even for an empty slot. The lowest-numbered
    // slot with the mark in position 8 wins.
    if (slot[7] == '*') return std::atoi(slot.substr(2, 2).c_str());
  }
  return 0;
}

int BuildPrintQueue(bool& atOnce) {
  auto& q = g_state.queue;
  atOnce = false;
  std::string control = WorkDir() + Manager() + "ETP" + SysCtlFld(21);
  std::vector<std::string> lines;
  int err = 0;
  if (ReadLines(control, lines, err) != 0) {
    Message("Can't open " + control + ", ERR=" + NumText(err));
    q.lastError = err;
    return 0;
  }
  std::set<std::string> entities, states, names;
  enum { kEntities, kStates, kNames } section = kEntities;
  q.nameMark = ' ';
  for (std::string l : lines) {
    l = TrimRight(l);
    // A blank line returns to the state section and clears the mark; a lone D or X opens a name
    // section with that mark. So only a control file that ends in a name section leaves a mark for
    // atOnce.
    if (l.empty()) {
      section = kStates;
      q.nameMark = ' ';
    } else if (l == "D" || l == "X") {
      section = kNames;
      q.nameMark = l[0];
    } else if (section == kEntities) {
      entities.insert(Fit(l, 3).substr(0, 3));
    } else if (section == kStates) {
      states.insert(Fit(l, 2).substr(0, 2));
    } else {
      names.insert(Fit(l, 8).substr(0, 8));
    }
  }
  // This test must come before the underscore entries are added, or the set would never be empty
  // and the default from control field 17 would not apply.
  if (states.empty()) states.insert(Fit(SysCtlFld(17), 2));
  entities.insert("___");
  states.insert("__");
  if (Manager() == "JR") {
    states.insert("JR");
    states.insert("SE");
  }

  std::vector<std::string> files;
  std::string found;
  for (int st = FindFirst(PrintDir() + "*.QVP", 0); st == 0; st = FindNext(found)) {
    files.push_back(FoundName());
  }
  std::string previous;
  int count = 0, listed = 0;
  for (const std::string& file : files) {
    if (file.size() <= 3) continue;
    std::string n = Fit(file, 12);
    std::string entity = n.substr(0, 3), state = n.substr(3, 2), report = n.substr(5, 2);
    char kindLetter = n[7];
    std::string structure = state;
    if (report == "AT" && state == Manager()) state = "__";
    // For these letters the filter and the tables use FD, while structure keeps the file's own
    // two-letter code for the description.
    if (Manager() == "HN" && (kindLetter == 'K' || kindLetter == 'M')) state = "FD";
    bool audit = report == "AT" && state == "__";
    if (!audit && (!entities.count(entity) || !states.count(state))) continue;
    std::string date = FileDateText(PrintDir() + file);
    // Tables are reloaded when the state differs from the previous file's. A failed load ends the
    // scan, and lastError tells the caller that the list is incomplete.
    if (state != previous && state != "__") {
      if (LoadReportTables(state) != 0) break;
    }
    previous = state;
    std::vector<QueueEntry> entries;
    if (report[0] == '_') {
      // One laser file stands for many forms: each report whose class letter fits gets its own
      // entry, with its number in hex in the name. ABCNY__S.QVP and report 26 give ABCNY1AS.QVP.
      char laser = report == "__" ? 'L' : report[1];
      for (int i = 1; i <= g_state.tables.reports; ++i) {
        QueueEntry e;
        if (!DescribeReport(i, kindLetter, structure, std::string(1, laser), e)) continue;
        e.name = n.substr(0, 5) + Hex2(i) + n.substr(7, 5);
        entries.push_back(e);
      }
    } else if (kindLetter == '_' || kindLetter == 'U') {
      ++count;
      std::string list = kindLetter == '_' ? Env("QVP") + "PNFTPLST" : PrintDir() + "XR" + entity + "FTP.LST";
      std::vector<std::string> ll;
      int lerr = 0;
      if (ReadLines(list, ll, lerr) != 0) {
        Message("Can't open " + list + ", ERR = " + NumText(lerr));
        continue;
      }
      for (const auto& l : ll) {
        // A list line holds the report code in columns 1-2, the kind in column 4 and the text from
        // column 6; the first match is used.
        if (l.size() >= 2 && l.substr(0, 2) == report) {
          QueueEntry e;
          e.name = n;
          std::string fl = Fit(l, 35);
          e.description = fl.substr(5, 30);
          e.kind = fl[3];
          char seq[8];
          snprintf(seq, sizeof seq, "%3d", count % 1000);
          e.sequence = seq;
          entries.push_back(e);
          break;
        }
      }
    } else {
      int index = HexToInt(report);
      QueueEntry e;
      if (index >= 1 && index <= g_state.tables.reports &&
          DescribeReport(index, kindLetter, structure, "NnCcOoEe", e)) {
        e.name = n;
        entries.push_back(e);
      }
    }
    for (auto& e : entries) {
      e.copies = '1';
      e.date = date;
      // The lookup uses the name of the file on disk, not e.name, so naming a laser file marks all
      // the forms expanded from it.
      e.print = names.count(n.substr(0, 8)) ? q.nameMark : ' ';
      e.del = ' ';
      if (InsertQueueRecord(e) == 0) ++listed;
    }
  }
  atOnce = q.nameMark != ' ';
  return listed;
}

std::string LaserFileName(const QueueEntry& e) {
  std::string n = Fit(e.name, 12);
  char k = static_cast<char>(std::toupper(static_cast<unsigned char>(e.kind)));
  // Leads from a form's entry back to the file it shares: ABCNY1AS.QVP becomes ABCNY__S.QVP for
  // kind L and ABCNY_AS.QVP for kind A.
  n.replace(5, 2, k == 'L' ? std::string("__") : std::string("_") + k);
  return n;
}

int ProcessQueue() {
  auto& q = g_state.queue;
  const bool stamped = PrintOptions()[4] == 'T';
  q.printerType = ReadActivePrinterType();
  int opt = 0;
  int status = 0;
  auto laserKind = [](char k) { return k == 'L' || k == 'A' || k == 'O'; };
  // Deletions wait for the second pass, so no file is removed before the printer pass is through.
  for (int pass = 1; pass <= 2 && status == 0; ++pass) {
    for (QueueEntry e : QueueEntries()) {
      if (status != 0) break;
      char want = pass == 1 ? 'X' : 'D';
      if (e.print == want) {
        char k = static_cast<char>(std::toupper(static_cast<unsigned char>(e.kind)));
        if (laserKind(k) && q.printerType != 11) {
          Message("A HP Laser printer must be the active printer to print laser forms.");
        } else {
          int copies = e.copies >= '1' && e.copies <= '9' ? e.copies - '0' : 0;
          for (int c = 1; c <= copies && status == 0; ++c) {
            std::string device;
            std::string mode = "D";
            int pitch = 10, lpi = 6;
            if (want == 'D') {
              // Eight name characters and the dot are kept: ABCNY1AS.QVP on printer type 11 is
              // written to ABCNY1AS.P11.
              device = PrintDir() + e.name.substr(0, 9) + "P" + std::to_string(q.printerType);
              int o = kSetPrinterOpenOnly;
              status = SetPrinter(mode, pitch, lpi, device, o);
              // The disk file is already open, so PrintReport must only set it up. In the printer
              // pass opt starts at 0 and PrintReport changes it, so later reports reuse the open
              // device.
              opt = kSetPrinterSetupOnly;
              if (status != 0) break;
            }
            ShowPrintProgress(e.sequence, std::string(1, e.copies), c, e.name, e.description,
                              device.empty() ? PrintDevice().deviceName : device,
                              std::string(1, e.kind), 0);
            std::string stamp = stamped ? e.date : std::string(16, ' ');
            status = PrintReport(PrintDir() + TrimRight(e.name), std::string(1, e.kind), device,
                                 opt, stamp, q.printerType);
            if (want == 'D') {
              int close = kSetPrinterClose;
              int st = SetPrinter(mode, pitch, lpi, device, close);
              if (status == 0) status = st;
              opt = 0;
            }
          }
        }
      }
      // A file is deleted only when nothing of this run failed: a print that did not reach the
      // device must leave its file to be printed again.
      if (pass == 2 && status == 0 && e.del == 'X' && e.kind != 'L' && e.kind != 'A') {
        // L and A entries carry a report number in place of the real file name's code; the block
        // after the passes deletes their files.
        basic::Kill(PrintDir() + TrimRight(e.name));
      }
    }
  }
  // Closes the device after a failure too; an earlier status is kept over the one from closing.
  std::string mode = "D", none;
  int pitch = 10, lpi = 6, close = kSetPrinterClose;
  int closed = SetPrinter(mode, pitch, lpi, none, close);
  if (status == 0) status = closed;
  if (status == 0) {
    std::set<std::string> done;
    for (const QueueEntry& e : QueueEntries()) {
      if (e.del != 'X' || !laserKind(e.kind)) continue;
      std::string own = LaserFileName(e);
      // Several form entries can lead to one file, so each derived name is handled once, together
      // with its two value files.
      if (!done.insert(own).second) continue;
      std::string base = PrintDir() + own.substr(0, 8);
      basic::Kill(PrintDir() + TrimRight(own));
      basic::Kill(base + ".QAA");
      basic::Kill(base + ".DIS");
    }
  }
  return status;
}
