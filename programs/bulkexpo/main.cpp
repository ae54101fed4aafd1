// BULKEXPO: the export of a selection of entities into one file, one entity per start. Each
// start appends the previous entity's export, its lines prefixed with the entity code, to the
// user's file, takes the next marked entity and queues the single-entity export into a
// temporary file of the workstation.
#include <string>
#include <vector>

#include "lib/calc/flowlist.h"
#include "lib/calc/multientity.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/entitylist.h"
#include "lib/system/startup.h"
#include "lib/system/strnum.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/system/wiring.h"
#include "lib/ui/codelist.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"

namespace {

constexpr char kProgram[] = "BULKEXPO";
constexpr char kMain[] = "BULKEXPO(Main Module)";
constexpr int kNameFields = 5;
constexpr int kSavedFileName = 193;  // 193-197: the user's export file for the whole run

std::string Joined(int firstField) {
  std::string s;
  for (int i = 0; i < kNameFields; ++i) s += SysCtl().record.substr((firstField + i - 1) * 10, 10);
  return RTrimBlanks(s);
}

void SetJoined(int firstField, std::string name, const std::string& lastMode) {
  name.resize(kNameFields * 10, ' ');
  for (int i = 0; i < kNameFields; ++i)
    SetSysCtlFld(firstField + i, name.substr(static_cast<size_t>(i) * 10, 10),
                 i == kNameFields - 1 ? lastMode : "");
}

std::string TempExportName() { return TempDir() + "WKMEXP" + EnvText("WSID") + ".TMP"; }

int ListOp(int op, int& slot) {
  std::string code, mark, desc;
  int index = 0;
  return SetCodeList(op, code, mark, desc, index, slot);
}

// The last line of a text file ("" when it has none).
std::string LastLine(const std::string& name) {
  int no = basic::FreeFile();
  if (no == 0 || basic::Open(name, no, basic::Mode::Input) != 0) return "";
  std::string line, last;
  while (basic::LineInput(no, line) == 0) last = line;
  basic::Close(no);
  return last;
}

int AppendToExpFile(const std::string& entity) {
  const std::string proc = std::string(kProgram) + "(AppendToExpFile%)";
  Trace().ModuleTraceName = proc;
  const std::string temp = TempExportName(), user = Joined(kSavedFileName);
  int in = basic::FreeFile();
  int err = in == 0 ? basic::kErrTooManyFiles : basic::Open(temp, in, basic::Mode::Input);
  if (err != 0) {
    ProgramException("Error Opening File: " + temp, err, proc);
    return err;
  }
  std::vector<std::string> lines;
  std::string line;
  while (basic::LineInput(in, line) == 0) lines.push_back(entity + " " + RTrimBlanks(line));
  if (lines.empty()) lines.push_back(entity + " ");
  basic::Close(in);
  // A start broken off after the append and before its hand-over must not append the entity a
  // second time: its block, written in one piece, already ends the file.
  if (LastLine(user) == lines.back() && lines.back().rfind(entity + " ", 0) == 0) return 0;
  int out = basic::FreeFile();
  err = out == 0 ? basic::kErrTooManyFiles : basic::Open(user, out, basic::Mode::Append);
  if (err != 0) {
    ProgramException("Error Opening File: " + user, err, proc);
    return err;
  }
  std::string block;
  for (const std::string& l : lines) block += l + "\r\n";
  err = basic::Print(out, block);
  int closed = basic::Close(out);
  if (err == 0) err = closed;
  if (err != 0) ProgramException("Error Opening File: " + user, err, proc);
  return err;
}

// The hook of the entity selection for printing: the chosen entities into the entity-print
// control file. No path of BULKEXPO reaches that selection.
int BulkExpoEtpInit(ListControl& lc) {
  const std::string name = WorkDir() + SysCtlFld(kFldManagerCode) + "ETP" + SysCtlFld(kFldStationId);
  int no = basic::FreeFile();
  if (no != 0 && basic::Open(name, no, basic::Mode::Output) == 0) {
    std::string code, mark, desc;
    int count = 0;
    SetCodeList(kCLCount, code, mark, desc, count, lc.slot);
    for (int i = 1; i <= count; ++i) {
      int index = i;
      if (SetCodeList(kCLGetEntry, code, mark, desc, index, lc.slot) != 0) continue;
      if (!mark.empty() && mark[0] == kCodeListMarked) basic::PrintLine(no, RTrimBlanks(code) + " C");
    }
    basic::Close(no);
  }
  int st = ListOp(kCLDelete, lc.slot);
  if (st != 0) ProgramException("Error writing ETP file:" + name, st, "EtpInit");
  return st;
}

int Run() {
  InitScreen();
  const std::string entity = RTrimBlanks(SysCtlFld(kFldCurrentEntity));
  const std::string progress = SysCtl().record.substr((kFldRunProgress - 1) * 10, 10);
  int slot = RunProgressSlot();
  const int stateFlag =
      SysCtlFld(kFldManagerCode) == "JR" ? static_cast<int>(FastVal(progress.substr(9, 1))) : 1;
  const int lastStatus = static_cast<int>(FastVal(SysCtlFld(kFldLastProgramStatus)));
  if (slot != 0 && StepsStillQueued()) return 0;  // the last hand-over's step runs first

  int status = OpenEntityFiles();
  if (status != 0) ProgramException("Error Opening Group Database", status, kMain);
  const std::string logName = SysCtlFld(kFldCurrentEntity) + SysCtlFld(kFldCurrentState) + "XA_.QVP";
  if (lastStatus != 0 && lastStatus != 1) {
    ShowMessage("Processing terminated.  Please review the Exceptions Log (" + logName + ")");
    status = -1;
    if (slot != 0) ListOp(kCLReopen, slot);
  } else if (lastStatus == 1) {
    ShowMessage("Warning, non-fatal error.  Please review the Exceptions Log (" + logName + ").");
  }

  ListControl lc = EntityListControl(2);
  if (status == 0 && slot == 0) {
    std::string sel = entity;
    int rc = SelectEntities(sel, "Select Entity(s)", lc, false);
    slot = lc.slot;
    if (rc == 0) {
      const std::string name = Joined(kFldFileNameParam);
      int no = basic::FreeFile();
      int err = name.empty() ? basic::kErrBadFileName
                : no == 0    ? basic::kErrTooManyFiles
                             : basic::Open(name, no, basic::Mode::Output);
      basic::Close(no);
      if (err != 0) {
        // A file that cannot be written ends the run before any entity is exported.
        ProgramException("Error Opening File: " + name, err, kMain);
        status = err;
        ListOp(kCLDelete, slot);
      } else {
        for (int i = 0; i < kNameFields; ++i)
          SetSysCtlFld(kSavedFileName + i, SysCtlFld(kFldFileNameParam + i), "");
        SetSysCtlFld(kFldSavedUserContext,
                     SysCtlFld(kFldCurrentEntity).substr(0, 3) + SysCtlFld(kFldCurrentState).substr(0, 2), "");
        // In memory: the run reaches the disk with its first hand-over, so that a start broken
        // off before it is a first start again.
        SetSysCtlFld(kFldRunProgress, RunProgressText(slot, progress[9]), "");
      }
    } else if (rc == kListEsc) {
      status = -1;
    } else {
      status = rc;
      ProgramException("Error Creating Entity Table", rc, kMain);
    }
  } else if (status == 0) {
    status = ListOp(kCLReopen, slot);
    if (status != 0) ProgramException("Error Opening Entity Table", status, kMain);
    if (status == 0) status = UnmarkEntity(slot, entity, kProgram);
    if (status == 0) status = AppendToExpFile(entity);
  }
  if (status == 0) status = ProcessEntTable(slot, "Exporting: ", kProgram);

  FlowArray flow;
  int cur = 0, count = 0;
  if (FlowLoad(flow, cur, count) == 0) FlowTruncate(flow, cur, count);
  basic::Kill(TempExportName());
  std::string tempName = TempExportName();
  if (status == 0) {
    FlowPush(flow, stateFlag != 0 ? 5005 : 5006, 3, count, cur);
  } else {
    if (status == -1 && slot != 0) ListOp(kCLDelete, slot);
    tempName.clear();
    if (status == -1) RestoreUserContext(kProgram);
    SetSysCtlFld(kFldRunProgress, "", "W");
  }
  FlowSave(flow, cur, count);
  ShowStatusLine(0);
  SetJoined(kFldFileNameParam, tempName, "W");  // also stores the flow list and the entity
  if (status == 0) {
    UnmarkEntity(slot, RTrimBlanks(SysCtlFld(kFldCurrentEntity)), kProgram);
    ListOp(kCLClose, slot);
  }
  CloseEntityFiles();
  return 0;
}

}  // namespace

int main() {
  Wire(EntityListHooks{.EtpInit = BulkExpoEtpInit});
  StartProgramOrExit(kProgram);
  ResetEntityDbState();
  try {
    Run();
  } catch (...) {
    TrapModuleError(kProgram, 51, 0);
  }
  return EndProgram(kProgram, false);
}
