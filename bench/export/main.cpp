// Exports an entity with 1,000 guides as the export does it (every guide and field looked up
// in the transform file, the mapped values through the output array into ASCII records) and
// prints the time as a ratio against reading the same guides and fields through the tax-data
// engine in one run (best of ten rounds each); the installed EXPASCII run as a whole is shown
// beside it.
// Usage: bench_export [ROOT]   (builds a sample installation at ROOT, by default in /tmp)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/system/btrieve.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/taxdata/fields.h"
#include "lib/taxdata/guidefile.h"
#include "lib/taxdata/guidekey.h"
#include "lib/taxdata/recordbuffer.h"
#include "lib/taxdata/screens.h"
#include "lib/taxdata/taxdata.h"
#include "lib/transfer/asciiout.h"
#include "lib/transfer/exportwalk.h"
#include "lib/transfer/transform.h"
#include "platform/dos/basicfile.h"
#include "platform/dos/path.h"
#include "tests/support/sample.h"

namespace {

// BuildGuides checks its batch counts against this number: 250 + 500 + 250. Change a batch and
// this constant together, or it returns -1 and main stops.
constexpr int kGuides = 1000;
const char kFedId[] = "123456789";

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Both timed functions call this before they read the clock, so each round starts from reset state
// and the reset itself is not counted.
void Fresh() {
  ResetAllModules();
  ResetTaxDataState();
}

// Entity 100's guides replaced by 1,000 guides of the federal screens 1 (250 occurrences),
// 2 (500) and 3 (250), every field given a value.
int BuildGuides() {
  Fresh();
  BEFileCtl be;
  SDFileCtl sd;
  std::string beName, sdName;
  if (int st = OpenBEFile(0, be, beName, 0)) return st;
  if (int st = OpenSDFile(0, sd, sdName, -2)) return st;
  std::string buf(4096, '\0'), key(64, '\0');
  // Every delete is followed by a fresh search from the first key, so no position has to survive
  // the deletion. Records that do not begin with 'G' are stepped over and kept. The loop ends when
  // a search returns a nonzero status, as it does once no guide is left.
  for (;;) {
    int len = 4096;
    int st = BtrieveFar(kOpGetFirst, be.slot, buf.data(), len, key, 0);
    while (st == 0 && buf[0] != 'G') {
      // The length goes in as the buffer's size and comes back as the record's, so it is set again
      // before each read.
      len = 4096;
      st = BtrieveFar(kOpGetNext, be.slot, buf.data(), len, key, 0);
    }
    if (st != 0) break;
    BtrieveFar(kOpDelete, be.slot, buf.data(), len, key, 0);
  }
  struct Batch {
    int screen, apIndex, subNo, count, firstSeq;
    const char* type;
  };
  int written = 0;
  // The last batch counts from 1 and so gets sequences 1 to 250 under sub-number 1 and type "A";
  // the first two start at 0, the second ending at 499.
  for (const Batch& p : {Batch{1, 1, 0, 250, 0, " "}, Batch{2, 2, 0, 500, 0, " "}, Batch{3, 3, 1, 250, 1, "A"}}) {
    ScreenHeader h;
    h.state = "FD";
    h.screenNo = static_cast<int16_t>(p.screen);
    int kind = 2;
    if (int st = LoadScreenFields(h, sd.slot, 0, kind)) return st;
    for (int i = 0; i < p.count; ++i) {
      BEGuide g;
      std::string entity = kFedId, state = "FD";
      SetBEKeyParts(entity, state, p.apIndex, std::to_string(p.subNo), p.screen, p.type,
                    std::to_string(p.firstSeq + i), g);
      // The order matters: the blank record first, then its fields, then the write. PutFld is not
      // handed the guide, so it relies on what this call has set up. Fields count from 1, and the
      // values keep three digits, from "100" up to "599" in the batch of 500.
      if (int st = BuildBlankDataRecord(g, h, FieldDefs())) return st;
      for (int f = 1; f <= h.fieldCount; ++f) PutFld(h, FieldDefs(), 0, f, std::to_string(100 + i));
      if (int st = PutBEGuide(be, g, "G")) return st;
      ++written;
    }
  }
  OpenSDFile(1, sd, sdName, 0);
  OpenBEFile(1, be, beName, 0);
  return written == kGuides ? 0 : -1;
}

// The engine alone: every guide's record, its screen's definitions and every field.
double EngineReads(long& fields) {
  Fresh();
  auto t0 = std::chrono::steady_clock::now();
  BEFileCtl be;
  SDFileCtl sd;
  std::string beName, sdName, entity = kFedId;
  OpenBEFile(0, be, beName, 0);
  GetBEData(be, entity);
  OpenSDFile(0, sd, sdName, -2);
  // The scope is set without naming a file, so it outlasts this walk unless cleared; the call with
  // 0 after the loop does that.
  SetBEGuideScope(1, entity, "FD", 0, 0, 0, "");
  BEGuide g;
  fields = 0;
  for (int st = GetBEGuide(be, g, "F", 0, "A"); st == 0; st = GetBEGuide(be, g, "+", 0, "A")) {
    ScreenHeader h;
    h.state = "FD";
    h.screenNo = g.screenNo;
    int kind = 2;
    // Called for each guide even when the screen is the same as the last one's, so the baseline
    // carries one definition load per guide.
    if (LoadScreenFields(h, sd.slot, 0, kind) != 0) break;
    for (int f = 1; f <= h.fieldCount; ++f) {
      std::string value;
      GetFld(h, FieldDefs(), 0, f, value);
      ++fields;
    }
  }
  SetBEGuideScope(0, "", "", 0, 0, 0, "");
  OpenSDFile(1, sd, sdName, 0);
  OpenBEFile(1, be, beName, 0);
  return Seconds(t0);
}

// The export of the same guides into an ASCII file, as EXPASCII does it.
double Export(long& lines) {
  Fresh();
  auto t0 = std::chrono::steady_clock::now();
  OpenImpExpFile();
  const int no = basic::FreeFile();
  basic::Open("C:\\QV\\WORK\\BENCH.TXT", no, basic::Mode::Output);
  BEFileCtl be;
  SDFileCtl sd;
  std::string beName, sdName, entity = kFedId;
  OpenBEFile(0, be, beName, 0);
  GetBEData(be, entity);
  OpenSDFile(0, sd, sdName, -2);
  // The walk holds a pointer to be and the slot of sd, so both files have to stay open until
  // RunExportWalk returns.
  ExportWalk walk;
  walk.be = &be;
  walk.sdSlot = sd.slot;
  walk.fedId = entity;
  walk.states = {"FD"};
  walk.kind = "1";
  // Writes the array's values to the open text file; the number is captured by value, and a
  // failure carries the writer's status with no message of its own.
  walk.flush = [no](OutputArray& a) {
    ExportWalkFailure f;
    f.status = WriteOutputAsAscii(no, a);
    return f;
  };
  OutputArray array;
  const ExportWalkFailure f = RunExportWalk(walk, array);
  if (f.status != 0) fprintf(stderr, "bench_export: %s (%d)\n", f.message.c_str(), f.status);
  OpenSDFile(1, sd, sdName, 0);
  OpenBEFile(1, be, beName, 0);
  // Closed before the clock is read, so writing out the last buffered output counts as export
  // time, and the line count below sees the whole file.
  basic::Close(no);
  CloseImpExpFile();
  const double s = Seconds(t0);
  lines = 0;
  // Opened by its bare name, which works because main has changed to the sample's work directory.
  FILE* in = fopen("BENCH.TXT", "rb");
  for (int c; in && (c = fgetc(in)) != EOF;) lines += c == '\n';
  if (in) fclose(in);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root = argc > 1 ? argv[1] : "/tmp/bench_export." + std::to_string(getpid());
  // A ROOT given by the caller is emptied too; unlike the default folder it is kept after the run.
  std::filesystem::remove_all(root);
  std::string cmd = std::string(KELBRY_BIN) + "/mksample " + root + " >/dev/null";
  if (system(cmd.c_str()) != 0) {
    fprintf(stderr, "bench_export: mksample failed\n");
    return 1;
  }
  // The settings go into this process's environment before the drive table is reloaded and the
  // program started, and EXPASCII inherits them later.
  for (const auto& [name, value] : testenv::SampleSettings(root)) setenv(name.c_str(), value.c_str(), 1);
  unsetenv("KELBRY_COMMON");
  setenv("TESTFLAG", "0", 1);
  if (chdir(testenv::SampleWorkDir(root).c_str()) != 0) return 1;
  dos::ReloadDriveTable();
  std::string message;
  if (StartProgram("BENCH", message) != 0) {
    fprintf(stderr, "bench_export: %s\n", message.c_str());
    return 1;
  }
  SetSysCtlFld(17, "FD", "W");
  if (int st = BuildGuides()) {
    fprintf(stderr, "bench_export: building the guides failed with %d\n", st);
    return 1;
  }
  // Larger than any real round, so the first timing replaces it.
  double engine = 1e9, exported = 1e9, program = 1e9;
  long fields = 0, lines = 0;
  // The three measurements take turns within a round, so a slow spell of the machine does not fall
  // on just one of them. The field and line counts are those of the last round, not sums.
  for (int r = 0; r < 10; ++r) {
    engine = std::min(engine, EngineReads(fields));
    exported = std::min(exported, Export(lines));
    ResetAllModules();
    // The program gets an output name of its own, apart from Export's BENCH.TXT, and it has to be
    // in the control record before the program starts.
    SetSysCtlFld(163, "PROG.TXT", "W");
    const std::string run = "KELBRY_KEYS=/dev/null " + root + "/f/QV/EXPASCII.EXE 100 >/dev/null 2>&1";
    auto t0 = std::chrono::steady_clock::now();
    const int rc = system(run.c_str());
    program = std::min(program, Seconds(t0));
    if (rc != 0) fprintf(stderr, "bench_export: EXPASCII ended with %d\n", rc);
  }
  printf("guides %d, fields %ld, lines %ld\n", kGuides, fields, lines);
  printf("engine reads        %8.2f ms\n", 1000 * engine);
  printf("export              %8.2f ms  ratio %.2f (target at most 2)\n", 1000 * exported,
         exported / engine);
  printf("EXPASCII program    %8.2f ms  ratio %.2f (with its start and end)\n", 1000 * program,
         program / engine);
  if (argc <= 1) std::filesystem::remove_all(root);
  return 0;
}
