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

// The calculation's options: line 1 of the calculation control file, read by 1-based
// position (blank past the end).
struct Options {
  std::string text;

  bool stateRequest() const { return at(1) == "S"; }           // else federal
  std::string consolidated() const { return at(2); }           // "Y": calculation kind "C"
  std::string laserLetter() const { return at(3); }            // "N": no laser forms
  std::string structOption() const { return at(4); }           // "F" flattened, "Y" divisions
  std::string printChoice() const { return at(5); }
  std::string structure() const { return at(6) + at(7); }
  std::string detail() const { return at(8); }                 // federal detail attachments
  std::string output() const { return at(11); }                // " " facility, "X", "D"
  std::string returnKind() const { return at(12); }
  std::string reportOption() const { return at(13); }
  std::string laserFormat() const { return at(14); }
  std::string supplementary() const { return at(15); }         // "Y": supplementary schedules
  // The report codes from position 16 on, trailing blanks removed.
  std::string reportCodes() const {
    return text.size() > 15 ? RTrimBlanks(text.substr(15)) : "";
  }
  void setLaserFormat(const std::string& c) { set(14, c); }

 private:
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
  const std::string out = o.output();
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
  const std::string kindLetter = o.returnKind();
  for (const std::string& e : entities) {
    for (size_t i = 0; i + 2 <= codes.size(); i += 2) {
      std::string code = PrintFileCode(codes.substr(i, 2), laserKind);
      if (!code.empty()) names.push_back(e + structure + code + kindLetter + ".QVP");
    }
    if (o.supplementary() == "Y")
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

std::string AffiliationsFileName() {
  return WorkDir() + SysCtlFld(kFldManagerCode) + "851" + SysCtlFld(kFldStationId);
}

namespace {

// One run of calculation control: its options, the files it writes, the walk's parameters and
// what one step hands to the next.
struct Run {
  Run(const std::string& state, const std::string& entity)
      : state(state), entity(entity), s(TreeWalkSettings()) {}

  std::string state;
  std::string entity;
  TreeWalkState& s;
  ReportTable table;
  std::string clc;  // the calculation control file
  std::string etp;  // the entity-print control file
  Options o;
  std::string calcKind;  // "S" single, "C" consolidated
  std::string codes;     // the report-code list
  RunFile calcFile, printFile, affFile;
  TreeWalkParams w;

  // The run files and the database closed after a failure; status is passed on.
  int CloseAll(int status) {
    calcFile.Close();
    printFile.Close();
    affFile.Close();
    CloseDB();
    return status;
  }
};

int ReadOptions(Run& r) {
  CalcCtlFileName(r.clc);
  std::vector<std::string> lines;
  int err = ReadLines(r.clc, lines);
  if (err == 0 && lines.empty()) err = basic::kErrInputPastEnd;
  if (err != 0) return Fail("Error Opening CLC File " + r.clc, err);
  r.o.text = lines[0];
  return 0;
}

// The calculation kind, the report-code list, the structure and the return kind; true when
// nothing is to be printed.
bool PlanRun(Run& r) {
  const Options& o = r.o;
  r.calcKind = o.consolidated() == "Y" ? "C" : "S";
  const std::string moreCodes = o.reportCodes();
  r.codes = (o.laserLetter() == "N" ? std::string("00") : " " + o.laserLetter()) + moreCodes;
  const bool nothingToPrint = o.supplementary() == "Y" && o.laserLetter() == "N" &&
                              moreCodes.empty() &&
                              (o.stateRequest() ? std::string("N") : o.detail()) == "N";
  r.etp = EntityPrintControlFileName();
  r.s.structure = o.structure();
  r.s.returnKind = o.returnKind();
  return nothingToPrint;
}

// Only the entity-print control file's line entity + " S" (and the expected names).
int WriteNothingToPrint(Run& r) {
  if (int err = WriteLines(r.etp, {r.entity + " S"}, basic::Mode::Output))
    return Fail("Error Writing ETP File " + r.etp, err);
  if (r.o.output() != " ") {
    return WriteExpectedNames(r.o, r.entity, r.codes, r.s.structure, r.s.laserKind);
  }
  return 0;
}

// The laser kind of the run; a state request whose form type differs rewrites position 14 of
// the calculation control file.
int ChooseLaserKind(Run& r) {
  TreeWalkState& s = r.s;
  if (!r.o.stateRequest() || r.o.laserLetter() == "N") {
    s.laserKind = "L";
    return 0;
  }
  s.laserKind = r.o.laserFormat();
  const std::string k = r.o.returnKind();
  if (k == "X" || k == "Y" || k == "V") {
    if (r.calcKind == "C" && r.state == "NY") s.memberKinds = "E";
    return 0;
  }
  GetFormType(r.entity, r.state, s.laserKind, r.calcKind);
  if (s.laserKind != r.o.laserFormat()) {
    std::vector<std::string> lines;
    int err = ReadLines(r.clc, lines);
    r.o.setLaserFormat(s.laserKind);
    if (err == 0) {
      lines[0] = r.o.text;
      err = WriteLines(r.clc, lines, basic::Mode::Output);
    }
    if (err != 0) return Fail("Error Updating CLC File " + r.clc, err);
  }
  return 0;
}

// The calculation control file for appending, the entity-print control file afresh (for the
// print facility, printer or disk output) and the database.
int OpenRunFiles(Run& r) {
  if (int err = r.calcFile.Open(r.clc, basic::Mode::Append))
    return Fail("Error Opening CLC File " + r.clc, err);
  const std::string out = r.o.output();
  if (out == " " || out == "X" || out == "D") {
    if (int err = r.printFile.Open(r.etp, basic::Mode::Output))
      return Fail("Error Opening ETP File " + r.etp, err);
  }
  if (int st = OpenDB()) return ShowCalcFailure(kProc, "Error Opening Data Base", st);
  return 0;
}

// A federal request: the report mode of detail attachments, and for a consolidation the
// affiliations file and (flattened structure) the member list with its elimination entities,
// or for a single request in divisions mode the divisions as members.
int PrepareFederal(Run& r) {
  TreeWalkState& s = r.s;
  const Options& o = r.o;
  if (o.detail() != "N") {
    if (r.codes.size() > 2 || r.codes.substr(0, 2) != "00") {
      r.w.reportMode = "Y";
    } else {
      r.w.reportMode = "D";
      if (o.laserFormat() == "1") s.memberKinds = "D";
      else if (o.laserFormat() == "3") s.memberKinds = " DE";
    }
  }
  if (r.calcKind == "C") {
    const std::string aff = AffiliationsFileName();
    if (int err = r.affFile.Open(aff, basic::Mode::Output))
      return Fail("Error Opening 851 File " + aff, err);
    if (o.structOption() == "F") {
      std::string members;
      if (int st = FindDivisions(r.entity, s.structure, members, " ")) return st;
      std::string elims, elim, fedId;
      if (int st = FindElim(r.entity, s.structure, elim, fedId)) return st;
      elims += elim;
      for (size_t i = 0; i + 3 <= members.size(); i += 3) {
        if (int st = FindElim(members.substr(i, 3), s.structure, elim, fedId)) return st;
        elims += elim;
      }
      s.flatList = members;
      if (!elims.empty()) {
        s.flatList = elims.substr(0, 3) + members;
        s.remainderList = elims.substr(3);
      }
    }
  } else if (o.structOption() == "Y") {
    s.memberKinds = "D";
    r.calcKind = "C";
    s.divisionsParent = r.entity;
  }
  return 0;
}

// The walk over the tree, then the run files closed.
int WalkTree(Run& r) {
  r.w.calcFile = r.calcFile.no;
  r.w.printFile = r.printFile.no;
  r.w.affFile = r.affFile.no;
  int result = TreeWalk(r.w, r.entity, r.calcKind);
  if (result != 0 && !BtvEndOfScan(result)) return r.CloseAll(result);

  int e1 = r.calcFile.Close(), e2 = r.printFile.Close(), e3 = r.affFile.Close();
  if (int err = e1 ? e1 : e2 ? e2 : e3) {
    Fail("Error Closing System Files ", err);
    CloseDB();
    return err;
  }
  return 0;
}

// A federal request with laser forms that listed anything: the consolidation flag of the
// entity (of its first elimination entity for a consolidation), and the laser-form codes.
int SetConsolidationFlag(Run& r) {
  std::string flag = " ", elim, fedId;
  int st = 0;
  if (r.calcKind == "C") {
    flag = "X";
    st = FindElim(r.entity, r.s.structure, elim, fedId);
  }
  if (st == 0) {
    if (!elim.empty()) {
      SwitchedEntity switched(elim, fedId);
      st = SetConsolFlag(elim, flag);
    } else {
      st = SetConsolFlag(r.entity, flag);
    }
  }
  if (st != 0) {
    CloseDB();
    return st;
  }
  if (r.o.returnKind() != "X" && r.o.returnKind() != "Y") r.codes += kLaserFormCodes;
  return 0;
}

// The report request of the run, and its family's codes.
int RequestReports(Run& r) {
  const Options& o = r.o;
  const TreeWalkParams& w = r.w;
  const int count = atoi(w.reportFlags.c_str() + (w.reportFlags.size() >= 3 ? 3 : 0));
  CloseOpenRptEntries(r.table, count);
  std::string family;
  if (r.calcKind == "S") {
    family = o.detail() == "S" ? "60616263646566676869" : "70717273747576777879";
  } else {
    family = o.laserFormat() == "S" ? "80818283848586878889" : "90919293949596979899";
  }
  std::string pos14 = o.laserFormat();
  int st = CreateRPTFile(r.table, r.s.structure, count, r.calcKind, o.detail(),
                         o.reportOption(), pos14, w.divisionCount, o.returnKind(),
                         family.substr(0, 2));
  if (st != 0) {
    CloseDB();
    return st;
  }
  r.codes += family;
  return 0;
}

}  // namespace

int CalcInit(const std::string& state, std::string entity) {
  ResetTreeWalkState();
  Run r(state, entity);
  InitScreen();

  if (int st = ReadOptions(r)) return st;
  if (PlanRun(r)) return WriteNothingToPrint(r);
  if (int st = ChooseLaserKind(r)) return st;
  if (int st = OpenRunFiles(r)) return st;

  r.w.state = state;
  r.w.printChoice = r.o.printChoice();
  r.w.reportCodes = r.codes;
  r.w.structOption = r.o.structOption();
  r.w.reportTable = &r.table;
  if (state == "FD") {
    if (int st = PrepareFederal(r)) return r.CloseAll(st);
  }
  if (int st = WalkTree(r)) return st;

  if (state == "FD" && r.o.laserLetter() != "N" && r.w.anyListed == "Y") {
    if (int st = SetConsolidationFlag(r)) return st;
  }
  if (r.w.reportMode != "N") {
    if (int st = RequestReports(r)) return st;
  }

  if (int st = CloseDB()) return ShowCalcFailure(kProc, "Error Closing Data Base", st);

  if (r.o.output() != " ") {
    return WriteExpectedNames(r.o, r.entity, r.codes, r.s.structure, r.s.laserKind);
  }
  return 0;
}
