// calcstep: stand-in for the managers' calculation and print programs, which lie outside the
// system (flow-list steps 6550 and 6500). It does only what the multi-calc runner and TREEWALK
// rely on:
//   calcstep /CALC   for each entity and consolidation that TREEWALK listed in the calculation
//                    control file (lines 2 on), the history file in the print directory
//                    (entity + tax year + state + kind letter + ".HIS", as the walk names it),
//                    and a missing history file of a division named in an entity's line; then,
//                    in a multi-calc run, "Y" in column 5 of field 218 when anything was
//                    calculated;
//   calcstep /PRINT  after a calculation that listed anything: the print files the walk looks
//                    for (entity + structure or state + report code + return kind + ".QVP" for
//                    each entity line of the entity-print control file and each code of the
//                    options) and every name the entity-print control file lists, each
//                    holding a few lines that name it (the print queue prints them);
// and field 106 := " 0", written through. A step that finds field 106 not 0 (an earlier step
// failed) does nothing and leaves it. History files are dated two seconds back, so that the
// print files written after them are newer (DOS times count in two-second steps) and a second
// run finds the request calculated.
//   /FAIL, /FAIL=ENT, /FAIL=ENT.ST   fail on purpose (every time, or when the current entity,
//                    field 8, and state, field 17, are those): field 106 := " 1", nothing
//                    written, so that the runner's "ERROR DURING CALCULATION" path can be run.
// Exit code 0 (the result is in field 106), 2 for a bad command line.
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lib/calc/calcctl.h"
#include "lib/calc/treewalk.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "platform/dos/basicfile.h"
#include "platform/dos/path.h"

namespace {

constexpr int kFailStatus = 1;

std::string At(const std::string& s, size_t pos) {
  return pos <= s.size() ? s.substr(pos - 1, 1) : std::string(" ");
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

int ReadLines(const std::string& name, std::vector<std::string>& lines) {
  int no = basic::FreeFile();
  if (no == 0) return basic::kErrTooManyFiles;
  if (int err = basic::Open(name, no, basic::Mode::Input)) return err;
  std::string line;
  int err;
  while ((err = basic::LineInput(no, line)) == 0) lines.push_back(line);
  basic::Close(no);
  return err == basic::kErrInputPastEnd ? 0 : err;
}

// Writes a file of these lines dated secondsBack before now; 0 or a run-time error.
int WriteDated(const std::string& name, int secondsBack, const std::vector<std::string>& lines = {}) {
  int no = basic::FreeFile();
  if (no == 0) return basic::kErrTooManyFiles;
  if (int err = basic::Open(name, no, basic::Mode::Output)) return err;
  for (const std::string& line : lines) {
    if (int err = basic::PrintLine(no, line)) {
      basic::Close(no);
      return err;
    }
  }
  if (int err = basic::Close(no)) return err;
  std::string host;
  if (dos::Resolve(name, host) != 0) return basic::kErrPathNotFound;
  struct timeval tv[2];
  gettimeofday(&tv[0], nullptr);
  tv[0].tv_sec -= secondsBack;
  tv[1] = tv[0];
  return utimes(host.c_str(), tv) == 0 ? 0 : basic::kErrPermissionDenied;
}

struct Run {
  std::string options;               // line 1 of the calculation control file
  std::vector<std::string> listed;  // its further lines
};

int ReadCalcControl(Run& run) {
  std::string name;
  CalcCtlFileName(name);
  std::vector<std::string> lines;
  if (int err = ReadLines(name, lines)) {
    fprintf(stderr, "calcstep: cannot read %s (error %d)\n", name.c_str(), err);
    return err;
  }
  if (lines.empty()) {
    fprintf(stderr, "calcstep: %s is empty\n", name.c_str());
    return basic::kErrInputPastEnd;
  }
  run.options = lines[0];
  for (size_t i = 1; i < lines.size(); ++i)
    if (!Words(lines[i]).empty()) run.listed.push_back(lines[i]);
  return 0;
}

int Calculate(const Run& run) {
  const std::string o = run.options;
  const std::string state = SysCtlFld(kFldCurrentState);
  const std::string year = SysCtlFld(kFldTaxYear).substr(0, 2);
  const bool divisionsMode = state == "FD" && At(o, 2) != "Y" && At(o, 4) == "Y";
  const bool extension = At(o, 12) == "X" || At(o, 12) == "Y";
  for (const std::string& line : run.listed) {
    // "M S ENT DIVS", "M C S PARENT members" or, in divisions mode, "M S D PARENT members".
    std::vector<std::string> w = Words(line);
    if (w.size() < 3) continue;
    bool consolidation = w[1] == "C" || (w[1] == "S" && w[2] == "D" && w.size() >= 4);
    std::string entity = consolidation ? w[3] : w[2];
    std::string letter = divisionsMode ? "D"
                         : extension   ? (consolidation ? "X" : "Y")
                                       : (consolidation ? "C" : "S");
    std::string history = PrintDir() + entity + year + state + letter + ".HIS";
    if (int err = WriteDated(history, 2)) {
      fprintf(stderr, "calcstep: cannot write %s (error %d)\n", history.c_str(), err);
      return err;
    }
    if (consolidation || w.size() < 4) continue;
    for (size_t i = 0; i + 3 <= w[3].size(); i += 3) {
      std::string division = PrintDir() + w[3].substr(i, 3) + year + state + letter + ".HIS";
      if (basic::FileExists(division)) continue;
      if (int err = WriteDated(division, 2)) return err;
    }
  }
  // Only a request of a multi-calc run (its code in columns 1-3) is marked: a "Y" in a blank
  // field would make the next run's first entry look like a re-entry.
  std::string progress = SysCtl().record.substr(217 * 10, 10);
  if (!run.listed.empty() && progress.substr(0, 3) != "   ") {
    progress[4] = 'Y';
    SetSysCtlFld(kFldRunProgress, progress, "");
  }
  return 0;
}

// What a print file holds, so that the print queue has a report to print: its name and what
// the name says.
std::vector<std::string> ReportText(const std::string& name) {
  std::string n = name;
  n.resize(12, ' ');
  return {"PRINT FILE " + name,
          "ENTITY " + n.substr(0, 3) + "  STRUCTURE OR STATE " + n.substr(3, 2) + "  REPORT " +
              n.substr(5, 2) + "  RETURN KIND " + n.substr(7, 1),
          "WRITTEN BY THE PRINT STEP STAND-IN"};
}

int Print(const Run& run) {
  if (run.listed.empty()) return 0;
  const std::string o = run.options;
  const std::string etp = WorkDir() + SysCtlFld(kFldManagerCode) + "ETP" + SysCtlFld(kFldStationId);
  std::vector<std::string> lines;
  if (int err = ReadLines(etp, lines)) {
    fprintf(stderr, "calcstep: cannot read %s (error %d)\n", etp.c_str(), err);
    return err;
  }
  // The report codes the walk checks: the laser code (or "00"), then those of the options.
  std::string codes = At(o, 3) == "N" ? std::string("00") : std::string(1, ' ').append(At(o, 3));
  if (o.size() > 15) codes.append(o, 15);
  const std::string laserKind = At(o, 1) == "S" && At(o, 3) != "N" ? At(o, 14) : "L";
  const std::string structure = At(o, 6) + At(o, 7);
  std::set<std::string> names;
  for (const std::string& line : lines) {
    if (line.size() >= 4 && line.substr(line.size() - 4) == ".QVP") {
      names.insert(line);
    } else if (line.size() >= 5) {
      std::string code2 = line.substr(4, 1) == "C" ? structure : SysCtlFld(kFldCurrentState);
      for (size_t i = 0; i + 2 <= codes.size(); i += 2) {
        std::string code = PrintFileCode(codes.substr(i, 2), laserKind);
        if (!code.empty()) names.insert(line.substr(0, 3) + code2 + code + At(o, 12) + ".QVP");
      }
    }
  }
  for (const std::string& name : names) {
    if (int err = WriteDated(PrintDir() + name, 0, ReportText(name))) {
      fprintf(stderr, "calcstep: cannot write %s%s (error %d)\n", PrintDir().c_str(),
              name.c_str(), err);
      return err;
    }
  }
  return 0;
}

bool FailsHere(const std::string& target) {
  if (target.empty()) return true;
  size_t dot = target.find('.');
  if (target.substr(0, dot) != SysCtlFld(kFldCurrentEntity)) return false;
  return dot == std::string::npos || target.substr(dot + 1) == SysCtlFld(kFldCurrentState);
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode;
  bool fail = false;
  std::string failTarget;
  for (int i = 1; i < argc; ++i) {
    const std::string a = UpperAscii(argv[i]);
    if (a == "/CALC" || a == "/PRINT") {
      mode = a;
    } else if (a == "/FAIL" || a.rfind("/FAIL=", 0) == 0) {
      fail = true;
      failTarget = a.size() > 6 ? a.substr(6) : "";
    } else {
      mode.clear();
      break;
    }
  }
  if (mode.empty()) {
    fprintf(stderr, "usage: calcstep /CALC|/PRINT [/FAIL[=ENTITY[.STATE]]]\n");
    return 2;
  }
  StartProgramOrExit("CALCSTEP");
  const char* what = mode == "/CALC" ? "calculation" : "print";
  if (int earlier = atoi(SysCtlFld(kFldLastProgramStatus).c_str())) {
    printf("calcstep: %s step passed over: field 106 holds %d\n", what, earlier);
    return 0;
  }
  int status = 0;
  if (fail && FailsHere(failTarget)) {
    printf("calcstep: %s step fails on purpose\n", what);
    status = kFailStatus;
  } else {
    Run run;
    status = ReadCalcControl(run);
    if (status == 0) status = mode == "/CALC" ? Calculate(run) : Print(run);
  }
  SetSysCtlFld(kFldLastProgramStatus, NumText(status), "W");
  return 0;
}
