// Reads every field of 1,000 guides spread over ten federal screens, with and without expanded
// memory, and prints each time as a ratio against the record-manager reads of the same records.
// Usage: bench_taxdata [ROUNDS]   (builds its own installation in a temporary folder)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/system/btrieve.h"
#include "lib/system/startup.h"
#include "lib/taxdata/fields.h"
#include "lib/taxdata/guidefile.h"
#include "lib/taxdata/guidekey.h"
#include "lib/taxdata/screens.h"
#include "lib/taxdata/taxdata.h"
#include "platform/dos/path.h"
#include "platform/ems/handles.h"

namespace {

// With ten screens taken in turn, each screen gets 100 guides.
constexpr int kGuides = 1000;
constexpr int kScreens = 10;
constexpr int kFields = 24;


// Writes a 3000-byte record of blanks in which field n starts at offset 10 * (n - 1), so field 7
// is at 60 and field 99 at 980. Each value overwrites as many bytes as it has, which keeps the
// length at 3000, but one longer than ten characters would run into the next field.
void Control(const std::string& path, int emsStores) {
  std::string rec(3000, ' ');
  auto set = [&](int n, const std::string& v) { rec.replace(10 * (n - 1), v.size(), v); };
  set(4, "ABC"); set(7, "24"); set(8, "ABC"); set(18, "QV"); set(50, "QV"); set(52, "C");
  set(54, "\\GRP\\ABC"); set(55, "F"); set(99, std::to_string(emsStores));
  std::ofstream(path, std::ios::binary) << rec;
}

// Creates a file with one key that starts at byte 1 and returns the status, 0 for success. The
// argument fixed is just the minimum part of a record: the screen file is created with 80, yet its
// records are 272 bytes long.
int Create(const std::string& name, int fixed, int keyLength) {
  std::string spec(32, '\0');
  PutLE16(spec, 0, fixed);
  PutLE16(spec, 2, 4096);
  PutLE16(spec, 4, 1);
  PutLE16(spec, 10, 1);
  PutLE16(spec, 16, 1);
  PutLE16(spec, 18, keyLength);
  int slot = 0, len = 32;
  // The blank marks the end of the file name for the create call.
  std::string key = name + " ";
  return BtrieveFar(kOpCreate, slot, spec.data(), len, key, 0);
}

// A screen of kFields fields: texts, 32-bit amounts, 16-bit numbers and floating point.
std::string ScreenRecord(int screen) {
  std::string r(80, '\0');
  r.replace(0, 2, "FD");
  // The screen number is stored as a binary byte, not as digits. It is part of the four-byte key
  // that main cuts from the front of the record.
  r[2] = static_cast<char>(screen);
  r[3] = 'F';
  PutLE16(r, 6, 8 * kFields);
  PutLE16(r, 8, kFields);
  r.replace(17, 30, Fit("BENCH SCREEN " + std::to_string(screen), 30));
  r[47] = 'F';
  const int types[] = {1, 14, 21, 24};
  for (int i = 0; i < kFields; ++i) {
    std::string d(8, '\0');
    d[0] = 2;
    // The four types repeat, so 24 fields hold six of each.
    d[1] = static_cast<char>(types[i % 4]);
    d[2] = 8;
    d[3] = static_cast<char>(i % 3);
    // Field positions count from 1 in steps of eight: 1, 9 and so on up to 185. The last field
    // ends at byte 192, which is the data length set above and the room main gives each guide.
    PutLE16(d, 6, 8 * i + 1);
    r += d;
  }
  // The total length is known only once the definitions are appended: 80 + 24 * 8 = 272.
  PutLE16(r, 4, static_cast<int>(r.size()));
  return r;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The record-manager reads alone: the same 1,000 records, first to last.
double RawReads(int rounds) {
  BEFileCtl be;
  std::string name;
  // Opening and closing stay outside the timed part here, whereas EngineReads counts its opens.
  OpenBEFile(0, be, name, 0);
  auto t0 = std::chrono::steady_clock::now();
  long n = 0;
  for (int r = 0; r < rounds; ++r) {
    std::string buf(4096, '\0'), key(14, '\0');
    int len = 4096;
    // The length is set back to 4096 after each read, because a read can change it to the size of
    // the record returned and the next one needs the full buffer size again.
    for (int st = BtrieveFar(kOpGetFirst, be.slot, buf.data(), len, key, 0); st == 0;
         st = BtrieveFar(kOpGetNext, be.slot, buf.data(), len, key, 0), len = 4096)
      ++n;
  }
  double s = Seconds(t0);
  OpenBEFile(1, be, name, 0);
  // The extra record is the entity's own, stored beside the guides, so five rounds must give 5005
  // reads. A mismatch is reported but does not stop the run.
  if (n != static_cast<long>(rounds) * (kGuides + 1)) fprintf(stderr, "raw reads: %ld\n", n);
  return s;
}

// A program's walk: every guide's whole record, its screen's definitions, every field.
double EngineReads(int rounds) {
  double total = 0;
  for (int r = 0; r < rounds; ++r) {
    // The resets make each round start like a new program, and they come before the clock so that
    // their own cost is not counted.
    ResetSystemModules();
    ResetBtrieveState();
    ResetTaxDataState();
    ResetEmsHandles();
    auto t0 = std::chrono::steady_clock::now();
    BEFileCtl be, sd;
    std::string beName, sdName;
    OpenBEFile(0, be, beName, 0);
    OpenSDFile(0, sd, sdName, 0);
    SetBEGuideScope(1, "000000001", "FD", 0, 0, 0, "");
    BEGuide g;
    long fields = 0;
    // Any nonzero status ends the walk, whether it is the end of the scope or an error. The field
    // count after the loop tells the two apart.
    for (int st = GetBEGuide(be, g, "F", 0, "A"); st == 0; st = GetBEGuide(be, g, "+", 0, "A")) {
      ScreenHeader h;
      h.state = "FD";
      h.screenNo = g.screenNo;
      int kind = 2;
      if (LoadScreenFields(h, sd.slot, 0, kind) != 0) break;
      std::vector<std::string> values;
      double sum = 0;
      GetScreenValues(h, FieldDefs(), 0, values, sum);
      fields += static_cast<long>(values.size());
    }
    total += Seconds(t0);
    OpenBEFile(1, be, beName, 0);
    OpenSDFile(1, sd, sdName, 0);
    // A full round reads 1000 * 24 = 24000 values. A walk cut short, for instance by a screen that
    // failed to load, shows up here.
    if (fields != static_cast<long>(kGuides) * kFields) fprintf(stderr, "fields read: %ld\n", fields);
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  // The lower limit of 1 also catches text that atoi turns into 0, and keeps the per-round figures
  // from dividing by zero.
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  char tmpl[] = "/tmp/kelbry-bench-taxdata-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string root = tmpl;
  std::filesystem::create_directories(root + "/c/QV/WORK");
  // Must agree with the drive F and the folder \GRP\ABC that Control writes into the control
  // record.
  std::filesystem::create_directories(root + "/f/GRP/ABC");
  setenv("KELBRY_DRIVES", ("C=" + root + "/c;F=" + root + "/f,remote").c_str(), 1);
  setenv("WSID", "01", 1);
  setenv("KELBRY_EMS_PAGES", "16", 1);
  dos::ReloadDriveTable();
  if (chdir((root + "/c/QV/WORK").c_str()) != 0) return 1;
  Control(root + "/c/QV/WORK/QVFDSC01", 0);
  ResetSystemModules();
  ResetBtrieveState();

  // The screen definitions and 1,000 guides of one entity, screens taken in turn.
  const std::string sdName = "C:\\QV\\QVFSSD24.BTV";
  if (Create(sdName, 80, 4) != 0 || Create("F:\\GRP\\ABC\\BEABCABC.BTV", 85, 14) != 0) {
    fprintf(stderr, "bench_taxdata: cannot create the files\n");
    return 1;
  }
  SDFileCtl sd;
  std::string name;
  if (int st = OpenSDFile(0, sd, name, 0)) {
    fprintf(stderr, "bench_taxdata: cannot open %s (%d)\n", name.c_str(), st);
    return 1;
  }
  for (int s = 1; s <= kScreens; ++s) {
    // The key is the first four bytes of the record, matching the key length of 4 given to Create.
    std::string rec = ScreenRecord(s), key = rec.substr(0, 4);
    int len = static_cast<int>(rec.size());
    BtrieveFar(kOpInsert, sd.slot, rec.data(), len, key, 0);
  }
  OpenSDFile(1, sd, name, 0);
  BEFileCtl be;
  name.clear();
  if (int st = OpenBEFile(0, be, name, 0)) {
    fprintf(stderr, "bench_taxdata: cannot open %s (%d)\n", name.c_str(), st);
    return 1;
  }
  // The entity record is 14 + 897 = 911 bytes, and its first 14 bytes are the key.
  std::string rec = "E000000001    " + std::string(897, ' ');
  std::string ekey = rec.substr(0, 14);
  int elen = static_cast<int>(rec.size());
  BtrieveFar(kOpInsert, be.slot, rec.data(), elen, ekey, 0);
  for (int i = 0; i < kGuides; ++i) {
    BEGuide g;
    std::string e = "1", st = "FD";
    // The pair of screen and number is different for each guide: i = 0 gives screen 1 and number
    // 0, i = 37 gives screen 8 and number 3, and i = 999 gives screen 10 and number 99.
    SetBEKeyParts(e, st, 1, "0", i % kScreens + 1, " ", std::to_string(i / kScreens), g);
    // The size is 85 + 31 + 8 * 24 = 308 bytes, the last 192 being room for the fields. The buffer
    // is filled anew before each put.
    BERecordBuffer().assign(85 + 31 + 8 * kFields, '\x01');
    if (int st = PutBEGuide(be, g, "G")) {
      fprintf(stderr, "bench_taxdata: guide %d not written (%d)\n", i, st);
      return 1;
    }
  }
  OpenBEFile(1, be, name, 0);

  const double raw = RawReads(rounds);
  const double plain = EngineReads(rounds);
  // Replaces the control record written with 0 stores, so the runs without expanded memory have to
  // be finished by now.
  Control(root + "/c/QV/WORK/QVFDSC01", 8);
  EngineReads(1);  // fills the stores, as the first program of the workstation would
  const double ems = EngineReads(rounds);
  printf("guides %d, fields per guide %d, rounds %d\n", kGuides, kFields, rounds);
  printf("record-manager reads alone   %8.1f ms per round\n", 1000 * raw / rounds);
  printf("engine, no expanded memory   %8.1f ms per round  ratio %.2f\n", 1000 * plain / rounds,
         plain / raw);
  printf("engine, expanded memory      %8.1f ms per round  ratio %.2f\n", 1000 * ems / rounds,
         ems / raw);
  ReleaseAllEmsPages();
  ResetBtrieveState();
  std::filesystem::remove_all(root);
  return 0;
}
