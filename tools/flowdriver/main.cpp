// flowdriver: whatever starts the system's programs and consumes the flow list, for the demo
// and the tests. It stands where the managers' menu stood: it starts a program, then runs the
// program of each entry the flow list makes current, one after another, until no step is left.
//
//   flowdriver ID                 start the program of ID (the flow list must be empty), then
//                                 follow the list
//   flowdriver ID/STATE ...       push these entries onto the empty list, as a program that
//                                 queues steps does, then follow the list from its start
//   flowdriver                    go on with the stored list: run its current entry, then follow
//
// It runs in the work directory of the workstation (WSID; the control file ??FDSC + WSID lies
// there) and maps program ids through the table FLOWIDS.TXT in the product directory (QVP;
// tools/flowdriver/idtable.h gives its lines). Each program runs as a child with the common data
// handed over as a program run in place of another gets it: the record as the control file
// holds it, with no return program, so that the program simply ends when its step is done and
// the driver goes on. A key script (KELBRY_KEYS) is the script of the first program the driver
// runs; every later step runs headless with its own script KELBRY_KEYS_<id> when that is set,
// else with an empty one (a step that waits for a key then ends, its script run out), so that
// no program is fed the keys meant for another. Exit code 0 when the run is over; 1 when it stopped on a step (an id the
// table does not know, a program that cannot be run or ended with a non-zero exit code); 2 when
// it could not start.
//
// How the list moves on. The system's programs keep the step that is running current, drop what
// follows it and push their own steps after it; the states tell the consumer the rest:
// - Moving on is FlowSkip: a state-3 step goes when the list moves on from it (with the step
//   before it for ids 2001-3000), and state-4 entries are passed over while others follow them.
// - Stepping back is FlowBack: it passes over state-3 entries and stops at a state-1 entry,
//   dropping what follows it. A state-4 entry is thus run when the list comes back to it, after
//   the steps pushed behind it: the divisional run's output step (7000 before 6450) once the
//   run is over, the runner's 85 after its calculation steps 75, 6550, 6500 and 7000.
// After a step has run, the driver reloads the list and
// 1. when the step ran with no entry current (the program of "flowdriver ID"): a push into the
//    empty list has made the first pushed entry current, but it has not run; the driver moves
//    on to it with FlowSkip from no entry, so that a state-4 first entry is passed over like
//    any other. Entries given on the command line, and a stored list with no entry current,
//    are started in the same way. An empty list ends the run.
// 2. otherwise the step's own entry must still be current (same place, same id); when it is
//    not, the list cannot be followed and the driver stops.
// 3. when steps follow it, the list moves on (FlowSkip). A state-4 step that has run is first
//    set to state 3, so that it goes as the list moves on from it instead of running again
//    when the list steps back over it.
// 4. when it is the last entry (it pushed nothing), it is done whatever its state: it is
//    dropped and the list steps back from its place (FlowBack); the state-2 step before it, a
//    step re-entered until its work is done such as the runner, runs again.
// 5. the run is over when no entry is left current, or when the current entry is the launcher
//    (an id the table maps to *LAUNCHER: the program the driver stands for).
// Under this reading every pushed step runs exactly once: a step leaves the list either as the
// list moves on from it (states 3, and 4 after it ran) or when it is the last one done.
// Field 106 is left to the programs: a step that failed says so there, and the runner, at its
// next entry, writes "E" and completes the run; the driver goes on whatever it holds. A program
// that ends with a non-zero exit code (a refused start, a key script run out, a crash) has not
// done its step: the driver stops and leaves the list with that step current, so that
// "flowdriver" without arguments runs it again. Only a transfer program's exit code 1 or 2 that
// field 106 repeats is its result, not a failure: the driver goes on.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "lib/calc/flowlist.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "platform/process/common_data.h"
#include "platform/process/run.h"
#include "tools/flowdriver/consumer.h"
#include "tools/flowdriver/idtable.h"

namespace {

// A list that never empties (a program that pushes at every run) must not run for ever.
constexpr int kMaxSteps = 10000;

int Fail(int code, const std::string& message) {
  fprintf(stderr, "flowdriver: %s\n", message.c_str());
  return code;
}

// The workstation's record, read afresh from its control file.
bool LoadRecord() {
  ResetSysCtlState();
  LoadSysCtl();
  return SysCtl().SysCtlFileNo != 0;
}

void StoreList(const FlowArray& flow, int cur, int count) {
  FlowSave(flow, cur, count);
  SetSysCtlFld(kFlowFirstField, SysCtlFld(kFlowFirstField), "W");
}

// An empty key script for the steps that have none of their own: a step that waits for a key
// then ends saying that its script ran out (the platform refuses a script that is not a
// regular file, such as /dev/null, with a message about reading it). Removed when the driver
// ends.
class EmptyKeyScript {
 public:
  ~EmptyKeyScript() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  const std::string& path() {
    if (path_.empty()) {
      std::string dir = EnvText("TMPDIR");
      std::string name = (dir.empty() ? std::string("/tmp") : dir) + "/flowdriver-keys-XXXXXX";
      int fd = mkstemp(name.data());
      if (fd < 0) return kNone;
      close(fd);
      path_ = name;
    }
    return path_;
  }

 private:
  static inline const std::string kNone = "/dev/null";
  std::string path_;
};

// A transfer program run alone (IMPASCII, EXPASCII) ends with its result as exit code, 1 after
// warnings and 2 after an error, which field 106 then holds as well: the step is done and its
// result is left to the program that reads field 106 next.
bool ResultOfTransfer(int exitCode) {
  if (exitCode != 1 && exitCode != 2) return false;
  return LoadRecord() && SysCtlFld(kFldLastProgramStatus) == std::to_string(exitCode);
}

// The key script of a step: the driver's own for the first program it runs; for a later one,
// in a headless run, KELBRY_KEYS_<id> or an empty script.
void SetStepKeys(int id, bool first) {
  static const std::string driverKeys = EnvText("KELBRY_KEYS");
  static EmptyKeyScript empty;
  if (first || driverKeys.empty()) return;
  std::string own = EnvText(("KELBRY_KEYS_" + std::to_string(id)).c_str());
  setenv("KELBRY_KEYS", own.empty() ? empty.path().c_str() : own.c_str(), 1);
}

// Runs a program of the table as a child with the common data; 0 with its exit code, or -1.
int RunProgramStep(const flow::IdEntry& e, int& exitCode, std::string& message) {
  proc::CommonData d;
  d.record = SysCtl().record;
  d.fileNo = SysCtl().SysCtlFileNo;
  d.fileName = SysCtl().SysCtlFileName;
  std::string path;
  if (proc::CommonFilePath(EnvText("WSID"), path, message)) return -1;
  if (proc::WriteCommonFile(path, d, message)) return -1;
  setenv(proc::kCommonEnv, path.c_str(), 1);
  fflush(nullptr);
  int rc = proc::RunChild(e.program, e.args, exitCode);
  unsetenv(proc::kCommonEnv);
  unlink(path.c_str());  // still there only when the program did not take it over
  if (rc) {
    message = "cannot run " + e.program + " (run-time error " + std::to_string(rc) + ")";
    return -1;
  }
  return 0;
}

// A number of 1 to width digits.
bool ParseNumber(const std::string& word, size_t width, int& n) {
  if (word.empty() || word.size() > width || word.find_first_not_of("0123456789") != std::string::npos)
    return false;
  n = std::stoi(word);
  return true;
}

std::string Describe(int id, int state) {
  return std::to_string(id) + (state ? " (" + std::to_string(state) + ")" : std::string());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<int, int>> pushes;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    size_t slash = word.find('/');
    if (slash == std::string::npos) continue;
    int id = 0, state = 0;
    if (!ParseNumber(word.substr(0, slash), 4, id) || id == 0 ||
        !ParseNumber(word.substr(slash + 1), 1, state))
      return Fail(2, "\"" + word + "\" is not a flow-list entry (id/state)");
    pushes.emplace_back(id, state);
  }
  if ((argc > 2 && static_cast<int>(pushes.size()) != argc - 1) ||
      (argc == 2 && argv[1][0] == '-')) {
    fprintf(stderr, "usage: flowdriver [ID | ID/STATE ...]\n");
    return 2;
  }
  if (pushes.size() > static_cast<size_t>(kFlowCapacity))
    return Fail(2, "the flow list holds at most " + std::to_string(kFlowCapacity) + " entries");
  std::string message;
  if (CheckWsid(EnvText("WSID"), message)) return Fail(2, message);
  const std::string qvp = EnvText("QVP");
  if (qvp.empty()) return Fail(2, "QVP (the product directory) is not set");
  const std::string tableName = qvp + (qvp.back() == '\\' ? "" : "\\") + flow::kIdTableName;
  flow::IdTable table;
  if (flow::LoadIdTable(tableName, table, message)) return Fail(2, message);
  if (!LoadRecord())
    return Fail(2, "no workstation control file ??FDSC" + EnvText("WSID") +
                       " in the current directory");

  FlowArray flow{};
  int cur = 0, count = 0;
  FlowLoad(flow, cur, count);
  flow::RanStep ran;
  int id = 0, state = 0;
  if (argc >= 2 && count > 0)
    return Fail(2, "the flow list of workstation " + EnvText("WSID") + " holds " +
                       std::to_string(count) +
                       " entries: a run is in progress; run flowdriver without arguments to go "
                       "on with it");
  if (!pushes.empty()) {
    for (auto [pid, pstate] : pushes) FlowPush(flow, pid, pstate, count, cur);
    if (flow::MoveOn(flow, cur, count, ran) != flow::Move::Next) return 0;
    StoreList(flow, cur, count);
  } else if (argc == 2) {
    if (!ParseNumber(argv[1], 4, id) || id == 0)
      return Fail(2, "\"" + std::string(argv[1]) + "\" is not a program id");
  } else if (count == 0) {
    printf("flowdriver: the flow list is empty; nothing to run\n");
    return 0;
  } else if (cur == 0) {
    if (flow::MoveOn(flow, cur, count, ran) != flow::Move::Next) return 0;
    StoreList(flow, cur, count);
  }

  int ranPrograms = 0;
  for (int steps = 0;; ++steps) {
    if (steps == kMaxSteps)
      return Fail(1, "more than " + std::to_string(kMaxSteps) + " steps; stopped");
    if (id == 0) {
      id = flow[cur].id;
      state = flow[cur].state;
      ran = {cur, id};
    }
    auto it = table.find(id);
    if (it == table.end())
      return Fail(1, "program id " + std::to_string(id) + " is not in the program-id table " +
                         tableName + "; stopped with it current on the flow list");
    const flow::IdEntry& e = it->second;
    if (e.kind == flow::IdEntry::Kind::Launcher) {
      printf("flowdriver: %s back at the launcher%s%s; done\n", Describe(id, state).c_str(),
             e.text.empty() ? "" : ": ", e.text.c_str());
      return 0;
    }
    if (e.kind == flow::IdEntry::Kind::NoOp) {
      printf("flowdriver: %s no-op step%s%s\n", Describe(id, state).c_str(),
             e.text.empty() ? "" : ": ", e.text.c_str());
    } else {
      printf("flowdriver: %s %s\n", Describe(id, state).c_str(), e.program.c_str());
      int exitCode = 0;
      SetStepKeys(id, ranPrograms++ == 0);
      if (RunProgramStep(e, exitCode, message))
        return Fail(1, Describe(id, state) + ": " + message + "; stopped with it current");
      if (exitCode != 0 && !ResultOfTransfer(exitCode))
        return Fail(1, Describe(id, state) + " " + e.program + " ended with exit code " +
                           std::to_string(exitCode) +
                           "; stopped with it current on the flow list (flowdriver without "
                           "arguments runs it again)");
    }

    if (!LoadRecord()) return Fail(1, "the workstation control file is gone; stopped");
    FlowLoad(flow, cur, count);
    flow::Move move = flow::MoveOn(flow, cur, count, ran);
    if (move == flow::Move::Lost)
      return Fail(1, "after " + Describe(id, state) +
                         " its entry is no longer the current one of the flow list; stopped");
    StoreList(flow, cur, count);
    if (move == flow::Move::End) {
      printf("flowdriver: the flow list is done\n");
      return 0;
    }
    id = 0;
  }
}
