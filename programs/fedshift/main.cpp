// FEDSHIFT: the fedmove over a selection of entities, one entity per start. Each start writes
// the outcome of the previous entity into the audit log, takes the next marked entity under its
// data-entry lock and queues the single-entity fedmove steps; the last start shows the log.
#include <ctime>
#include <string>

#include "lib/calc/flowlist.h"
#include "lib/calc/multientity.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/entitylist.h"
#include "lib/system/startup.h"
#include "lib/system/strnum.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/transfer/viewer.h"
#include "lib/ui/codelist.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"

namespace {

constexpr char kProgram[] = "FEDSHIFT";
constexpr char kMain[] = "FEDSHIFT(Main Module)";
const std::string kEntityLead = " FedMoving Entity:  ";
const std::string kUnder(23, ' ');  // the lead and a code: continuation lines line up

std::string Wsid() { return EnvText("WSID"); }
std::string AuditName() { return PrintDir() + "WRK" + Wsid() + "HN_.TMP"; }
std::string ViewName() { return PrintDir() + "WRK" + Wsid() + "HN_.OUT"; }

std::string Now(const char* format) {
  char buf[16];
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

int Write(int fileNo, const std::string& line) { return basic::PrintLine(fileNo, line); }

// The page header; page is counted on after it.
int AuditTrailHeader(int& page, int fileNo, const std::string& fileName) {
  Trace().ModuleTraceName = std::string(kProgram) + "(AuditTrailHeader)";
  const std::string lines[] = {
      std::string(1, '\f'),
      "DATE: " + Now("%m-%d-%Y") + std::string(8, ' ') + "MULTIPLE FED MOVE AUDIT REPORT" +
          std::string(14, ' ') + "GROUP: " + SysCtlFld(kFldCurrentGroup).substr(0, 3),
      "TIME: " + Now("%H:%M:%S") + std::string(54, ' ') + "WSID: " + Wsid() + "/" +
          SysCtlFld(kFldStationId).substr(0, 3),
      std::string(71, ' ') + "PAGE " + std::to_string(page),
      std::string(80, '-'),
  };
  for (const std::string& l : lines) {
    int err = Write(fileNo, l);
    if (err != 0) {
      ProgramException("Error Writing to Multiple Fedmove Audit Trail:" + fileName, err,
                       "AuditTrailHeader");
      return err;
    }
  }
  ++page;
  return 0;
}

// The result block of the entity whose steps ran, by their outcome in field 106.
int ResultBlock(int fileNo, const std::string& entity, int lastStatus) {
  std::string first = kEntityLead + entity, next;
  switch (lastStatus) {
    case 0: first += " ****** Fedmove  Completed ******"; break;
    case 1:
      first += " ******* QAA Transform Warning ******";
      next = kUnder + " ***** Fedmove Complete Except For QAA *****";
      break;
    case 2:
      first += " ***** Fatal QTD Transform Error ****";
      next = kUnder + " ***** Fedmove Not Complete *****";
      break;
    default:
      first += " ***** Fatal Transform Error ****";
      next = kUnder + " ***** Fedmove Not Complete *****";
      break;
  }
  int err = Write(fileNo, first);
  if (err == 0 && !next.empty()) err = Write(fileNo, next);
  if (err == 0 && !next.empty()) err = Write(fileNo, "");
  return err;
}

int InUseBlock(int fileNo, const std::string& entity) {
  int err = Write(fileNo, kEntityLead + entity + kUnder + " ****** Entity Data in Use ******");
  if (err == 0) err = Write(fileNo, kUnder + " ***** Fedmove Not Complete *****");
  return err;
}

int Run() {
  InitScreen();
  std::string entity = RTrimBlanks(SysCtlFld(kFldCurrentEntity));
  int slot = RunProgressSlot();
  const int lastStatus = static_cast<int>(FastVal(SysCtlFld(kFldLastProgramStatus)));
  const std::string audit = AuditName();
  // Steps queued at the last hand-over that have not run yet run first: this start leaves the
  // run as it stands (a run broken off after the hand-over is started again at its steps).
  if (slot != 0 && StepsStillQueued()) return 0;

  int status = OpenEntityFiles();
  if (status != 0) ProgramException("Error Opening Group Database", status, kMain);

  ListControl lc = EntityListControl(2);
  const bool first = slot == 0;
  if (status == 0 && first) {
    basic::Kill(audit);
    std::string sel = entity;
    int rc = SelectEntities(sel, "Select Entity(s)", lc, true);
    slot = lc.slot;
    SetSysCtlFld(kFldSavedUserContext,
                 SysCtlFld(kFldCurrentEntity).substr(0, 3) + SysCtlFld(kFldCurrentState).substr(0, 2), "");
    if (rc == 0) {
      // In memory: the run starts on disk with the hand-over of its first entity, so that a
      // start broken off before it is a first entry again rather than a re-entry that would
      // report the user's own entity.
      SetSysCtlFld(kFldRunProgress, RunProgressText(slot), "");
    } else if (rc == kListEsc) {
      status = -1;
    } else {
      status = rc;
      ProgramException("Error Creating Entity Table", rc, kMain);
    }
  } else if (status == 0) {
    lc.slot = slot;
    std::string code, mark, desc;
    int index = 0;
    status = SetCodeList(kCLReopen, code, mark, desc, index, lc.slot);
    if (status != 0) ProgramException("Error Opening Entity Table", status, kMain);
    // The entity whose steps ran loses its mark here if the start that took it was broken off
    // between its hand-over and the unmarking.
    if (status == 0) status = UnmarkEntity(slot, entity, kProgram);
  }

  int auditNo = 0;
  if (status == 0) {
    auditNo = basic::FreeFile();
    status = auditNo == 0 ? basic::kErrTooManyFiles : basic::Open(audit, auditNo, basic::Mode::Append);
    if (status != 0) {
      TrapModuleError(kProgram, status, 0);
      auditNo = 0;
    }
  }
  if (status == 0) {
    if (first) {
      int page = 1;
      status = AuditTrailHeader(page, auditNo, audit);
    } else {
      status = ResultBlock(auditNo, entity, lastStatus);
      if (status != 0) TrapModuleError(kProgram, status, 0);
      // Blanked on disk with the hand-over below: a start broken off before it reports the
      // same outcome again instead of a completed fedmove.
      if (lastStatus != 0) SetSysCtlFld(kFldLastProgramStatus, "", "");
    }
  }

  bool taken = false;
  for (bool again = status == 0; again && status == 0;) {
    again = false;
    status = ProcessEntTable(slot, "Transferring: ", kProgram);
    if (status == 0) {
      std::string code = RTrimBlanks(SysCtlFld(kFldCurrentEntity));
      again = LockData(code, kDataLockFedmove) != 0;
      if (again) {
        InUseBlock(auditNo, code);
        status = UnmarkEntity(slot, code, kProgram);
      } else {
        taken = true;
      }
    }
  }
  if (auditNo != 0) basic::Close(auditNo);

  FlowArray flow;
  int cur = 0, count = 0;
  if (FlowLoad(flow, cur, count) == 0) FlowTruncate(flow, cur, count);
  if (status == 0 && taken) {
    FlowPush(flow, 82, 4, count, cur);
    FlowPush(flow, 316, 3, count, cur);
    FlowPush(flow, 901, 4, count, cur);
    FlowPush(flow, 5012, 3, count, cur);
    std::string qvp = EnvText("QVP");
    if (OtherSysCtlFld(qvp, "PN", "TL", kFldFileSuffix) == SysCtlFld(kFldFileSuffix))
      FlowPush(flow, 5001, 3, count, cur);
  }

  if (status != 0) {
    if (status == -1) {
      std::string code, mark, desc;
      int index = 0;
      if (lc.slot != 0) SetCodeList(kCLDelete, code, mark, desc, index, lc.slot);
      RestoreUserContext(kProgram);
    }
    SetSysCtlFld(kFldRunProgress, "", "W");
    if (basic::FileExists(audit)) {
      std::string report = audit, view = ViewName(), title = "View Fedmove Audit Log";
      int width = 80, mode = 0;
      ViewFile(report, view, width, mode, title);
      basic::Kill(audit);
    }
  }

  FlowSave(flow, cur, count);
  ShowStatusLine(0);
  SetSysCtlFld(kFldLastProgramStatus, "", "W");  // also stores the flow list and the entity
  if (status == 0 && taken) {
    // The hand-over is on disk: now the entity is no longer to be taken.
    UnmarkEntity(slot, RTrimBlanks(SysCtlFld(kFldCurrentEntity)), kProgram);
    std::string code, mark, desc;
    int index = 0;
    lc.slot = slot;
    SetCodeList(kCLClose, code, mark, desc, index, lc.slot);
  }
  CloseEntityFiles();
  return 0;
}

}  // namespace

int main() {
  StartProgramOrExit(kProgram);
  ResetEntityDbState();
  try {
    Run();
  } catch (...) {
    TrapModuleError(kProgram, 51, 0);
  }
  return EndProgram(kProgram, false);
}
