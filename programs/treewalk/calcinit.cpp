#include "programs/treewalk/calcinit.h"

#include <cstdlib>
#include <vector>

#include "lib/calc/calcctl.h"
#include "lib/calc/calcerror.h"
#include "lib/calc/filestamp.h"
#include "lib/calc/formtype.h"
#include "lib/calc/reportreq.h"
#include "lib/calc/treewalk.h"
#include "lib/entitydb/entity_files.h"
#include "lib/system/btrieve.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"

namespace {

constexpr char kProc[] = "CalcInit";
constexpr char kLaserFormCodes[] = "313A444A5152535758595A5B5C5D5E";

// The calculation's options, read by 1-based position (blank past the end).
struct Options {
  std::string text;
  std::string at(size_t pos) const {
    return pos <= text.size() ? text.substr(pos - 1, 1) : std::string(" ");
  }
  void set(size_t pos, const std::string& c) {
    if (text.size() < pos) text.resize(pos, ' ');
    text[pos - 1] = c.empty() ? ' ' : c[0];
  }
};

int Fail(const std::string& message, int err) {
  Trace().LastRunTimeError = err;
  return ShowCalcFailure(kProc, message, err);
}

// A numbered text file of the run; closed when the object goes unless closed before.
struct RunFile {
  int no = 0;
  int Open(const std::string& name, basic::Mode mode) {
    no = basic::FreeFile();
    if (no == 0) return basic::kErrTooManyFiles;
    int err = basic::Open(name, no, mode);
    if (err != 0) no = 0;
    return err;
  }
  int Close() {
    if (no == 0) return 0;
    int err = basic::Close(no);
    no = 0;
    return err;
  }
  ~RunFile() { Close(); }
};

int ReadLines(const std::string& name, std::vector<std::string>& lines) {
  lines.clear();
  RunFile f;
  if (int err = f.Open(name, basic::Mode::Input)) return err;
  std::string line;
  int err;
  while ((err = basic::LineInput(f.no, line)) == 0) lines.push_back(line);
  if (err != basic::kErrInputPastEnd) return err;
  return f.Close();
}

int WriteLines(const std::string& name, const std::vector<std::string>& lines,
               basic::Mode mode) {
  RunFile f;
  if (int err = f.Open(name, mode)) return err;
  for (const std::string& l : lines)
    if (int err = basic::PrintLine(f.no, l)) return err;
  return f.Close();
}

// Fields 3 and 8 pointed at another entity for the consolidation flag, and put back whatever
// happens.
class SwitchedEntity {
 public:
  SwitchedEntity(const std::string& entity, const std::string& fedId)
      : oldId_(SysCtlFld(kFldEntityFedId)), oldEntity_(SysCtlFld(kFldCurrentEntity)) {
    SetSysCtlFld(kFldEntityFedId, fedId, "");
    SetSysCtlFld(kFldCurrentEntity, entity, "W");
  }
  ~SwitchedEntity() {
    SetSysCtlFld(kFldEntityFedId, oldId_, "");
    SetSysCtlFld(kFldCurrentEntity, oldEntity_, "W");
  }
  SwitchedEntity(const SwitchedEntity&) = delete;
  SwitchedEntity& operator=(const SwitchedEntity&) = delete;

 private:
  std::string oldId_, oldEntity_;
};

// The expected print-file names of the run appended to the entity-print control file.
int WriteExpectedNames(const Options& o, const std::string& entity, const std::string& codes,
                       const std::string& structure, const std::string& laserKind) {
  const std::string out = o.at(11);
  const std::string etp = EntityPrintControlFileName();
  std::vector<std::string> entities;
  if (out == "X" || out == "D") {
    std::vector<std::string> lines;
    if (int err = ReadLines(etp, lines)) return Fail("Error Writing ETP File " + etp, err);
    for (const std::string& l : lines) entities.push_back(l.substr(0, 3));
  } else {
    entities.push_back(entity);
  }
  std::vector<std::string> names;
  if (out == "X" || out == "D") names.push_back(out);
  const std::string kindLetter = o.at(12);
  for (const std::string& e : entities) {
    for (size_t i = 0; i + 2 <= codes.size(); i += 2) {
      std::string code = PrintFileCode(codes.substr(i, 2), laserKind);
      if (!code.empty()) names.push_back(e + structure + code + kindLetter + ".QVP");
    }
    if (o.at(15) == "Y")
      names.push_back(e + structure + (SysCtlFld(kFldManagerCode) == "HN" ? "56" : "07") + "S.QVP");
  }
  if (int err = WriteLines(etp, names, basic::Mode::Append))
    return Fail("Error Writing ETP File " + etp, err);
  return 0;
}

}  // namespace

std::string EntityPrintControlFileName() {
  return WorkDir() + SysCtlFld(kFldManagerCode) + "ETP" + SysCtlFld(kFldStationId);
}

std::string AffiliationsFileName() { return WorkDir() + SysCtlFld(kFldManagerCode) + "851" + SysCtlFld(kFldStationId); }

int CalcInit(const std::string& state, std::string entity) {
  ResetTreeWalkState();
  TreeWalkState& s = TreeWalkSettings();
  ReportTable table;
  InitScreen();

  std::string clc;
  CalcCtlFileName(clc);
  Options o;
  {
    std::vector<std::string> lines;
    int err = ReadLines(clc, lines);
    if (err == 0 && lines.empty()) err = basic::kErrInputPastEnd;
    if (err != 0) return Fail("Error Opening CLC File " + clc, err);
    o.text = lines[0];
  }
  std::string calcKind = o.at(2) == "Y" ? "C" : "S";
  const std::string moreCodes = o.text.size() > 15 ? RTrimBlanks(o.text.substr(15)) : "";
  std::string codes = (o.at(3) == "N" ? std::string("00") : " " + o.at(3)) + moreCodes;
  const bool federalOptions = o.at(1) != "S";
  const bool nothingToPrint = o.at(15) == "Y" && o.at(3) == "N" && moreCodes.empty() &&
                              (federalOptions ? o.at(8) : std::string("N")) == "N";
  const std::string etp = EntityPrintControlFileName();
  s.structure = o.at(6) + o.at(7);
  s.returnKind = o.at(12);

  if (nothingToPrint) {
    if (int err = WriteLines(etp, {entity + " S"}, basic::Mode::Output))
      return Fail("Error Writing ETP File " + etp, err);
    if (o.at(11) != " ") return WriteExpectedNames(o, entity, codes, s.structure, s.laserKind);
    return 0;
  }

  if (o.at(1) == "S" && o.at(3) != "N") {
    s.laserKind = o.at(14);
    const std::string k = o.at(12);
    if (k == "X" || k == "Y" || k == "V") {
      if (calcKind == "C" && state == "NY") s.memberKinds = "E";
    } else {
      GetFormType(entity, state, s.laserKind, calcKind);
      if (s.laserKind != o.at(14)) {
        std::vector<std::string> lines;
        int err = ReadLines(clc, lines);
        o.set(14, s.laserKind);
        if (err == 0) {
          lines[0] = o.text;
          err = WriteLines(clc, lines, basic::Mode::Output);
        }
        if (err != 0) return Fail("Error Updating CLC File " + clc, err);
      }
    }
  } else {
    s.laserKind = "L";
  }

  RunFile calcFile, printFile, affFile;
  if (int err = calcFile.Open(clc, basic::Mode::Append))
    return Fail("Error Opening CLC File " + clc, err);
  const std::string out = o.at(11);
  if (out == " " || out == "X" || out == "D") {
    if (int err = printFile.Open(etp, basic::Mode::Output))
      return Fail("Error Opening ETP File " + etp, err);
  }
  if (int st = OpenDB()) return ShowCalcFailure(kProc, "Error Opening Data Base", st);

  TreeWalkParams w;
  w.state = state;
  w.printChoice = o.at(5);
  w.reportCodes = codes;
  w.structOption = o.at(4);
  w.reportTable = &table;
  auto closeAll = [&](int status) {
    calcFile.Close();
    printFile.Close();
    affFile.Close();
    CloseDB();
    return status;
  };
  if (state == "FD") {
    if (o.at(8) != "N") {
      if (codes.size() > 2 || codes.substr(0, 2) != "00") {
        w.reportMode = "Y";
      } else {
        w.reportMode = "D";
        if (o.at(14) == "1") s.memberKinds = "D";
        else if (o.at(14) == "3") s.memberKinds = " DE";
      }
    }
    if (calcKind == "C") {
      const std::string aff = AffiliationsFileName();
      if (int err = affFile.Open(aff, basic::Mode::Output))
        return closeAll(Fail("Error Opening 851 File " + aff, err));
      if (o.at(4) == "F") {
        std::string members;
        if (int st = FindDivisions(entity, s.structure, members, " ")) return closeAll(st);
        std::string elims, elim, fedId;
        if (int st = FindElim(entity, s.structure, elim, fedId)) return closeAll(st);
        elims += elim;
        for (size_t i = 0; i + 3 <= members.size(); i += 3) {
          if (int st = FindElim(members.substr(i, 3), s.structure, elim, fedId))
            return closeAll(st);
          elims += elim;
        }
        s.flatList = members;
        if (!elims.empty()) {
          s.flatList = elims.substr(0, 3) + members;
          s.remainderList = elims.substr(3);
        }
      }
    } else if (o.at(4) == "Y") {
      s.memberKinds = "D";
      calcKind = "C";
      s.divisionsParent = entity;
    }
  }
  w.calcFile = calcFile.no;
  w.printFile = printFile.no;
  w.affFile = affFile.no;

  int result = TreeWalk(w, entity, calcKind);
  if (result != 0 && !BtvEndOfScan(result)) return closeAll(result);

  int e1 = calcFile.Close(), e2 = printFile.Close(), e3 = affFile.Close();
  if (int err = e1 ? e1 : e2 ? e2 : e3) {
    Fail("Error Closing System Files ", err);
    CloseDB();
    return err;
  }

  if (state == "FD" && o.at(3) != "N" && w.anyListed == "Y") {
    std::string flag = " ", elim, fedId;
    int st = 0;
    if (calcKind == "C") {
      flag = "X";
      st = FindElim(entity, s.structure, elim, fedId);
    }
    if (st == 0) {
      if (!elim.empty()) {
        SwitchedEntity switched(elim, fedId);
        st = SetConsolFlag(elim, flag);
      } else {
        st = SetConsolFlag(entity, flag);
      }
    }
    if (st != 0) {
      CloseDB();
      return st;
    }
    if (o.at(12) != "X" && o.at(12) != "Y") codes += kLaserFormCodes;
  }

  if (w.reportMode != "N") {
    const int count = atoi(w.reportFlags.c_str() + (w.reportFlags.size() >= 3 ? 3 : 0));
    CloseOpenRptEntries(table, count);
    std::string family;
    if (calcKind == "S") family = o.at(8) == "S" ? "60616263646566676869" : "70717273747576777879";
    else family = o.at(14) == "S" ? "80818283848586878889" : "90919293949596979899";
    std::string pos14 = o.at(14);
    int st = CreateRPTFile(table, s.structure, count, calcKind, o.at(8), o.at(13), pos14,
                           w.divisionCount, o.at(12), family.substr(0, 2));
    if (st != 0) {
      CloseDB();
      return st;
    }
    codes += family;
  }

  if (int st = CloseDB()) return ShowCalcFailure(kProc, "Error Closing Data Base", st);

  if (out != " ") return WriteExpectedNames(o, entity, codes, s.structure, s.laserKind);
  return 0;
}
