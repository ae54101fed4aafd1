// Record manager against raw SQLite doing the same work in the same run: inserts, get equal by
// random keys, and get next through the whole file, each as the time per operation and the
// ratio of the two. Usage: bench_recmgr [RECORDS] (default 100000).
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/path.h"
#include "platform/recmgr/recmgr.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRecLen = 64;
constexpr int kKeyLen = 8;

std::string Le(int v, int n) {
  std::string s(n, '\0');
  for (int i = 0; i < n; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::string KeyOf(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08d", i);
  return std::string(buf, kKeyLen);
}

std::string RecordOf(int i) {
  std::string r = KeyOf(i);
  r.resize(kRecLen, static_cast<char>('a' + i % 26));
  return r;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void Die(const char* what, int st) {
  std::fprintf(stderr, "bench_recmgr: %s failed (%d)\n", what, st);
  std::exit(1);
}

struct Result {
  const char* name;
  double ours;
  double raw;
};

// The record manager's side.
struct Ours {
  char pb[recmgr::kPosBlockSize] = {};
  int Call(int op, void* data, int len, std::string& key, int keyNum = 0) {
    return recmgr::RecMgrCall(op, pb, data, len, key, keyNum);
  }
  void Setup() {
    std::string spec = Le(kRecLen, 2) + Le(1024, 2) + Le(1, 2) + Le(0, 4) + Le(8, 2) + Le(0, 4) + Le(1, 2) +
                       Le(kKeyLen, 2) + Le(0, 2) + std::string(10, '\0');
    std::string key = "B:\\OURS.BTV ";
    char scratch[recmgr::kPosBlockSize] = {};
    int len = static_cast<int>(spec.size());
    if (int st = recmgr::RecMgrCall(recmgr::kOpCreate, scratch, spec.data(), len, key, 0)) Die("create", st);
    key = "B:\\OURS.BTV";
    len = 0;
    if (int st = recmgr::RecMgrCall(recmgr::kOpOpen, pb, nullptr, len, key, 0)) Die("open", st);
  }
  static void Txn(int op) {
    char scratch[recmgr::kPosBlockSize] = {};
    std::string key;
    int len = 0;
    if (int st = recmgr::RecMgrCall(op, scratch, nullptr, len, key, 0)) Die("transaction", st);
  }
  void Insert(const std::vector<int>& ids) {
    Txn(recmgr::kOpBeginTransaction);
    std::string key;
    for (int i : ids) {
      std::string rec = RecordOf(i);
      if (int st = Call(recmgr::kOpInsert, rec.data(), kRecLen, key)) Die("insert", st);
    }
    Txn(recmgr::kOpEndTransaction);
  }
  long GetEqual(const std::vector<int>& ids) {
    long sum = 0;
    char buf[kRecLen];
    std::string key;
    for (int i : ids) {
      key = KeyOf(i);
      if (int st = Call(recmgr::kOpGetEqual, buf, kRecLen, key)) Die("get equal", st);
      sum += buf[kKeyLen];
    }
    return sum;
  }
  long Scan() {
    long n = 0;
    char buf[kRecLen];
    std::string key(kKeyLen, '\0');
    int st = Call(recmgr::kOpGetFirst, buf, kRecLen, key);
    while (st == 0) {
      ++n;
      st = Call(recmgr::kOpGetNext, buf, kRecLen, key);
    }
    if (st != recmgr::kStatEndOfFile) Die("get next", st);
    return n;
  }
};

// Raw SQLite: a table of records with an indexed key, positioned reads one statement each, as a
// record-at-a-time caller needs them.
struct Raw {
  sqlite3* db = nullptr;
  sqlite3_stmt *ins = nullptr, *eq = nullptr, *first = nullptr, *next = nullptr;
  void Setup(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Die("raw open", 0);
    sqlite3_exec(db,
                 "CREATE TABLE rec(pos INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL, k BLOB NOT NULL);"
                 "CREATE UNIQUE INDEX rec_k ON rec(k);",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO rec(data,k) VALUES(?1,?2)", -1, &ins, nullptr);
    sqlite3_prepare_v2(db, "SELECT pos,data FROM rec WHERE k=?1", -1, &eq, nullptr);
    sqlite3_prepare_v2(db, "SELECT pos,data FROM rec ORDER BY k LIMIT 1", -1, &first, nullptr);
    sqlite3_prepare_v2(db, "SELECT pos,data FROM rec WHERE k>?1 ORDER BY k LIMIT 1", -1, &next, nullptr);
  }
  ~Raw() {
    for (auto* s : {ins, eq, first, next}) sqlite3_finalize(s);
    sqlite3_close(db);
  }
  void Insert(const std::vector<int>& ids) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i : ids) {
      std::string rec = RecordOf(i);
      sqlite3_bind_blob(ins, 1, rec.data(), kRecLen, SQLITE_TRANSIENT);
      sqlite3_bind_blob(ins, 2, rec.data(), kKeyLen, SQLITE_TRANSIENT);
      if (sqlite3_step(ins) != SQLITE_DONE) Die("raw insert", 0);
      sqlite3_reset(ins);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  long GetEqual(const std::vector<int>& ids) {
    long sum = 0;
    char buf[kRecLen];
    for (int i : ids) {
      std::string key = KeyOf(i);
      sqlite3_bind_blob(eq, 1, key.data(), kKeyLen, SQLITE_TRANSIENT);
      if (sqlite3_step(eq) != SQLITE_ROW) Die("raw get equal", 0);
      std::memcpy(buf, sqlite3_column_blob(eq, 1), kRecLen);
      sqlite3_reset(eq);
      sum += buf[kKeyLen];
    }
    return sum;
  }
  long Scan() {
    long n = 0;
    char buf[kRecLen];
    sqlite3_stmt* st = first;
    std::string key;
    for (;;) {
      if (st == next) sqlite3_bind_blob(next, 1, key.data(), kKeyLen, SQLITE_TRANSIENT);
      int rc = sqlite3_step(st);
      if (rc != SQLITE_ROW) {
        sqlite3_reset(st);
        break;
      }
      std::memcpy(buf, sqlite3_column_blob(st, 1), kRecLen);
      key.assign(buf, kKeyLen);
      sqlite3_reset(st);
      ++n;
      st = next;
    }
    return n;
  }
};

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (n < 1) n = 100000;
  std::string dir = (std::filesystem::temp_directory_path() / ("kelbry-bench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  setenv("KELBRY_DRIVES", ("B=" + dir).c_str(), 1);
  dos::ReloadDriveTable();

  std::vector<int> ids(n);
  for (int i = 0; i < n; ++i) ids[i] = i;
  std::mt19937 rng(7);
  std::shuffle(ids.begin(), ids.end(), rng);
  std::vector<int> probes = ids;
  std::shuffle(probes.begin(), probes.end(), rng);

  Ours ours;
  ours.Setup();
  Raw raw;
  raw.Setup(dir + "/raw.db");

  std::vector<Result> results;
  auto t0 = Clock::now();
  ours.Insert(ids);
  auto t1 = Clock::now();
  raw.Insert(ids);
  auto t2 = Clock::now();
  results.push_back({"insert", Seconds(t0, t1), Seconds(t1, t2)});

  t0 = Clock::now();
  long a = ours.GetEqual(probes);
  t1 = Clock::now();
  long b = raw.GetEqual(probes);
  t2 = Clock::now();
  if (a != b) Die("get equal results differ", 0);
  results.push_back({"get equal", Seconds(t0, t1), Seconds(t1, t2)});

  t0 = Clock::now();
  long ca = ours.Scan();
  t1 = Clock::now();
  long cb = raw.Scan();
  t2 = Clock::now();
  if (ca != n || cb != n) Die("get next counts differ", 0);
  results.push_back({"get next", Seconds(t0, t1), Seconds(t1, t2)});

  std::printf("%d records\n%-10s %14s %14s %8s\n", n, "operation", "record mgr us", "raw sqlite us", "ratio");
  bool ok = true;
  for (const Result& r : results) {
    double ratio = r.ours / r.raw;
    std::printf("%-10s %14.3f %14.3f %8.2f\n", r.name, 1e6 * r.ours / n, 1e6 * r.raw / n, ratio);
    ok = ok && ratio <= 2.0;
  }
  std::printf("target: no worse than 2x raw SQLite per operation: %s\n", ok ? "met" : "NOT met");
  recmgr::ResetRecMgrState();
  std::filesystem::remove_all(dir);
  return 0;
}
