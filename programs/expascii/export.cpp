/*
 * Runs one export from start to end: the source text picks the output kind, the states and the
 * screens, the files are opened, and RunExportWalk gets them with two callbacks, one that chooses
 * screens and one that writes the output array to the ASCII file. A failure before the cleanup
 * goes through FatalExit and does not come back; cleanup failures are gathered in a status
 * instead. Field 106 ends as "0" for a good run and "2" for a failed one.
 */
#include "programs/expascii/export.h"

#include <cstdlib>

#include "lib/system/btrieve.h"
#include "lib/system/strnum.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/taxdata/guidefile.h"
#include "lib/taxdata/screens.h"
#include "lib/transfer/asciiout.h"
#include "lib/transfer/exclog.h"
#include "lib/transfer/exportwalk.h"
#include "lib/transfer/transform.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"

const char kExportTraceName[] = "EXPASCII";

namespace {

// A kind other than "1" and "2" falls through to the QAA file. CloseKindTransform must branch the
// same way, or the file opened here is not the one closed.
int OpenKindTransform(const std::string& kind) {
  if (kind == "1") return OpenImpExpFile();
  if (kind == "2") return OpenQtdClcFile();
  return OpenQaaClcFile();
}

int CloseKindTransform(const std::string& kind) {
  if (kind == "1") return CloseImpExpFile();
  if (kind == "2") return CloseQtdClcFile();
  return CloseQaaClcFile();
}

// The fatal ending: the entry, the summary, every file closed, field 106 "2".
[[noreturn]] void FatalExit(const std::string& message, int code, const std::string& record) {
  TransformErrorLog(kLogEntry, kLogFatal, code, message, record);
  TransformErrorLog(kLogSummary, 0, 0, "", "");
  SetSysCtlFld(106, "2", "W");
  EndTransfer();
}

std::string FileNameParam() {
  std::string name;
  for (int f = 163; f <= 167; ++f) name += SysCtlFld(f);
  return name;
}

}  // namespace

ExportSource ParseExportSource(const std::string& source) {
  // Three characters are needed because s[1] and s[2] are read below. "104" gives kind "1",
  // stateOnly false and set 4; "31" gives kind "3", stateOnly true and set 0, since a blank is not
  // a digit.
  const std::string s = Fit(source, 3);
  ExportSource out;
  out.kind = s.substr(0, 1);
  out.stateOnly = s[1] == '1';
  out.recordSet = s[2] >= '0' && s[2] <= '9' ? s[2] - '0' : 0;
  return out;
}

// Sets 0 and 5 to 9 share the default branch. Under set 1, screen 2 of an SE guide is exported
// unless the manager is HN; set 3 makes the same SE test without looking at the manager.
bool ExportScreenSelected(int recordSet, const std::string& manager, const std::string& state,
                          int screen) {
  const bool hn = manager == "HN", se = state == "SE";
  switch (recordSet) {
    case 1: return screen == 1 || screen == 99 || ((screen == 2 || screen == 3) && !hn && se);
    case 2: return screen == 1 || screen == 7;
    case 3: return screen == 98 || ((screen == 2 || screen == 3) && se);
    case 4:
      for (int s : {1, 2, 3, 5, 6, 13, 14, 17, 19, 98})
        if (screen == s) return true;
      return false;
    default:
      if (screen == 97) return false;
      if (screen == 12 || screen == 18 || screen == 20 || (screen >= 26 && screen <= 47))
        return !hn;
      return true;
  }
}

std::string ExportFileName(const std::string& kind, const std::string& fileNameParam) {
  if (kind == "1") return fileNameParam;
  return WorkDir() + SysCtlFld(18) + (kind == "2" ? "Q_D" : "Q_A") + SysCtlFld(21) + ".DIS";
}

void RunExport(const std::string& sourceText) {
  const ExportSource source = ParseExportSource(sourceText);
  const std::string& kind = source.kind;
  TransformErrorLog(kLogCreate, 0, 0, "", "");
  std::string fedId = SysCtlFld(3);
  const std::string manager = SysCtlFld(18), state = SysCtlFld(17);
  SysCtlFld(21);

  if (int rc = OpenKindTransform(kind)) FatalExit("Error opening transform database", rc, "");
  const std::string outName = ExportFileName(kind, FileNameParam());
  const int outNo = basic::FreeFile();
  // File number 0 means none is free; it becomes an error code here so that it ends on the same
  // path as a failed open.
  int rc = outNo == 0 ? basic::kErrTooManyFiles : basic::Open(outName, outNo, basic::Mode::Output);
  if (rc == 0 && kind == "3") rc = basic::PrintLine(outNo, "");
  if (rc != 0) {
    TrapModuleError(kExportTraceName, rc, 0);
    FatalExit("Error opening output ASCII file", rc, " File name = " + outName);
  }

  BEFileCtl be;
  std::string beName;
  rc = OpenBEFile(0, be, beName, 0);
  if (rc == 0) rc = GetBEData(be, fedId);
  if (rc != 0) FatalExit("Error opening screen record file.", rc, " File name = " + Fit(beName, 30));
  SDFileCtl sd;
  std::string sdName;
  rc = OpenSDFile(0, sd, sdName, -2);
  if (rc != 0) FatalExit("Error opening screen description file.", rc, " File name = " + sdName);

  // The manager is tested before stateOnly, so source "21" under JR still exports both the current
  // state and SE.
  std::vector<std::string> states;
  if (manager == "HN") {
    states = {state};
  } else if (kind != "1" && manager == "JR") {
    states = {state, "SE"};
  } else if (source.stateOnly) {
    states = {state};
  } else {
    if (int r = LoadInstalledStates(states)) FatalExit("Error loading installed states.", r, "");
    if (states.empty()) FatalExit("No states installed in state database.", 0, "");
  }

  OutputArray array;
  if (int r = ClearOutputArray(array)) FatalExit("Error clearing output array.", r, "");
  ExportWalk walk;
  walk.be = &be;
  walk.sdSlot = sd.slot;
  walk.fedId = fedId;
  walk.states = states;
  walk.kind = kind;
  walk.allMappings = kind == "3" && manager == "JR";
  walk.selected = [&](const std::string& guideState, int screen) {
    return ExportScreenSelected(source.recordSet, manager, guideState, screen);
  };
  // Nothing is written from array after RunExportWalk returns, so a record still in it at that
  // point does not reach the file.
  walk.flush = [&](OutputArray& a) {
    ExportWalkFailure f;
    f.status = WriteOutputAsAscii(outNo, a);
    if (f.status != 0) f.message = "Error writing to output array.";
    return f;
  };
  const ExportWalkFailure failure = RunExportWalk(walk, array);
  if (failure.status != 0) FatalExit(failure.message, failure.status, failure.record);

  // From here on an error no longer stops the run: the remaining files are still closed, and
  // status keeps the first error it was given.
  int status = 0;
  if (kind == "1")
    for (int f = 163; f <= 167; ++f) SetSysCtlFld(f, "", "");
  std::string none;
  if (int r = OpenBEFile(1, be, none, -2)) {
    TransformErrorLog(kLogEntry, kLogFatal, r, "Error closing BE File ", " File name = " + beName);
    status = r;
  }
  OpenSDFile(1, sd, sdName, 0);
  if (int r = basic::Close(outNo); r != 0 && status == 0) status = r;
  if (int r = CloseKindTransform(kind); r != 0 && status == 0) status = r;

  // A cleanup error takes precedence over a run-time error noted in Trace; either one marks the
  // run as failed even if records have been written.
  if (status != 0) {
    TransformErrorLog(kLogEntry, kLogFatal, status, "Bad Status at Export CleanUp.", "");
    SetSysCtlFld(106, "2", "W");
  } else if (Trace().LastRunTimeError != 0) {
    TransformErrorLog(kLogEntry, kLogFatal, Trace().LastRunTimeError, "Error detected in export.", "");
    SetSysCtlFld(106, "2", "W");
  } else {
    SetSysCtlFld(106, "0", "W");
  }
  TransformErrorLog(kLogSummary, 0, 0, "", "");
  StatusMessage("");
  EndTransfer();
}

void EndExportAfterError(int err) {
  TrapModuleError(kExportTraceName, err, 0);
  FatalExit("Error detected in export.", err, "");
}
