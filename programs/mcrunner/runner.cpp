#include "programs/mcrunner/runner.h"

#include <vector>

#include "lib/calc/flowlist.h"
#include "lib/calc/mcoptions.h"
#include "lib/calc/reqcheck.h"
#include "lib/calc/structcheck.h"
#include "lib/entitydb/entities.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/records.h"
#include "lib/system/filesearch.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"
#include "programs/mcrunner/audittrail.h"
#include "programs/mcrunner/optdisplay.h"
#include "programs/mcrunner/workfile.h"

namespace {

constexpr char kProc[] = "MCRUNNER";
// What a refused push leaves in field 106: the flow list's own answer for a full list.
constexpr int kFlowListFull = 1;

std::string Fit(const std::string& s, size_t n) {
  std::string t = s.substr(0, std::min(n, s.size()));
  t.resize(n, ' ');
  return t;
}

std::string RJust(long n, size_t width) {
  std::string t = std::to_string(n);
  return t.size() >= width ? t : std::string(width - t.size(), ' ') + t;
}

// A fresh entity record holding only the code: a read that fails leaves no other entity's data
// behind.
std::string EntityBuffer(const std::string& code) {
  std::string rec(kEntityRecLen, ' ');
  SetField(rec, kEntCode, code);
  return rec;
}

// Fields 8, 3, 17, 128 and 129 from an entity record (memory only).
void MakeCurrent(const std::string& entity, const std::string& state, const std::string& rec) {
  std::string fed = Fit(Field(rec, kEntFedId), 10);
  std::string status = Fit(Field(rec, kEntStatusText), 13);
  SetSysCtlFld(kFldCurrentEntity, entity, "");
  SetSysCtlFld(kFldEntityFedId, fed.substr(0, 2) + fed.substr(3, 7), "");
  SetSysCtlFld(kFldCurrentState, state, "");
  SetSysCtlFld(kFldEntityStatusText, status.substr(0, 10), "");
  SetSysCtlFld(kFldEntityStatusTextTail, status.substr(10, 3), "");
}

struct Entry {
  int status = 0;
  bool auditOn = false;
  std::string code, description;
  int page = 1, taken = 0, total = 0;
  char letter = 'N';
  std::string missing;
  int workNo = 0, auditNo = 0;
  std::string workName, auditName;
  bool auditFailed = false;

  void Keep(int st) {
    if (status == 0) status = st;
  }
  void Fail(char failure) {
    if (letter == 'N') letter = failure;
  }
  // One audit line; the first failing write is told of and stops the audit trail.
  void Audit(const std::string& line) {
    if (auditNo == 0 || auditFailed) return;
    int err = basic::PrintLine(auditNo, line);
    if (err == 0) return;
    auditFailed = true;
    TrapModuleError(kProc, err, 0);
    Keep(ReportFileError("Error Writing to Multi-Calc Audit Trail:" + auditName, err, kProc));
  }
};

int OpenNumbered(const std::string& name, basic::Mode mode, int& fileNo) {
  fileNo = basic::FreeFile();
  if (fileNo == 0) return basic::kErrTooManyFiles;
  int err = basic::Open(name, fileNo, mode);
  if (err != 0) fileNo = 0;
  return err;
}

void CloseNumbered(int& fileNo) {
  if (fileNo != 0) basic::Close(fileNo);
  fileNo = 0;
}

// Drops whatever is queued after the running step.
void ClearQueuedSteps() {
  FlowArray flow;
  int cur = 0, count = 0;
  FlowLoad(flow, cur, count);
  FlowTruncate(flow, cur, count);
  FlowSave(flow, cur, count);
}

// The user's entity and state from field 234, with the entity's data (none for a blank code).
int RestoreUserContext(Entry& e) {
  const std::string saved = Fit(SysCtlFld(kFldSavedUserContext), 5);
  const std::string entity = RTrimBlanks(saved.substr(0, 3));
  const std::string state = RTrimBlanks(saved.substr(3, 2));
  std::string rec = EntityBuffer(entity);
  int st = 0;
  if (!entity.empty()) {
    st = GetEntity(rec);
    if (st != 0) {
      ProgramException("Error Reading Entity Data Base", st, kProc);
      rec = EntityBuffer(entity);
    }
  }
  MakeCurrent(entity, state, rec);
  e.Keep(st);
  return st;
}

void Complete(Entry& e) {
  ClearQueuedSteps();
  SetSysCtlFld(kFldRunProgress, std::string(10, ' '), "");
  SetSysCtlFld(kFldRunCounts, std::string(10, ' '), "");
  RestoreUserContext(e);
  SetSysCtlFld(kFldSavedUserContext, std::string(10, ' '), "");
  CloseNumbered(e.workNo);
  if (FindFirst(e.workName, 0) == 0) basic::Kill(e.workName);
  if (e.auditOn && Trace().LastRunTimeError == 0) {
    e.Audit(AuditClosingLine(TodayText(), NowText()));
    e.Audit(AuditRule());
  }
}

void SaveProgress(const Entry& e, char letter) {
  SetSysCtlFld(kFldRunProgress,
               e.code + " " + letter + (e.auditOn ? "1" : "0") + RJust(e.page, 4), "");
  SetSysCtlFld(kFldRunCounts, RJust(e.taken, 5) + RJust(e.total, 5), "");
}

// The checks of a request (audit flag on); options may get position 9 cleared.
void CheckRequest(Entry& e, const WorkRequest& rq, const std::string& structure,
                  std::string& options) {
  const char o2 = OptionAt(options, 2), o9 = OptionAt(options, 9), o12 = OptionAt(options, 12);
  std::string flags(3, '\0');
  bool structureChecked = false;
  std::string letter(1, e.letter);
  if (o2 == 'Y') {
    if (e.status == 0) {
      e.Keep(CheckStructure(rq.entity, structure, flags));
      structureChecked = true;
      if (e.status == 0 && flags[1] == 'N') e.Fail('S');
    }
  } else if (e.status == 0) {
    // The data check sets its letter in any case; it may only turn "N" into its failure.
    std::string found = "N";
    e.Keep(CheckForData(found, std::string(1, o12)));
    if (found != "N") e.Fail(found[0]);
  }
  if (rq.state != "FD") {
    if (e.letter == 'N' && (o12 == 'X' || o12 == 'Y' || o12 == 'V') && e.status == 0) {
      letter = "N";
      e.Keep(CheckStateCalc(letter, rq.state, std::string(1, o12)));
      if (letter != "N") e.Fail(letter[0]);
    }
    // Run after a failed check too, as the logic check always was; its answer never clears
    // an earlier failure.
    if (e.letter == 'N' && o12 != 'V') {
      letter = "N";
      e.Keep(CheckForSpecLogic(letter, rq.entity, rq.state, std::string(1, o2), e.missing));
      if (letter != "N") e.Fail(letter[0]);
    }
  } else {
    if (!structureChecked && e.status == 0) e.Keep(CheckStructure(rq.entity, structure, flags));
    // The affiliations schedule only for a top parent with members.
    if (o9 == 'Y' && !(flags[1] == 'Y' && flags[0] == 'N')) SetOptionAt(options, 9, 'N');
    if (o2 == 'N' && OptionAt(options, 4) == 'Y' && flags[2] == 'N') e.Fail('M');
  }
  if (e.status == 0)
    e.Keep(DisplayOptions(rq.entity, rq.state, options, e.auditNo, e.code, e.description));
  if (e.status == 0) e.Keep(DisplayStatus(e.taken, e.total));
}

// Queues the calculation steps and writes the control file; false when the flow list had no
// room (the request is then not taken).
bool HandOver(Entry& e, const std::string& options) {
  FlowArray flow;
  int cur = 0, count = 0;
  FlowLoad(flow, cur, count);
  FlowTruncate(flow, cur, count);
  struct Step {
    int id, state;
  };
  std::vector<Step> steps = {{75, 3}, {85, 4}, {6550, 3}, {6500, 3}};
  if (e.auditOn && OptionAt(options, 11) != ' ') steps.push_back({7000, 4});
  for (const Step& s : steps) {
    if (FlowPush(flow, s.id, s.state, count, cur) != 0) {
      ProgramException("Flow List Full - Multi-Calc Request Not Started", kFlowListFull, kProc);
      e.Keep(kFlowListFull);
      return false;
    }
  }
  FlowSave(flow, cur, count);
  std::string clc = WorkDir() + Fit(SysCtlFld(kFldManagerCode), 2) + "CLC" +
                    RTrimBlanks(Fit(SysCtlFld(kFldStationId), 3));
  int fileNo = 0;
  int err = OpenNumbered(clc, basic::Mode::Output, fileNo);
  if (err == 0) err = basic::PrintLine(fileNo, options);
  if (fileNo != 0) {
    int closed = basic::Close(fileNo);
    if (err == 0) err = closed;
  }
  if (err != 0) {
    TrapModuleError(kProc, err, 0);
    e.Keep(ReportFileError("Error Processing CalcControl File: " + clc, err, kProc));
  }
  return true;
}

void RequestLoop(Entry& e, const BatchWork& work) {
  bool loop = true;
  while (e.status == 0 && loop) {
    if (e.taken != 0 && e.auditOn) {
      e.Audit(RequestStatusText(e.letter, e.missing));
      e.Audit(AuditRule());
    }
    e.letter = 'N';
    e.missing.clear();
    if (e.taken == e.total) {
      Complete(e);
      break;
    }
    const WorkRequest rq = SplitRequest(work.requests[e.taken]);
    std::string options = rq.options;
    const std::string structure =
        rq.state == "FD" ? std::string{OptionAt(options, 6), OptionAt(options, 7)} : rq.state;

    std::string rec = EntityBuffer(rq.entity);
    if (e.status == 0) {
      int st = GetEntity(rec);
      if (st != 0) {
        ProgramException("Error Reading Entity Data Base", st, kProc);
        rec = EntityBuffer(rq.entity);
        e.Keep(st);
      }
    }
    if (e.auditOn) {
      if (e.taken % 10 == 0 && !e.auditFailed) {
        int err = AuditTrailHeader(e.code, e.description, e.page, e.auditNo, e.auditName);
        if (err != 0) e.auditFailed = true;
        e.Keep(err);
      }
      e.Audit(AuditRequestLine(rq.state, rq.entity, rec, NowText()));
    }
    MakeCurrent(rq.entity, rq.state, rec);
    if (e.auditOn) CheckRequest(e, rq, structure, options);

    ++e.taken;
    if (e.letter != 'N') continue;

    if (e.status == 0 && !HandOver(e, options)) {
      // The request stays the next one: it is taken again when the run goes on, and the
      // user's context is back meanwhile. Its block in the audit trail is closed by an empty
      // outcome line.
      --e.taken;
      if (e.auditOn) {
        e.Audit(RequestStatusText(' ', ""));
        e.Audit(AuditRule());
      }
      SaveProgress(e, ' ');
      RestoreUserContext(e);
      break;
    }
    SaveProgress(e, 'N');
    loop = false;
  }
}

}  // namespace

int ReportFileError(const std::string& message, int& error, const std::string& procName) {
  ProgramException(message, error, procName);
  int result = error;
  error = 0;
  return result;
}

int RunnerEntry() {
  Entry e;
  InitScreen();
  const std::string f218 = Fit(SysCtlFld(kFldRunProgress), 10);
  e.auditOn = TraceNumber(f218.substr(5, 1)) != 0;
  if (e.auditOn) ShowScreenTitle("Multiple Calculate/Print");

  int st = OpenEntityFiles();
  const bool dbOpen = st == 0;
  if (st != 0) {
    ProgramException("Error Opening Data Base", st, kProc);
    e.Keep(st);
  }

  BatchWork work;
  e.workName = WorkDir() + "WKBTCH" + EnvText("WSID") + ".TMP";
  if (e.status == 0) {
    int err = OpenNumbered(e.workName, basic::Mode::Input, e.workNo);
    if (err != 0) {
      TrapModuleError(kProc, err, 0);
      if (e.auditOn) {
        e.Keep(ReportFileError("Error Opening Multi-Calc Options File: " + e.workName, err, kProc));
      } else {
        e.Keep(-1);
      }
    } else {
      std::string problem;
      e.Keep(ReadBatchWork(e.workNo, e.workName, work, problem));
    }
  }

  const bool firstEntry = RTrimBlanks(f218.substr(0, 5)).empty();
  const std::string f219 = Fit(SysCtlFld(kFldRunCounts), 10);
  if (e.status == 0 && !firstEntry) {
    // A file of another run (or of none) under the run's name: nothing of it is taken.
    const int taken = TraceNumber(f219.substr(0, 5)), total = TraceNumber(f219.substr(5, 5));
    if (f218.substr(0, 3) != work.code || total != static_cast<int>(work.requests.size()) ||
        taken < 0 || taken > total) {
      TrapModuleError(kProc, kBadWorkFile, 0);
      ProgramException("Multi-Calc Options File Is Not This Run's: " + e.workName, kBadWorkFile,
                       kProc);
      e.Keep(kBadWorkFile);
    }
  }

  if (e.status == 0) {
    e.code = work.code;
    e.description = work.description;
    e.auditName = AuditTrailFileName(e.code);
    const basic::Mode mode = firstEntry ? basic::Mode::Output : basic::Mode::Append;
    if (e.auditOn) {
      int err = OpenNumbered(e.auditName, mode, e.auditNo);
      if (err != 0) {
        TrapModuleError(kProc, err, 0);
        e.Keep(ReportFileError("Error Opening Multi-Calc Audit File: " + e.auditName, err, kProc));
      }
    }
  }

  if (e.status == 0) {
    if (firstEntry) {
      // A stale result of an earlier program says nothing about this run: only a re-entry
      // reads field 106.
      e.page = 1;
      e.taken = 0;
      e.total = static_cast<int>(work.requests.size());
      SetSysCtlFld(kFldSavedUserContext,
                   Fit(SysCtlFld(kFldCurrentEntity), 3) + Fit(SysCtlFld(kFldCurrentState), 2), "");
    } else {
      e.letter = f218[4];
      e.page = TraceNumber(f218.substr(6, 4));
      e.taken = TraceNumber(f219.substr(0, 5));
      e.total = TraceNumber(f219.substr(5, 5));
      if (TraceNumber(SysCtlFld(kFldLastProgramStatus)) != 0) {
        e.letter = 'E';
        e.taken = e.total;
      }
    }
    RequestLoop(e, work);
  }

  CloseNumbered(e.auditNo);
  CloseNumbered(e.workNo);
  if (dbOpen) {
    st = CloseEntityFiles();
    if (st != 0) {
      ProgramException("Error Closing Data Base", st, kProc);
      e.status += st;
    }
  }
  // A failed entry queues nothing: the steps after it would run on a request never handed
  // over.
  if (e.status != 0) ClearQueuedSteps();
  SetSysCtlFld(kFldLastProgramStatus, NumText(e.status), "W");
  return e.status;
}
