// IMPASCII over an ASCII file of 100,000 records into entity 100 of the sample (SPC records,
// three values each, spread over 77 occurrences of the depreciation detail), timed as a ratio
// against the record-manager calls the same import needs made directly in one run: a transform
// lookup per value and, per posting of 1,000 values, the files opened, the entity record read,
// and per occurrence its screen definition read and its guide read with a lock and rewritten.
// Usage: bench_import [FOLDER [RECORDS]] (default: a folder under /tmp, 100,000 records).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "lib/system/btrieve.h"
#include "lib/system/startup.h"
#include "lib/taxdata/guidekey.h"
#include "lib/taxdata/records.h"
#include "lib/taxdata/taxdata.h"
#include "platform/dos/path.h"
#include "tests/support/sample.h"

namespace {

int kRecords = 100000;
constexpr int kOccurrences = 77;
constexpr int kValuesPerRecord = 3;
constexpr int kArrayEntries = 1000;

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string Le16(int v) {
  std::string s(2, '\0');
  PutLE16(s, 0, v);
  return s;
}

void WriteInput(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  char line[96];
  for (int i = 0; i < kRecords; ++i) {
    const int k = i % kOccurrences;
    snprintf(line, sizeof line, "SPC FD %-5s %-5d %-33s %d\r\n",
             (std::to_string(1 + 13 * k) + ".0").c_str(), i % 90 + 1,
             ("ITEM " + std::to_string(i)).c_str(), i);
    out << line;
  }
}

void SetControlField(const std::string& path, int n, std::string value) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  value.resize(10, ' ');
  f.seekp((n - 1) * 10);
  f.write(value.data(), 10);
}

int Call(int op, int slot, std::string& data, std::string& key, int keyNum = 0) {
  int len = static_cast<int>(data.size());
  return BtrieveFar(op, slot, data.data(), len, key, keyNum);
}

int Open(int slot, const std::string& name) {
  int len = 0;
  std::string key = name + " ";
  return BtrieveFar(0, slot, nullptr, len, key, 0);
}

void Close(int slot) {
  int len = 0;
  std::string key;
  BtrieveFar(1, slot, nullptr, len, key, 0);
}

// The record-manager calls of the import, made directly. 0 or the first failure.
int DirectCalls() {
  int mapSlot = 12, beSlot = 13, sdSlot = 14;
  if (int st = Open(mapSlot, "C:\\QV\\HNimpexp.btv")) return st;
  long values = 0;
  std::set<int> occurrences;
  auto post = [&]() -> int {
    if (int st = Open(beSlot, "F:\\QVDATA\\BE100ABC.BTV")) return st;
    if (int st = Open(sdSlot, "C:\\QV\\HNFSSD.BTV")) return st;
    std::string rec(kEntityRecordSize, '\0'), key = Fit("E123456789    ", kBEKeySize);
    if (int st = Call(5, beSlot, rec, key)) return st;
    for (int seq : occurrences) {
      std::string sd(200, '\0'), sdKey = std::string("FD\x03" "F ", 5);
      if (int st = Call(5, sdSlot, sd, sdKey); st != 0 && st != kBtvBufferTooShort) return st;
      BEGuide g;
      std::string entity = "123456789", state = "FD";
      SetBEKeyParts(entity, state, 5, "0", 3, " ", std::to_string(seq), g);
      std::string head(kGuideHeadSize, '\0'), gkey = PackBEKey(g);
      int st = Call(5 + 200, beSlot, head, gkey);
      if (st == kBtvBufferTooShort) st = 0;
      if (st == 0) {
        std::string whole(kGuideHeadSize + 80 + 116, '\0'), pos(4, '\0');
        if ((st = Call(22, beSlot, pos, gkey))) return st;
        whole.replace(0, 4, pos);
        int len = static_cast<int>(whole.size());
        st = BtrieveFar(23 + 200, beSlot, whole.data(), len, gkey, 0);
        if (st == kBtvBufferTooShort) st = 0;
        if (st == 0) st = Call(5 + 200, beSlot, head, gkey);
        if (st == kBtvBufferTooShort) st = 0;
        whole.resize(static_cast<size_t>(len));
        if (st == 0) st = Call(3, beSlot, whole, gkey);
      }
      if (st) return st;
    }
    Close(sdSlot);
    Close(beSlot);
    occurrences.clear();
    return 0;
  };
  for (int i = 0; i < kRecords; ++i) {
    const int k = i % kOccurrences;
    for (int field = 1; field <= kValuesPerRecord; ++field) {
      if (values == kArrayEntries) {
        if (int st = post()) return st;
        values = 0;
      }
      std::string rec(13, '\0'), key = "3FD" + Le16(10) + Le16(field);
      if (int st = Call(5, mapSlot, rec, key)) return st;
      occurrences.insert(k + 1);
      ++values;
    }
  }
  int st = post();
  Close(mapSlot);
  return st;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string root = argc > 1 ? argv[1] : "/tmp/bench_import." + std::to_string(getpid());
  if (argc > 2) kRecords = std::max(1, atoi(argv[2]));
  fs::remove_all(root);
  std::string cmd = std::string(KELBRY_BIN) + "/mksample " + root + " >/dev/null";
  if (system(cmd.c_str()) != 0) {
    fprintf(stderr, "bench_import: mksample failed\n");
    return 1;
  }
  const std::string work = testenv::SampleWorkDir(root);
  WriteInput(work + "/BENCH.TXT");
  std::ofstream(root + "/keys").close();
  const std::string run = "sh -c '. " + root + "/env.sh && cd " + work +
                          " && KELBRY_KEYS=" + root + "/keys TMP= TEMP= TESTFLAG= " +
                          "KELBRY_COMMON= " + root + "/f/QV/IMPASCII.EXE 1' >/dev/null 2>&1";
  // One run each: every guide rewrite is a commit of its own, so a run takes minutes. The
  // import's first posting creates the guides, which the direct calls then find.
  SetControlField(work + "/QVFDSC01", 163, "BENCH.TXT");
  auto t0 = std::chrono::steady_clock::now();
  if (int rc = system(run.c_str())) {
    fprintf(stderr, "bench_import: IMPASCII ended with %d\n", rc);
    return 1;
  }
  const double bestImport = Seconds(t0);

  for (const auto& [name, value] : testenv::SampleSettings(root)) setenv(name.c_str(), value.c_str(), 1);
  unsetenv("KELBRY_COMMON");
  if (chdir(work.c_str()) != 0) return 1;
  dos::ReloadDriveTable();
  std::string message;
  if (StartProgram("BENCH", message) != 0) {
    fprintf(stderr, "bench_import: %s\n", message.c_str());
    return 1;
  }
  t0 = std::chrono::steady_clock::now();
  if (int st = DirectCalls()) {
    fprintf(stderr, "bench_import: direct calls failed with %d\n", st);
    return 1;
  }
  const double bestDirect = Seconds(t0);
  printf("records %d (%d values): IMPASCII %.3f s, record-manager calls %.3f s, ratio %.2f\n",
         kRecords, kRecords * kValuesPerRecord, bestImport, bestDirect, bestImport / bestDirect);
  if (argc <= 1) fs::remove_all(root);
  return 0;
}
