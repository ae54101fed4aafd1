/*
 * Brings a program up from clean module states and passes control to the next one. At start the
 * WSID check comes first, then the resets, then common data from the preceding program is loaded
 * into SysCtl. At the end the same items are packed again and the return program named among them
 * is run in place of this one.
 */
#include "lib/system/startup.h"

#include <cstdio>
#include <cstdlib>

#include "lib/system/btrieve.h"
#include "lib/system/criterr.h"
#include "lib/system/dosfile.h"
#include "lib/system/filesearch.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "platform/device/critical_error.h"
#include "platform/dos/basicfile.h"
#include "platform/dos/files.h"
#include "platform/dos/path.h"
#include "platform/process/run.h"
#include "platform/screen/screen.h"

namespace {

// The handed-over items must fit this program's record before any of them is taken.
int CheckCommonData(const proc::CommonData& d, std::string& message) {
  // Fields are addressed by fixed offsets in the record, so any other length is refused.
  if (d.record.size() != static_cast<size_t>(kSysCtlRecordLen)) {
    message = "the handed-over common data is damaged (record of " +
              std::to_string(d.record.size()) + " characters)";
    return -1;
  }
  // A nonzero number marks the control file as loaded, and LoadSysCtl then skips its search;
  // without a name there would be no file to write changes to.
  if (d.fileNo < 0 || (d.fileNo != 0 && d.fileName.empty())) {
    message = "the handed-over common data is damaged (control file marker)";
    return -1;
  }
  if (!d.fileName.empty()) {
    // The name is split at the first dot. A missing or empty extension passes, but the base is
    // checked in either case.
    size_t dot = d.fileName.find('.');
    std::string base = d.fileName.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : d.fileName.substr(dot + 1);
    if (!dos::IsValidNamePart(base) || (!ext.empty() && !dos::IsValidNamePart(ext))) {
      message = "the handed-over common data is damaged (control file name)";
      return -1;
    }
  }
  return 0;
}

int TakeOverCommonData(std::string& message) {
  std::string path = EnvText(proc::kCommonEnv);
  // No hand-over is a normal start: SysCtl stays as reset, and the control file is searched for on
  // first use.
  if (path.empty()) return 0;
  proc::CommonData d;
  if (proc::TakeCommonFile(path, d, message)) return -1;
  unsetenv(proc::kCommonEnv);  // taken: children must not look for it
  if (CheckCommonData(d, message)) return -1;
  // Nothing is copied before all checks have passed, so refused data never mixes with the state.
  auto& s = SysCtl();
  s.record = d.record;
  s.SysCtlFileNo = d.fileNo;
  s.SysCtlFileName = d.fileName;
  s.ChainFlag = d.chainFlag;
  s.ReturnProgram = d.returnProgram;
  return 0;
}

}  // namespace

int CheckWsid(const std::string& wsid, std::string& message) {
  if (wsid.empty() || dos::IsValidNamePart(wsid)) return 0;
  message = "WSID \"" + wsid +
            "\" cannot be part of a file name (no wildcards, separators, blanks or characters "
            "DOS does not allow); set WSID to the workstation id, for example 01";
  return -1;
}

void ResetAllModules() {
  // The system modules go first, so a registered reset finds them already at their start.
  ResetSystemModules();
  RunRegisteredResets();
}

void ResetSystemModules() {
  dos::ResetHandles();
  device::ResetCriticalState();
  basic::ResetBasicFiles();
  ResetBtrieveState();
  ResetCriticalError();
  ResetFileSearch();
  ResetDosFileState();
  ResetSysCtlState();
  ResetTraceState();
}

int StartProgram(const std::string& traceName, std::string& message) {
  if (CheckWsid(EnvText("WSID"), message)) return -1;
  ResetAllModules();
  if (TakeOverCommonData(message)) {
    ResetSysCtlState();
    return -1;
  }
  // Must follow the take-over, because without TESTFLAG the level comes from field 12 of the
  // record.
  InitTraceLevel();
  Trace().ProcTraceName = traceName;
  return 0;
}

void StartProgramOrExit(const std::string& traceName) {
  std::string message;
  if (StartProgram(traceName, message) == 0) return;
  fprintf(stderr, "%s: %s\n", traceName.c_str(), message.c_str());
  std::exit(kStartRefusedExitCode);
}

int RunProgramInPlace(const std::string& dosProgram, const std::vector<std::string>& args,
                      std::string& message) {
  // Reads the state as it stands; going through SysCtlFld could load the control file as a side
  // effect.
  const auto& s = SysCtl();
  proc::CommonData d;
  d.record = s.record;
  d.fileNo = s.SysCtlFileNo;
  d.fileName = s.SysCtlFileName;
  d.chainFlag = s.ChainFlag;
  d.returnProgram = s.ReturnProgram;
  // The terminal is handed back (and the last screen dumped) just before the exec.
  proc::SetBeforeExecHook(scr::Close);
  return proc::RunInPlace(dosProgram, args, d, EnvText("WSID"), message);
}

int EndProgram(const std::string& programName, bool failed) {
  const std::string next = SysCtl().ReturnProgram;
  // The failed flag counts only here: it is not passed on to a return program.
  if (next.empty()) return failed ? kProgramFailedExitCode : 0;
  std::string message;
  RunProgramInPlace(next, {}, message);  // returns only when it failed
  fprintf(stderr, "%s: cannot run %s: %s\n", programName.c_str(), next.c_str(), message.c_str());
  return kProgramFailedExitCode;
}
