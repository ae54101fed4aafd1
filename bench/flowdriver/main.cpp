// Requests through the flow driver, timed as a ratio to one bare program start-up (a program
// that takes over the common data, loads the control record and ends, started as the driver
// starts its steps). Usage: bench_flowdriver [FOLDER] (default: a folder under /tmp).
//
// 1. The calculation steps of a request (75 TREEWALK, 85, 6550 and 6500 the stand-in, 7000)
//    as the runner leaves them on the flow list, one driver run per request, 100 requests.
// 2. The whole run of 100 requests (the first of each kind calculated, the others found up to
//    date): the batch work file and fields 218 and 219 as the definition program's Calc leaves
//    them, the runner (6450) current on the list, one driver run. It runs whatever the sample's
//    program-id table maps; while MCRUNNER.EXE is not in the sample's product directory
//    (mksample installs it once programs/mcrunner is built) it is skipped with a message, and it
//    becomes the real 100-request run with no change here.
// The figures follow the machine's load: run it on an idle machine.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/path.h"
#include "platform/process/common_data.h"
#include "platform/process/run.h"
#include "tests/support/sample.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRequests = 100;
constexpr int kBareRuns = 21;

// Requests that the sample calculates without failing, in turn.
struct Request {
  const char* entity;
  const char* options;
};
constexpr Request kRequestKinds[] = {{"100", "FYNNAFDNN0XSNNN10"},
                                     {"200", "FNNNNFDNN0XSNNN10"},
                                     {"300", "FNNNNFDNN0 SNNN10"}};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int Spawn(const std::string& program) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class Workstation {
 public:
  explicit Workstation(std::string work) : work_(std::move(work)) {}
  // Fields n := values in order; list: the flow-list fields from 168 (10 characters each).
  void Set(const std::vector<std::pair<int, std::string>>& fields, const std::string& list) {
    std::string rec = ReadAll(work_ + "/QVFDSC01");
    for (auto [n, v] : fields) {
      v.resize(10, ' ');
      rec.replace((n - 1) * 10, 10, v);
    }
    std::string flow = list;
    flow.resize(250, ' ');
    rec.replace(167 * 10, 250, flow);
    WriteAll(work_ + "/QVFDSC01", rec);
  }
  std::string record() { return ReadAll(work_ + "/QVFDSC01"); }

 private:
  std::string work_;
};

// Median seconds of one bare start-up with the common data handed over.
double BareStartUp(Workstation& ws) {
  proc::CommonData d;
  d.record = ws.record();
  d.fileNo = 1;
  d.fileName = "QVFDSC01";
  std::vector<double> times;
  for (int i = 0; i < kBareRuns; ++i) {
    std::string path, message;
    if (proc::CommonFilePath("01", path, message) || proc::WriteCommonFile(path, d, message)) {
      fprintf(stderr, "bench_flowdriver: %s\n", message.c_str());
      return -1;
    }
    setenv(proc::kCommonEnv, path.c_str(), 1);
    int exitCode = 0;
    double t0 = Now();
    int rc = proc::RunChild("F:\\QV\\BARE.EXE", {}, exitCode);
    times.push_back(Now() - t0);
    unsetenv(proc::kCommonEnv);
    unlink(path.c_str());
    if (rc || exitCode) {
      fprintf(stderr, "bench_flowdriver: the bare start-up failed (%d, exit code %d)\n", rc, exitCode);
      return -1;
    }
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double CalculationSteps(Workstation& ws, const std::string& work, const std::string& driver) {
  double total = 0;
  for (int i = 0; i < kRequests; ++i) {
    const Request& r = kRequestKinds[i % std::size(kRequestKinds)];
    ws.Set({{8, r.entity}, {17, "FD"}, {106, " 0"}, {218, "ABC N1   1"}},
           "75  3*    85  4N    65503N    65003N    70004N    ");
    WriteAll(work + "/HNCLC01", std::string(r.options) + "\r\n");
    double t0 = Now();
    int rc = Spawn(driver);
    total += Now() - t0;
    if (rc != 0) {
      fprintf(stderr, "bench_flowdriver: the driver ended with %d at request %d\n", rc, i + 1);
      return -1;
    }
  }
  return total / kRequests;
}

double WholeRun(Workstation& ws, const std::string& work, const std::string& driver,
                const std::string& printDir) {
  // The earlier calculations go, so that the first request of each kind is calculated again.
  for (const auto& e : fs::directory_iterator(printDir)) {
    std::string ext = e.path().extension().string();
    if (ext == ".HIS" || ext == ".QVP") fs::remove(e.path());
  }
  std::string batch = "ABC  FLOW BENCH\r\n";
  for (int i = 0; i < kRequests; ++i) {
    const Request& r = kRequestKinds[i % std::size(kRequestKinds)];
    batch += std::string(r.entity) + "FD" + r.options + "\r\n";
  }
  WriteAll(work + "/WKBTCH01.TMP", batch);
  ws.Set({{8, "100"}, {17, "FD"}, {109, "1"}, {218, "     1"}, {219, ""}}, "64502*    ");
  double t0 = Now();
  int rc = Spawn(driver);
  double total = Now() - t0;
  if (rc != 0) {
    fprintf(stderr, "bench_flowdriver: the driver ended with %d\n", rc);
    return -1;
  }
  return total / kRequests;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root = argc > 1 ? argv[1] : "/tmp/bench_flowdriver." + std::to_string(getpid());
  fs::remove_all(root);
  std::string cmd = std::string(KELBRY_BIN) + "/mksample " + root + " >/dev/null";
  if (system(cmd.c_str()) != 0) {
    fprintf(stderr, "bench_flowdriver: mksample failed\n");
    return 1;
  }
  std::error_code ec;
  fs::create_hard_link(std::string(KELBRY_BIN) + "/bench_bare_start", root + "/f/QV/BARE.EXE", ec);
  if (ec) {
    fprintf(stderr, "bench_flowdriver: cannot install BARE.EXE: %s\n", ec.message().c_str());
    return 1;
  }
  for (const auto& [name, value] : testenv::SampleSettings(root)) setenv(name.c_str(), value.c_str(), 1);
  setenv("KELBRY_KEYS", "/dev/null", 1);  // headless; a program that asks for a key ends
  unsetenv("KELBRY_COMMON");
  unsetenv("TESTFLAG");
  const std::string work = testenv::SampleWorkDir(root);
  if (chdir(work.c_str()) != 0) return 1;
  dos::ReloadDriveTable();
  const std::string driver = std::string(KELBRY_BIN) + "/flowdriver";
  // The driver's own lines would drown the figures.
  if (!freopen("/dev/null", "w", stdout)) return 1;
  FILE* out = fdopen(dup(2), "w");

  Workstation ws(work);
  double bare = BareStartUp(ws);
  if (bare <= 0) return 1;
  fprintf(out, "bare program start-up: %.2f ms (median of %d)\n", bare * 1e3, kBareRuns);
  double steps = CalculationSteps(ws, work, driver);
  if (steps <= 0) return 1;
  fprintf(out, "calculation steps of a request (75, 85, 6550, 6500, 7000), one driver run each, %d requests: "
          "%.2f ms per request, ratio %.1f\n", kRequests, steps * 1e3, steps / bare);
  if (!fs::exists(root + "/f/QV/MCRUNNER.EXE")) {
    fprintf(out, "whole run of %d requests: skipped, MCRUNNER.EXE is not in the sample's product "
            "directory (programs/mcrunner not built)\n", kRequests);
  } else {
    double whole = WholeRun(ws, work, driver, root + "/f/QVDATA/ABC");
    if (whole <= 0) return 1;
    fprintf(out, "whole run of %d requests through the driver: %.2f ms per request, ratio %.1f "
            "(target: at most 6)\n", kRequests, whole * 1e3, whole / bare);
  }
  if (argc <= 1) fs::remove_all(root);
  return 0;
}
