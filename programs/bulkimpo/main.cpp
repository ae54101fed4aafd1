// BULKIMPO: the import of one combined file whose lines each start with an entity code. The
// first start sorts the lines by entity into a record-manager work file; every start then moves
// the lines of the next entity into the per-run import file, makes that entity current and
// queues the single-entity import steps.
#include <string>

#include "lib/calc/flowlist.h"
#include "lib/calc/multientity.h"
#include "lib/entitydb/entities.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/entitylist.h"
#include "lib/entitydb/records.h"
#include "lib/system/btrieve.h"
#include "lib/system/btvcreate.h"
#include "lib/system/startup.h"
#include "lib/system/strnum.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"

namespace {

constexpr char kProgram[] = "BULKIMPO";
constexpr int kSortRecLen = 80;
constexpr int kCodeLen = 3;
constexpr int kTextLen = kSortRecLen - kCodeLen;
constexpr int kNameFields = 5;

std::string SortName() { return WorkDir() + "WKMLIN" + EnvText("WSID") + ".TMP"; }
std::string ImportName() { return WorkDir() + "WKMLIN" + EnvText("WSID") + ".IMP"; }

std::string Field10(int n) { return SysCtl().record.substr((n - 1) * 10, 10); }

int Call(int op, int& slot, std::string& rec, std::string& key, int keyNum = 0) {
  rec.resize(kSortRecLen, ' ');
  int len = kSortRecLen;
  return BtrieveFar(op, slot, rec.data(), len, key, keyNum);
}

int OpenSort(int& slot) {
  slot = 0;
  std::string rec, key = SortName();
  return Call(kOpOpen, slot, rec, key, kOpenAccelerated);
}

void CloseSort(int& slot) {
  std::string rec, key;
  if (slot != 0) Call(kOpClose, slot, rec, key);
  slot = 0;
}

int InsertTempRecord(int slot, std::string& rec) {
  std::string key;
  int st = Call(kOpInsert, slot, rec, key);
  if (st == kBtvDuplicateKey) st = 0;
  if (st != 0)
    ProgramException("Error writing Temporary Record: " + rec.substr(0, kCodeLen) + " " +
                         RTrimBlanks(rec.substr(kCodeLen)), st, kProgram);
  return st;
}

// An entity the combined file names must be in the group: one that is not ends the run
// before anything of the file is imported.
int KnownEntity(const std::string& code, std::string& lastChecked) {
  if (code == lastChecked) return 0;
  std::string rec(kEntityRecLen, ' ');
  SetField(rec, kEntCode, RTrimBlanks(code));
  int st = GetEntity(rec);
  if (st != 0) ProgramException("Error Reading Entity Record " + RTrimBlanks(code), st, kProgram);
  else lastChecked = code;
  return st;
}

int SortImportData(int fileNo) {
  StatusMessage("Sorting Data");
  std::string spec = BTFileSpec(kSortRecLen, 1, 1, 0, 0) + BTKeySpec(1, kCodeLen, 1, 0, 0, 0);
  int st = CreateBtrieveFile(SortName(), spec, 0);
  int slot = 0;
  if (st == 0) st = OpenSort(slot);
  std::string line, checked;
  while (st == 0) {
    bool atEnd = false;
    basic::Eof(fileNo, atEnd);
    if (atEnd) break;
    int rc = basic::LineInput(fileNo, line);
    if (rc == basic::kErrInputPastEnd) break;
    if (rc != 0) continue;  // a line that cannot be read is passed over
    line = QPLTrim(line);
    if (line.empty()) continue;
    std::string code = UpperAscii(line.substr(0, std::min<size_t>(kCodeLen, line.size())));
    code.resize(kCodeLen, ' ');
    std::string text = line.size() > kCodeLen ? QPRTrim(QPLTrim(line.substr(kCodeLen))) : "";
    text.resize(kTextLen, ' ');
    st = KnownEntity(code, checked);
    std::string rec = code + text;
    if (st == 0) st = InsertTempRecord(slot, rec);
  }
  CloseSort(slot);
  return st;
}

int OpenAndSortImport() {
  std::string name;
  for (int i = 0; i < kNameFields; ++i) name += Field10(kFldFileNameParam + i);
  name = RTrimBlanks(name);
  int no = basic::FreeFile();
  int err = no == 0 ? basic::kErrTooManyFiles : basic::Open(name, no, basic::Mode::Input);
  if (err != 0) {
    TrapModuleError(kProgram, err, 0);
    ProgramException("Error opening Import file" + name, err, kProgram);
    return err;
  }
  int st = SortImportData(no);
  if (st != 0) ProgramException("Error opening Temporary file.", st, kProgram);
  basic::Close(no);
  return st;
}

// The next entity's lines into the per-run import file; the records stay in the work file until
// the hand-over that queues their import is written (DeleteEntityRecords). code := the entity.
int BuildEntityImportFile(std::string& code) {
  int slot = 0;
  int st = OpenSort(slot);
  std::string rec, key;
  if (st == 0) st = Call(kOpGetFirst, slot, rec, key);
  if (st != 0) {
    CloseSort(slot);
    return st;
  }
  code = rec.substr(0, kCodeLen);
  std::string ent(kEntityRecLen, ' ');
  SetField(ent, kEntCode, RTrimBlanks(code));
  st = GetEntity(ent);
  if (st != 0) {
    ProgramException("Error Reading Entity Record " + RTrimBlanks(code), st, kProgram);
    CloseSort(slot);
    return st;
  }
  StatusMessage("Building Import File for - " + RTrimBlanks(code) + " - " + Field(ent, kEntName));
  SetCurrentEntity(ent, "");
  int no = basic::FreeFile();
  int err = no == 0 ? basic::kErrTooManyFiles : basic::Open(ImportName(), no, basic::Mode::Output);
  if (err != 0) {
    ProgramException("Error opening ASCII file" + ImportName(), err, kProgram);
    CloseSort(slot);
    return err;
  }
  int written = 0;
  while (st == 0 && rec.substr(0, kCodeLen) == code) {
    err = basic::PrintLine(no, RTrimBlanks(rec.substr(kCodeLen)));
    if (err != 0) {
      st = err;
      break;
    }
    ++written;
    st = Call(kOpGetNext, slot, rec, key);
  }
  CloseSort(slot);
  int closed = basic::Close(no);
  if (err == 0 && closed != 0) return closed;
  if (err != 0) return err;
  return written > 0 ? 0 : st;
}

// Removes the records of code from the work file (none left is no error).
int DeleteEntityRecords(const std::string& code) {
  if (RTrimBlanks(code).empty() || !basic::FileExists(SortName())) return 0;
  int slot = 0;
  int st = OpenSort(slot);
  while (st == 0) {
    std::string rec, key = code;
    st = Call(kOpGetEqual, slot, rec, key);
    if (st == 0) st = Call(kOpDelete, slot, rec, key);
  }
  CloseSort(slot);
  return BtvEndOfScan(st) ? 0 : st;
}

int Run() {
  InitScreen();
  const bool first = QPRTrim(QPLTrim(Field10(kFldRunProgress))).empty();
  if (!first && StepsStillQueued()) return 0;  // the last hand-over's steps run first

  int status = OpenDB();
  if (status != 0) ProgramException("Error opening Group Data", status, kProgram);
  if (status == 0 && first) {
    status = OpenAndSortImport();
    if (status == 0)
      SetSysCtlFld(kFldSavedUserContext,
                   SysCtlFld(kFldCurrentEntity).substr(0, 3) + SysCtlFld(kFldCurrentState).substr(0, 2), "");
  } else if (status == 0) {
    // The entity queued at the last hand-over: its records go now if that start was broken
    // off before it removed them.
    status = DeleteEntityRecords(Field10(kFldCurrentEntity).substr(0, kCodeLen));
  }
  std::string code;
  if (status == 0) status = BuildEntityImportFile(code);
  ShowStatusLine(0);

  FlowArray flow;
  int cur = 0, count = 0;
  FlowLoad(flow, cur, count);
  if (status == kBtvEndOfFile || status == kBtvKeyNotFound) {
    basic::Kill(SortName());
    basic::Kill(ImportName());
    FlowTruncate(flow, cur, count);
    FlowSave(flow, cur, count);
    const std::string saved = Field10(kFldSavedUserContext);
    if (!RTrimBlanks(saved).empty()) {
      SetSysCtlFld(kFldCurrentEntity, RTrimBlanks(saved.substr(0, 3)), "");
      SetSysCtlFld(kFldCurrentState, RTrimBlanks(saved.substr(3, 2)), "");
      SetSysCtlFld(kFldSavedUserContext, "", "");
      std::string rec(kEntityRecLen, ' ');
      SetField(rec, kEntCode, RTrimBlanks(saved.substr(0, 3)));
      int st = GetEntity(rec);
      if (st != 0) ProgramException("Error Reading Entity Record " + RTrimBlanks(saved.substr(0, 3)), st, kProgram);
      else SetCurrentEntity(rec, "");
    }
    SetSysCtlFld(kFldRunProgress, "", "W");
  } else if (status == 0) {
    FlowTruncate(flow, cur, count);
    if (first) FlowPush(flow, 36, 3, count, cur);
    for (int id : {72, 5004, 11, 901, 82, 5055}) FlowPush(flow, id, 3, count, cur);
    FlowSave(flow, cur, count);
    std::string name = ImportName();
    name.resize(kNameFields * 10, ' ');
    for (int i = 0; i < kNameFields; ++i)
      SetSysCtlFld(kFldFileNameParam + i, name.substr(static_cast<size_t>(i) * 10, 10), "");
    SetSysCtlFld(kFldRunProgress, "1", "W");
    // The hand-over is on disk: the entity's records are no longer to be taken.
    DeleteEntityRecords(code);
  } else {
    SetSysCtlFld(kFldRunProgress, "", "W");
  }
  CloseDB();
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
