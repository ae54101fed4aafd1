// Record manager against raw SQLite doing the same work in the same run. Each read is set
// against two baselines: raw SQLite with one statement per call (each a read transaction of its
// own, as a record-at-a-time caller needs them), and the floor: a stepping cursor for get next
// and get previous, all lookups inside one read transaction for get equal and get greater or
// equal. Times are per call, the best of three runs, for records inserted in random order (a
// walk in key order then reads pages all over the file) and in key order.
// Usage: bench_recmgr [RECORDS] (default 100000).
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/path.h"
#include "platform/recmgr/keyspec.h"
#include "platform/recmgr/recmgr.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRecLen = 64;
constexpr int kKeyLen = 8;
constexpr int kRuns = 3;
constexpr double kTargetToFloor = 5.0;

// Records have the even keys 0, 2, 4, ...: a greater-or-equal probe with an odd key lands on
// the next one.
std::string KeyOf(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08d", i);
  return std::string(buf, kKeyLen);
}

std::string RecordOf(int i) {
  std::string r = KeyOf(2 * i);
  r.resize(kRecLen, static_cast<char>('a' + i % 26));
  return r;
}

void Die(const char* what, int st) {
  std::fprintf(stderr, "bench_recmgr: %s failed (%d)\n", what, st);
  std::exit(1);
}

// Seconds per call of fn (which makes calls calls), the best of kRuns; result must come out
// the same every time.
double PerCall(long calls, long expect, const std::function<long()>& fn) {
  double best = 1e30;
  for (int r = 0; r < kRuns; ++r) {
    auto t0 = Clock::now();
    long got = fn();
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (got != expect) {
      std::fprintf(stderr, "bench_recmgr: %ld results, %ld expected\n", got, expect);
      std::exit(1);
    }
    best = std::min(best, s / static_cast<double>(calls));
  }
  return best;
}

// The record manager's side.
struct Ours {
  char pb[recmgr::kPosBlockSize] = {};
  int Call(int op, void* data, int len, std::string& key, int keyNum = 0) {
    return recmgr::RecMgrCall(op, pb, data, len, key, keyNum);
  }
  void Setup(const std::string& dosName) {
    recmgr::FileDesc desc;
    desc.recordLength = kRecLen;
    desc.pageSize = 1024;
    desc.fileFlags = 8;
    desc.keys = {recmgr::KeyDesc{{{1, kKeyLen}}}};
    std::string spec = recmgr::EncodeSpec(desc);
    std::string key = dosName + " ";
    char scratch[recmgr::kPosBlockSize] = {};
    int len = static_cast<int>(spec.size());
    if (int st = recmgr::RecMgrCall(recmgr::kOpCreate, scratch, spec.data(), len, key, 0)) Die("create", st);
    key = dosName;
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
  long Probe(int op, const std::vector<int>& keys) {
    long sum = 0;
    char buf[kRecLen];
    std::string key;
    for (int k : keys) {
      key = KeyOf(k);
      if (Call(op, buf, kRecLen, key) == 0) sum += buf[kKeyLen];
    }
    return sum;
  }
  long Scan(int start, int step) {
    long n = 0;
    char buf[kRecLen];
    std::string key(kKeyLen, '\0');
    int st = Call(start, buf, kRecLen, key);
    while (st == 0) {
      ++n;
      st = Call(step, buf, kRecLen, key);
    }
    if (st != recmgr::kStatEndOfFile) Die("scan", st);
    return n;
  }
};

// Raw SQLite: a table of records with an indexed key.
struct Raw {
  sqlite3* db = nullptr;
  sqlite3_stmt* ins = nullptr;
  void Setup(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Die("raw open", 0);
    sqlite3_exec(db,
                 "CREATE TABLE rec(pos INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB NOT NULL, k BLOB NOT NULL);"
                 "CREATE UNIQUE INDEX rec_k ON rec(k);",
                 nullptr, nullptr, nullptr);
    ins = Prepare("INSERT INTO rec(data,k) VALUES(?1,?2)");
  }
  ~Raw() {
    sqlite3_finalize(ins);
    sqlite3_close(db);
  }
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) Die("raw prepare", 0);
    return st;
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
  // One statement per probe; inside one read transaction when floor is set.
  long Probe(const char* sql, const std::vector<int>& keys, bool floor) {
    sqlite3_stmt* st = Prepare(sql);
    if (floor) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    long sum = 0;
    char buf[kRecLen];
    for (int k : keys) {
      std::string key = KeyOf(k);
      sqlite3_bind_blob(st, 1, key.data(), kKeyLen, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) {
        std::memcpy(buf, sqlite3_column_blob(st, 1), kRecLen);
        sum += buf[kKeyLen];
      }
      sqlite3_reset(st);
    }
    if (floor) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
    return sum;
  }
  // A record-at-a-time walk: one statement per record, from the key of the one before.
  long Walk(const char* first, const char* step) {
    sqlite3_stmt* a = Prepare(first);
    sqlite3_stmt* b = Prepare(step);
    long n = 0;
    char buf[kRecLen];
    std::string key;
    for (sqlite3_stmt* st = a;; st = b) {
      if (st == b) sqlite3_bind_blob(b, 1, key.data(), kKeyLen, SQLITE_TRANSIENT);
      int rc = sqlite3_step(st);
      if (rc != SQLITE_ROW) {
        sqlite3_reset(st);
        break;
      }
      std::memcpy(buf, sqlite3_column_blob(st, 1), kRecLen);
      key.assign(buf, kKeyLen);
      sqlite3_reset(st);
      ++n;
    }
    sqlite3_finalize(a);
    sqlite3_finalize(b);
    return n;
  }
  // The floor of a walk: one cursor stepped through the whole table.
  long Step(const char* sql) {
    sqlite3_stmt* st = Prepare(sql);
    long n = 0;
    char buf[kRecLen];
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::memcpy(buf, sqlite3_column_blob(st, 1), kRecLen);
      ++n;
    }
    sqlite3_finalize(st);
    return n + (buf[0] & 0);
  }
};

struct Line {
  const char* name;
  double ours, perCall, floor;  // seconds per call; floor 0 = none
};

// Fills a file of ours and a raw table with n records (ids in that order), measures every
// operation and prints the table. Returns whether get next and get previous met the target.
bool RunLayout(const char* title, const std::string& dir, int layout, const std::vector<int>& ids) {
  const int n = static_cast<int>(ids.size());
  std::mt19937 rng(11);
  std::vector<int> equal(n), greater(n - 1);
  for (int i = 0; i < n; ++i) equal[i] = 2 * ids[i];
  std::shuffle(equal.begin(), equal.end(), rng);
  for (int i = 0; i < n - 1; ++i) greater[i] = equal[i] == 2 * (n - 1) ? 1 : equal[i] + 1;

  Ours ours;
  ours.Setup("B:\\OURS" + std::to_string(layout) + ".BTV");
  Raw raw;
  raw.Setup(dir + "/raw" + std::to_string(layout) + ".db");

  std::vector<Line> lines;
  auto t0 = Clock::now();
  ours.Insert(ids);
  auto t1 = Clock::now();
  raw.Insert(ids);
  auto t2 = Clock::now();
  lines.push_back({"insert", std::chrono::duration<double>(t1 - t0).count() / n,
                   std::chrono::duration<double>(t2 - t1).count() / n, 0});

  using recmgr::kOpGetNext;
  using recmgr::kOpGetPrevious;
  lines.push_back({"get next", PerCall(n, n, [&] { return ours.Scan(recmgr::kOpGetFirst, kOpGetNext); }),
                   PerCall(n, n, [&] { return raw.Walk("SELECT pos,data FROM rec ORDER BY k LIMIT 1",
                                                        "SELECT pos,data FROM rec WHERE k>?1 ORDER BY k LIMIT 1"); }),
                   PerCall(n, n, [&] { return raw.Step("SELECT pos,data FROM rec ORDER BY k"); })});
  lines.push_back({"get previous", PerCall(n, n, [&] { return ours.Scan(recmgr::kOpGetLast, kOpGetPrevious); }),
                   PerCall(n, n, [&] { return raw.Walk("SELECT pos,data FROM rec ORDER BY k DESC LIMIT 1",
                                                        "SELECT pos,data FROM rec WHERE k<?1 ORDER BY k DESC LIMIT 1"); }),
                   PerCall(n, n, [&] { return raw.Step("SELECT pos,data FROM rec ORDER BY k DESC"); })});
  const char* eq = "SELECT pos,data FROM rec WHERE k=?1";
  const char* ge = "SELECT pos,data FROM rec WHERE k>=?1 ORDER BY k LIMIT 1";
  long sumEq = raw.Probe(eq, equal, true), sumGe = raw.Probe(ge, greater, true);
  lines.push_back({"get equal", PerCall(n, sumEq, [&] { return ours.Probe(recmgr::kOpGetEqual, equal); }),
                   PerCall(n, sumEq, [&] { return raw.Probe(eq, equal, false); }),
                   PerCall(n, sumEq, [&] { return raw.Probe(eq, equal, true); })});
  lines.push_back({"get greater or equal",
                   PerCall(n - 1, sumGe, [&] { return ours.Probe(recmgr::kOpGetGreaterOrEqual, greater); }),
                   PerCall(n - 1, sumGe, [&] { return raw.Probe(ge, greater, false); }),
                   PerCall(n - 1, sumGe, [&] { return raw.Probe(ge, greater, true); })});

  std::printf("\n%d records inserted %s\n", n, title);
  std::printf("%-21s %10s %10s %7s %10s %7s\n", "operation", "record mgr", "per-call", "ratio", "floor", "ratio");
  bool met = true;
  for (const Line& l : lines) {
    std::printf("%-21s %10.3f %10.3f %7.2f", l.name, 1e6 * l.ours, 1e6 * l.perCall, l.ours / l.perCall);
    if (l.floor > 0) std::printf(" %10.3f %7.2f", 1e6 * l.floor, l.ours / l.floor);
    std::printf("\n");
    if (l.name == std::string("get next") || l.name == std::string("get previous")) {
      met = met && l.ours / l.floor <= kTargetToFloor;
    }
  }
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (n < 2) n = 100000;
  std::string dir = (std::filesystem::temp_directory_path() / ("kelbry-bench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  setenv("KELBRY_DRIVES", ("B=" + dir).c_str(), 1);
  dos::ReloadDriveTable();

  std::printf("us per call; the floor is a stepping cursor (next, previous) or one read transaction\n"
              "around every lookup (equal, greater or equal); raw inserts run in one transaction\n");
  std::vector<int> ids(n);
  for (int i = 0; i < n; ++i) ids[i] = i;
  bool met = RunLayout("in key order", dir, 1, ids);
  std::mt19937 rng(7);
  std::shuffle(ids.begin(), ids.end(), rng);
  met = RunLayout("in random order", dir, 2, ids) && met;
  std::printf("\ntarget: get next and get previous at most %.0fx the floor: %s\n", kTargetToFloor,
              met ? "met" : "NOT met");
  recmgr::ResetRecMgrState();
  std::filesystem::remove_all(dir);
  return 0;
}
