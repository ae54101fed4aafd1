/*
 * Turns an entity tree into request files of fixed-width lines. BuildRptArray, called in index
 * order, stores the tree as a flat table with parents before children, where next links entries of
 * one level and calc links the entries to be calculated. CloseOpenRptEntries ends the links still
 * open after the last entry. CreateRPTFile then follows the calc chain, and WriteRequest lists an
 * entry with the deeper ones directly after it.
 */
#include "lib/calc/reportreq.h"

#include <cstdio>
#include <cstdlib>

#include "lib/calc/calcerror.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "platform/dos/basicfile.h"

namespace {

constexpr char kCreateProc[] = "CreateRPTFile%";
constexpr int kLineLength = 101;

std::string Pad(const std::string& s, size_t width) {
  std::string r = s.substr(0, width);
  r.resize(width, ' ');
  return r;
}

std::string Num3(int n, char fill) {
  char buf[16];
  if (fill == '0') snprintf(buf, sizeof buf, "%03d", n);
  else snprintf(buf, sizeof buf, "%3d", n);
  return std::string(buf).substr(0, 3);
}

bool ValidIndex(int i) { return i >= 1 && i <= kReportTableSize; }

// What stays the same on every line of one run of CreateRPTFile.
struct LineParts {
  std::string type, col8, pos8, pos13, col43, col44, structure, family, letter, group, drive;
};

std::string RequestLine(const LineParts& p, const std::string& number, const std::string& entity,
                        std::string& c2Name) {
  std::string name;
  if (p.type != "C2") {
    name = PrintDir() + entity + p.structure + p.family + p.letter + ".QVP";
  } else if (p.col43 == "D") {
    name = c2Name;
    // Clearing the name leaves it on one line of the request; later lines get blanks.
    c2Name.clear();
  }
  // The parts fill 101 columns: number in 2 to 4, type in 5 and 6, name in 45 to 94, entity in 95
  // to 97, group in 98 to 100, drive in 101. Changing one width shifts whatever follows.
  std::string line = " " + number + p.type + " " + p.col8 + p.pos8 + std::string(30, ' ') +
                     p.pos13 + "01" + p.col43 + p.col44 + Pad(name, 50) + Pad(entity, 3) +
                     p.group + p.drive;
  return Pad(line, kLineLength);
}

// The request file of entry start.
int WriteRequest(ReportTable& table, int start, int count, const LineParts& parts) {
  const ReportEntry& top = table.at(start);
  std::string name = ReportRequestFileName(top.entity);
  int fileNo = basic::FreeFile();
  int err = fileNo == 0 ? basic::kErrTooManyFiles : basic::Open(name, fileNo, basic::Mode::Output);
  if (err != 0) {
    Trace().LastRunTimeError = err;
    return ShowCalcFailure(kCreateProc, "Error opening a file (System) " + name, err);
  }
  // The parameter file name of a "C2" request goes on the first line that takes it; the fields
  // are blanked once it is taken.
  std::string c2Name;
  if (parts.type == "C2" && parts.col43 == "D") {
    // The name spans fields 163 to 167, so it starts at offset 1620. It is taken only after the
    // open succeeded, so a failed open leaves it in the control record.
    c2Name = SysCtl().record.substr(162 * 10, 50);
    for (int f = 163; f <= 167; ++f) SetSysCtlFld(f, "", f == 167 ? "W" : "");
  }
  std::string elim;
  FindElimEntry(table, elim, start, count);
  int werr = basic::PrintLine(fileNo, RequestLine(parts, "001", top.entity, c2Name));
  if (werr == 0 && elim != "   ")
    werr = basic::PrintLine(fileNo, RequestLine(parts, "  E", elim, c2Name));
  int member = 1;
  std::string memberNo = "001";
  // The subtree is the run of entries deeper than top. A direct child takes a new number and its
  // descendants repeat it: levels 1, 2, 3, 2 give 001, 002, 002, 003.
  for (int i = start + 1; werr == 0 && i <= count && table.at(i).level > top.level; ++i) {
    const ReportEntry& e = table.at(i);
    if (e.level == top.level + 1 && !(e.elim == "Y" && e.entity == elim)) memberNo = Num3(++member, '0');
    if (e.elim == "Y" && e.entity == elim) continue;
    werr = basic::PrintLine(fileNo, RequestLine(parts, memberNo, e.entity, c2Name));
  }
  // The file is closed even after a failed write, and the write error is reported ahead of a close
  // error.
  int cerr = basic::Close(fileNo);
  if (werr != 0) {
    Trace().LastRunTimeError = werr;
    return ShowCalcFailure(kCreateProc, "Error opening a file (System) " + name, werr);
  }
  if (cerr != 0) {
    Trace().LastRunTimeError = cerr;
    return ShowCalcFailure(kCreateProc, "Error closing a file (System) " + name, cerr);
  }
  return 0;
}

}  // namespace

std::string ReportRequestFileName(const std::string& entity) {
  return WorkDir() + "VZRPT" + entity + "." + EnvText("WSID");
}

int BuildRptArray(const std::string& entity, int level, const std::string& parentFlag,
                  ReportTable& table, int index, const std::string& calcFlag,
                  const std::string& elimFlag) {
  if (!ValidIndex(index)) return 1;
  ReportEntry& e = table.at(index);
  e.entity = Pad(entity, 3);
  e.level = level;
  e.elim = Pad(elimFlag, 1);
  // -1 means the following entry of this level is not known yet; 0 means there is none.
  e.next = -1;
  e.calc = Pad(calcFlag, 3);
  if (parentFlag == "N") {
    for (int i = 2; i < index; ++i)
      if (table.at(i).next == -1 && table.at(i).level == level) table.at(i).next = index;
  } else if (parentFlag == "Y") {
    if (index == 1) {
      e.next = 0;
    } else {
      for (int i = 1; i < index; ++i) {
        ReportEntry& o = table.at(i);
        // A shallower entry ends the open links of deeper ones. With levels 1, 2, 3, 2, adding
        // entry 4 sets next to 0 in entry 3 and to 4 in entry 2.
        if (o.next == -1 && o.level > level) o.next = 0;
        else if (o.next == -1 && o.level == level) o.next = index;
        // Only the latest entry to be calculated keeps Y; the one before it gets this index.
        // Entries 1, 4 and 6 end up with 4, 6 and Y.
        if (o.calc == "Y  " && e.calc == "Y  ") o.calc = Num3(index, ' ');
      }
    }
  }
  return 0;
}

void CloseOpenRptEntries(ReportTable& table, int count) {
  for (int i = 1; i <= count && ValidIndex(i); ++i)
    if (table.at(i).next == -1) table.at(i).next = 0;
}

int FindElimEntry(const ReportTable& table, std::string& elim, int index, int count) {
  elim = "   ";
  if (index >= count) return 0;
  // The chain of next numbers only runs forward; a link back ends it.
  for (int i = index + 1; ValidIndex(i) && i <= count;) {
    const ReportEntry& e = table.at(i);
    if (e.elim == "Y") {
      elim = e.entity;
      break;
    }
    if (e.next <= i) break;
    i = e.next;
  }
  return 0;
}

int CreateRPTFile(ReportTable& table, const std::string& structure, int count,
                  const std::string& kind, const std::string& pos8, const std::string& pos13,
                  std::string& pos14, int divisionCount, const std::string& pos12,
                  const std::string& family) {
  LineParts p;
  const bool consolidated = kind == "C";
  if (consolidated) p.type = (pos14 == "1" || pos14 == "2" || pos14 == "3") ? "C2" : "T3";
  else p.type = divisionCount == 0 ? "T2" : (pos14 == "Y" ? "D2" : "D3");
  // The digit has done its work in choosing C2. Column 8 and the caller both receive N, so this
  // must come after the type choice and before col8 is set.
  if (p.type == "C2") pos14 = "N";
  p.col8 = Pad(pos14, 1);
  p.pos8 = Pad(pos8, 1);
  p.pos13 = Pad(pos13, 1);
  std::string f221 = SysCtlFld(221);
  p.col43 = p.type == "C2" ? (f221.empty() ? std::string(" ") : f221.substr(f221.size() - 1)) : "D";
  p.col44 = consolidated ? "C" : "R";
  p.structure = Pad(structure, 2);
  p.family = family;
  p.letter = pos12 == "K" ? "K" : (consolidated ? "C" : "S");
  p.group = Pad(SysCtlFld(kFldCurrentGroup), 3);
  p.drive = Pad(SysCtlFld(kFldDataDrive), 1);

  if (count > kReportTableSize) count = kReportTableSize;
  int start = 0;
  for (int i = 1; i <= count; ++i)
    if (table.at(i).calc != "N  ") {
      start = i;
      break;
    }
  if (start == 0) return 0;
  // Each step moves to a later entry, so the loop ends within count steps.
  for (int steps = 0; steps <= count && ValidIndex(start) && start <= count; ++steps) {
    ReportEntry& e = table.at(start);
    if (e.calc == "E  ") break;
    if (int st = WriteRequest(table, start, count, p)) return st;
    if (e.calc == "Y  ") {
      // E marks the end of the chain as done, so a later call stops there instead of writing that
      // file again.
      e.calc = "E  ";
      break;
    }
    int nextStart = atoi(e.calc.c_str());
    // atoi skips the leading blanks of a link such as "  4" and gives 0 for text without a number,
    // which ends the loop.
    if (nextStart <= start) break;
    start = nextStart;
  }
  return 0;
}
