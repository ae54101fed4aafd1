// The consolidation tree walk over a structure of 2,000 entities (a parent, 40 subsidiaries,
// 1,959 members below them), timed as a ratio against reading the structure's parent records
// and the subsidiary file once. Usage: bench_treewalk [FOLDER] (default: a folder under /tmp).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/calc/calcerror.h"
#include "lib/calc/treewalk.h"
#include "lib/entitydb/entities.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/parents.h"
#include "lib/entitydb/records.h"
#include "lib/entitydb/subsidiaries.h"
#include "lib/system/startup.h"
#include "lib/taxdata/taxdata.h"
#include "platform/dos/path.h"
#include "tests/support/sample.h"
#include "tests/support/treewalk.h"

namespace {

// The codes and the timing check both rest on this count: Code yields distinct three-character
// codes only up to 2,600 entities.
constexpr int kEntities = 2000;
constexpr int kDirect = 40;

// For 0 to 1,999 the codes run from A00 to T99: 1,234 gives the letter 'A' + 12 = M and the digits
// 34, so M34.
std::string Code(int i) {
  char buf[8];
  snprintf(buf, sizeof buf, "%c%02d", 'A' + i / 100, i % 100);
  return buf;
}

// Entities 1 to 40 hang under A00 and the rest are dealt out in turn: 41 goes to A01, 80 to A40
// and 81 to A01 again, which gives each subsidiary 48 or 49 members.
std::string ParentOf(int i) { return i <= kDirect ? Code(0) : Code(1 + (i - kDirect - 1) % kDirect); }

int Build() {
  for (int i = 0; i < kEntities; ++i) {
    std::string rec = SizedRecord(Code(i) + " BENCH ENTITY", kEntityRecLen);
    if (int st = AddEntity(rec)) return st;
  }
  // The links come after all entities are added, so both codes of every AddSub call exist by then.
  for (int i = 1; i < kEntities; ++i)
    if (int st = AddSub(ParentOf(i), "FD", Code(i))) return st;
  return 0;
}

double ReadOnce() {
  auto t0 = std::chrono::steady_clock::now();
  std::string entity, parent, structure, sub;
  // Counts the records of both loops together; a total under kEntities only prints a warning, and
  // the time is returned all the same.
  int n = 0;
  for (int st = GetFirstInStructure(entity, "FD", parent); st == 0;
       st = GetNextInStructure(entity, "FD", parent))
    ++n;
  for (int st = GetFirstSubRec(parent, structure, sub); st == 0;
       st = GetNextSubRec(parent, structure, sub))
    ++n;
  if (n < kEntities) fprintf(stderr, "bench_treewalk: read only %d records\n", n);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Walk() {
  // The table and parameters are set up before the clock starts and the status is looked at after
  // it stops, so neither is timed.
  ReportTable table;
  TreeWalkParams w = testenv::FederalWalk(table);
  auto t0 = std::chrono::steady_clock::now();
  int st = TreeWalk(w, Code(0), "C");
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (st != 0) fprintf(stderr, "bench_treewalk: walk ended with %d (%s)\n", st,
                       CalcErrors().message.c_str());
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root = argc > 1 ? argv[1] : "/tmp/bench_treewalk." + std::to_string(getpid());
  // The folder is deleted whole before mksample fills it, so a FOLDER argument must not name one
  // whose contents matter.
  std::filesystem::remove_all(root);
  std::string cmd = std::string(KELBRY_BIN) + "/mksample " + root + " >/dev/null";
  if (system(cmd.c_str()) != 0) {
    fprintf(stderr, "bench_treewalk: mksample failed\n");
    return 1;
  }
  for (const auto& [name, value] : testenv::SampleSettings(root)) setenv(name.c_str(), value.c_str(), 1);
  unsetenv("KELBRY_COMMON");
  if (chdir(testenv::SampleWorkDir(root).c_str()) != 0) return 1;
  dos::ReloadDriveTable();
  std::string message;
  if (StartProgram("BENCH", message) != 0) {
    fprintf(stderr, "bench_treewalk: %s\n", message.c_str());
    return 1;
  }
  ResetEntityDbState();
  ResetTaxDataState();
  if (int st = OpenDB()) {
    fprintf(stderr, "bench_treewalk: OpenDB %d\n", st);
    return 1;
  }
  if (int st = Build()) {
    fprintf(stderr, "bench_treewalk: building the structure failed with %d\n", st);
    return 1;
  }
  double best = 1e9, bestWalk = 1e9;
  // Each measure keeps its own fastest of three rounds, so one slow round does not shift the
  // ratio; the two times may come from different rounds.
  for (int r = 0; r < 3; ++r) {
    best = std::min(best, ReadOnce());
    bestWalk = std::min(bestWalk, Walk());
  }
  CloseDB();
  printf("entities %d: read once %.4f s, tree walk %.4f s, ratio %.1f\n", kEntities, best,
         bestWalk, bestWalk / best);
  if (argc <= 1) std::filesystem::remove_all(root);
  return 0;
}
