// The record manager between processes: record locks, busy files, transactions of a process
// that is killed. Every child is bounded by an alarm and every wait by a deadline.
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "platform/dos/path.h"
#include "tests/platform/recmgr/rmtest.h"
#include "tests/support/testenv.h"

using namespace rmtest;
using namespace recmgr;

namespace {

const std::string kCounterSpec = Spec(8, {Key({{1, 4}})});
const char* kFileA = "F:\\GRP\\COUNTA.BTV";
const char* kFileB = "F:\\GRP\\COUNTB.BTV";

// A one-way signal between two processes.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fd), 0); }
  ~Pipe() { close(fd[0]); close(fd[1]); }
  void Send() { char c = 1; EXPECT_EQ(write(fd[1], &c, 1), 1); }
  bool Wait(int ms = 10000) {
    pollfd p{fd[0], POLLIN, 0};
    if (poll(&p, 1, ms) != 1) return false;
    char c;
    return read(fd[0], &c, 1) == 1;
  }
};

// Runs fn in a child process (bounded by an alarm); returns its pid.
pid_t Spawn(const std::function<int()>& fn, int seconds = 30) {
  pid_t pid = fork();
  if (pid == 0) {
    alarm(seconds);
    ResetRecMgrState();
    _exit(fn());
  }
  return pid;
}

// Waits for a child until the deadline; kills it when it overruns. Returns its exit code, or
// -signal when a signal ended it.
int Reap(pid_t pid, int seconds = 60) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1000;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::string Counter(int v) { return "CNT" + std::string(1, '\0') + Le(v, 4); }
int CounterOf(const std::string& rec) {
  return rec.size() < 8 ? -1
                        : static_cast<int>(static_cast<unsigned char>(rec[4]) | (static_cast<unsigned char>(rec[5]) << 8) |
                                           (static_cast<unsigned char>(rec[6]) << 16) |
                                           (static_cast<unsigned char>(rec[7]) << 24));
}
const std::string kCounterKey = std::string("CNT") + '\0';

// Repeats a call while the file is busy, as the wrapper does.
int Retry(const std::function<int()>& call) {
  int st;
  for (int i = 0; i < 1000 && (st = call()) == kStatFileLocked; ++i) {
  }
  return st;
}

class RecMgrProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(drives_.f() + "/GRP");
    ResetRecMgrState();
    for (const char* name : {kFileA, kFileB}) {
      ASSERT_EQ(Create(name, kCounterSpec), 0);
      File f;
      ASSERT_EQ(f.Open(name), 0);
      ASSERT_EQ(f.Insert(Counter(0)), 0);
      ASSERT_EQ(f.Close(), 0);
    }
    ResetRecMgrState();  // nothing open in the parent when children are forked
  }
  void TearDown() override { ResetRecMgrState(); }

  int Read(const char* name) {
    File f;
    if (int st = f.Open(name)) return -1000 - st;
    std::string data(8, '\0'), key = kCounterKey;
    int st = Retry([&] { return f.Call(kOpGetEqual, data, key, 0, 8); });
    f.Close();
    return st == 0 ? CounterOf(data) : -st;
  }

  testenv::TempDrives drives_;
};

TEST_F(RecMgrProcesses, WaitLocksLoseNoUpdate) {
  constexpr int kWorkers = 8, kRounds = 25;
  std::vector<pid_t> pids;
  for (int w = 0; w < kWorkers; ++w) {
    pids.push_back(Spawn([] {
      File f;
      if (Retry([&] { return f.Open(kFileA); }) != 0) return 10;
      for (int i = 0; i < kRounds; ++i) {
        std::string data(8, '\0'), key = kCounterKey;
        if (Retry([&] { return f.Call(kOpGetEqual + kWaitLock, data, key, 0, 8); }) != 0) return 11;
        std::string rec = Counter(CounterOf(data) + 1);
        if (Retry([&] { return f.Call(kOpUpdate, rec, key, 0); }) != 0) return 12;
      }
      return f.Close() == 0 ? 0 : 13;
    }));
  }
  for (pid_t p : pids) EXPECT_EQ(Reap(p), 0);
  EXPECT_EQ(Read(kFileA), kWorkers * kRounds);
}

TEST_F(RecMgrProcesses, HeldRecordRefusesNoWaitLockAndChanges) {
  Pipe locked, release;
  pid_t holder = Spawn([&] {
    File f;
    std::string data(8, '\0'), key = kCounterKey;
    if (f.Open(kFileA) != 0 || f.Call(kOpGetEqual + kNoWaitLock, data, key, 0, 8) != 0) return 10;
    locked.Send();
    if (!release.Wait()) return 11;
    std::string none;
    if (f.Call(kOpUnlock, none, key, -1) != 0) return 12;
    locked.Send();
    release.Wait();
    return 0;
  });
  ASSERT_TRUE(locked.Wait());
  File f;
  ASSERT_EQ(f.Open(kFileA), 0);
  std::string data(8, '\0'), key = kCounterKey;
  EXPECT_EQ(f.Call(kOpGetEqual + kNoWaitLock, data, key, 0, 8), kStatRecordLocked);
  ASSERT_EQ(f.Call(kOpGetEqual, data, key, 0, 8), 0);  // a plain read is not held up
  std::string rec = Counter(5);
  EXPECT_EQ(f.Call(kOpUpdate, rec, key, 0), kStatRecordLocked);
  EXPECT_EQ(f.Call(kOpDelete, rec, key, 0), kStatRecordLocked);
  release.Send();
  ASSERT_TRUE(locked.Wait());
  EXPECT_EQ(Retry([&] { return f.Call(kOpUpdate, rec, key, 0); }), 0);
  EXPECT_EQ(f.Call(kOpGetEqual + kNoWaitLock, data, key, 0, 8), 0);
  release.Send();
  EXPECT_EQ(Reap(holder), 0);
  f.Close();
  EXPECT_EQ(Read(kFileA), 5);
}

// A record read (under its lock, released again) and then deleted by another process: the
// update of it is refused, so a caller that gets 0 knows its write was made.
TEST_F(RecMgrProcesses, UpdateOfARecordAnotherProcessDeletedIsRefused) {
  Pipe go;
  pid_t deleter = Spawn([&] {
    if (!go.Wait()) return 9;
    File g;
    std::string d(8, '\0'), k = kCounterKey;
    if (Retry([&] { return g.Open(kFileA); }) != 0) return 10;
    if (Retry([&] { return g.Call(kOpGetEqual + kWaitLock, d, k, 0, 8); }) != 0) return 11;
    if (Retry([&] { return g.Call(kOpDelete, d, k, 0); }) != 0) return 12;
    return g.Close() == 0 ? 0 : 13;
  });
  File f;
  ASSERT_EQ(f.Open(kFileA), 0);
  std::string data(8, '\0'), key = kCounterKey;
  ASSERT_EQ(f.Call(kOpGetEqual + kWaitLock, data, key, 0, 8), 0);
  std::string none;
  ASSERT_EQ(f.Call(kOpUnlock, none, key, -1), 0);
  go.Send();
  ASSERT_EQ(Reap(deleter), 0);
  std::string rec = Counter(7);
  EXPECT_EQ(Retry([&] { return f.Call(kOpUpdate, rec, key, 0); }), kStatInvalidPositioning);
  f.Close();
  EXPECT_EQ(Read(kFileA), -kStatKeyNotFound);
}

TEST_F(RecMgrProcesses, WaitLockWaitsForTheHolder) {
  Pipe locked;
  pid_t holder = Spawn([&] {
    File f;
    std::string data(8, '\0'), key = kCounterKey;
    if (f.Open(kFileA) != 0 || f.Call(kOpGetEqual + kWaitLock, data, key, 0, 8) != 0) return 10;
    locked.Send();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string rec = Counter(7);
    return Retry([&] { return f.Call(kOpUpdate, rec, key, 0); }) == 0 ? 0 : 11;
  });
  ASSERT_TRUE(locked.Wait());
  File f;
  ASSERT_EQ(f.Open(kFileA), 0);
  std::string data(8, '\0'), key = kCounterKey;
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Retry([&] { return f.Call(kOpGetEqual + kWaitLock, data, key, 0, 8); }), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(CounterOf(data), 7);  // read again once the lock was granted
  EXPECT_EQ(Reap(holder), 0);
  f.Close();
}

TEST_F(RecMgrProcesses, KilledHolderLeavesNoLock) {
  Pipe locked;
  pid_t holder = Spawn([&] {
    File f;
    std::string data(8, '\0'), key = kCounterKey;
    if (f.Open(kFileA) != 0 || f.Call(kOpGetEqual + kWaitLock, data, key, 0, 8) != 0) return 10;
    locked.Send();
    pause();
    return 0;
  });
  ASSERT_TRUE(locked.Wait());
  File f;
  ASSERT_EQ(f.Open(kFileA), 0);
  std::string data(8, '\0'), key = kCounterKey;
  EXPECT_EQ(f.Call(kOpGetEqual + kNoWaitLock, data, key, 0, 8), kStatRecordLocked);
  kill(holder, SIGKILL);
  EXPECT_EQ(Reap(holder), -SIGKILL);
  EXPECT_EQ(f.Call(kOpGetEqual + kNoWaitLock, data, key, 0, 8), 0);
  f.Close();
}

// Processes inserting into one auto-increment key at once each get values of their own.
TEST_F(RecMgrProcesses, AutoIncrementValuesStayUniqueBetweenProcesses) {
  const char* name = "F:\\GRP\\AUTO.BTV";
  ASSERT_EQ(Create(name, Spec(8, {Key({{1, 4, 0, kTypeAutoInc}})})), 0);
  ResetRecMgrState();
  constexpr int kWorkers = 4, kEach = 40;
  std::vector<pid_t> pids;
  for (int w = 0; w < kWorkers; ++w) {
    pids.push_back(Spawn([name, w] {
      File f;
      if (Retry([&] { return f.Open(name); }) != 0) return 10;
      for (int i = 0; i < kEach; ++i) {
        if (Retry([&] { return f.Insert(Le(0, 4) + Le(w * 1000 + i, 4)); }) != 0) return 11;
      }
      return 0;
    }));
  }
  for (pid_t p : pids) EXPECT_EQ(Reap(p), 0);
  File f;
  ASSERT_EQ(f.Open(name), 0);
  std::string stat(80, '\0'), key;
  ASSERT_EQ(f.Call(kOpStat, stat, key, 0, 80), 0);
  EXPECT_EQ(CounterOf("...." + stat.substr(6, 4)), kWorkers * kEach);
  std::string data(8, '\0');
  ASSERT_EQ(f.Call(kOpGetLast, data, key, 0, 8), 0);
  EXPECT_EQ(CounterOf("...." + data.substr(0, 4)), kWorkers * kEach);
  f.Close();
}

// A child made by fork lets go of the handles it inherited without touching the parent's locks.
TEST_F(RecMgrProcesses, ForkedChildLeavesTheParentsLocks) {
  File f;
  ASSERT_EQ(f.Open(kFileA), 0);
  std::string data(8, '\0'), key = kCounterKey;
  ASSERT_EQ(f.Call(kOpGetEqual + kWaitLock, data, key, 0, 8), 0);
  pid_t child = fork();
  if (child == 0) {
    alarm(20);
    std::string d(8, '\0'), k = kCounterKey;
    File c;
    // The inherited handle is not the child's; its own open sees the parent's lock.
    int inherited = f.Call(kOpGetEqual, d, k, 0, 8);
    if (c.Open(kFileA) != 0) _exit(10);
    int held = c.Call(kOpGetEqual + kNoWaitLock, d, k, 0, 8);
    ResetRecMgrState();
    _exit(inherited == kStatNotOpen && held == kStatRecordLocked ? 0 : 11);
  }
  EXPECT_EQ(Reap(child), 0);
  pid_t other = Spawn([] {
    File c;
    std::string d(8, '\0'), k = kCounterKey;
    if (Retry([&] { return c.Open(kFileA); }) != 0) return 10;
    return c.Call(kOpGetEqual + kNoWaitLock, d, k, 0, 8) == kStatRecordLocked ? 0 : 11;
  });
  EXPECT_EQ(Reap(other), 0);
  std::string rec = Counter(3);
  EXPECT_EQ(Retry([&] { return f.Call(kOpUpdate, rec, key, 0); }), 0);
  f.Close();
}

TEST_F(RecMgrProcesses, FileBusyWithAnotherWriterGives85) {
  Pipe writing, done;
  pid_t writer = Spawn([&] {
    File f;
    if (f.Open(kFileA) != 0 || TxnOp(kOpBeginTransaction) != 0) return 10;
    if (f.Insert("ZZZZ" + Le(1, 4)) != 0) return 11;
    writing.Send();
    done.Wait();
    return TxnOp(kOpAbortTransaction) == 0 ? 0 : 12;
  });
  ASSERT_TRUE(writing.Wait());
  File f;
  ASSERT_EQ(f.Open(kFileA), 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(f.Insert("YYYY" + Le(1, 4)), kStatFileLocked);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  done.Send();
  EXPECT_EQ(Reap(writer), 0);
  EXPECT_EQ(Retry([&] { return f.Insert("YYYY" + Le(1, 4)); }), 0);
  f.Close();
}

// A walk by get next or get previous sees what another process committed between two of its
// calls: an insert just after the record it is on, an update and a deletion of the next record.
TEST_F(RecMgrProcesses, WalksSeeWhatAnotherProcessCommitsBetweenTwoCalls) {
  const char* name = "F:\\GRP\\WALK.BTV";
  constexpr int kRounds = 150;
  auto rec = [](int k, const char* tail = "..") {
    char num[16];
    std::snprintf(num, sizeof num, "%06d", k);
    return std::string(num) + tail;
  };
  ASSERT_EQ(Create(name, Spec(8, {Key({{1, 6}})})), 0);
  {
    File f;
    ASSERT_EQ(f.Open(name), 0);
    ASSERT_EQ(TxnOp(kOpBeginTransaction), 0);
    for (int k = 0; k < 100 * kRounds; k += 10) ASSERT_EQ(f.Insert(rec(k)), 0);
    ASSERT_EQ(TxnOp(kOpEndTransaction), 0);
    ASSERT_EQ(f.Close(), 0);
  }
  ResetRecMgrState();
  // Round r works on the records 100r .. 100r + 90: forward in three rounds of six, back in
  // the others; an insert, an update, a deletion in turn.
  auto forward = [](int r) { return r % 6 < 3; };
  Pipe go, done;
  pid_t writer = Spawn([&] {
    File f;
    if (Retry([&] { return f.Open(name); }) != 0) return 10;
    for (int r = 0; r < kRounds; ++r) {
      if (!go.Wait()) return 11;
      int base = 100 * r, st;
      int next = forward(r) ? base + 50 : base + 40;
      if (r % 3 == 0) {
        st = Retry([&] { return f.Insert(rec(base + 45)); });
      } else {
        std::string data(8, '\0'), key = rec(next).substr(0, 6);
        st = Retry([&] { return f.Call(kOpGetEqual, data, key, 0, 8); });
        std::string changed = rec(next, "!!");
        if (st == 0) st = Retry([&] { return f.Call(r % 3 == 1 ? kOpUpdate : kOpDelete, changed, key, 0); });
      }
      if (st) return 12;
      done.Send();
    }
    return 0;
  });
  File f;
  ASSERT_EQ(f.Open(name), 0);
  auto read = [&](int op, std::string key = "") {
    std::string data(8, '\0');
    int st = Retry([&] { return f.Call(op, data, key, 0, 8); });
    return st == 0 ? data : "status " + std::to_string(st);
  };
  for (int r = 0; r < kRounds; ++r) {
    SCOPED_TRACE("round " + std::to_string(r));
    int base = 100 * r;
    // A run of calls long enough that records read ahead remain when the other process writes.
    if (forward(r)) {
      ASSERT_EQ(read(kOpGetEqual, rec(base).substr(0, 6)), rec(base));
      for (int k = base + 10; k <= base + 40; k += 10) ASSERT_EQ(read(kOpGetNext), rec(k));
    } else {
      ASSERT_EQ(read(kOpGetEqual, rec(base + 90).substr(0, 6)), rec(base + 90));
      for (int k = base + 80; k >= base + 50; k -= 10) ASSERT_EQ(read(kOpGetPrevious), rec(k));
    }
    go.Send();
    ASSERT_TRUE(done.Wait());
    const std::string want[2][3] = {{rec(base + 45), rec(base + 50, "!!"), rec(base + 60)},
                                    {rec(base + 45), rec(base + 40, "!!"), rec(base + 30)}};
    ASSERT_EQ(read(forward(r) ? kOpGetNext : kOpGetPrevious), want[forward(r) ? 0 : 1][r % 3]);
  }
  EXPECT_EQ(Reap(writer), 0);
  f.Close();
}

// The journals a super-journal names that are still there (its names are zero-separated).
int JournalsNamedBy(const std::filesystem::path& super) {
  std::string text = testenv::ReadFile(super.string());
  int n = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\0', at);
    if (end == std::string::npos) end = text.size();
    if (end > at && std::filesystem::exists(text.substr(at, end - at))) ++n;
    at = end + 1;
  }
  return n;
}

// Opens both files as another workstation would: in a process of its own whose temporary folder
// is not the committer's. Checks that each holds all of the committed transactions and nothing
// of another (one counter record plus 20 records a transaction), that both hold the same ones,
// and that SQLite finds both whole. Returns 0 or what failed.
int CheckFromAnotherProcess(const std::string& tmpdir) {
  setenv("TMPDIR", tmpdir.c_str(), 1);
  int counters[2];
  const char* names[2] = {kFileA, kFileB};
  std::string hosts[2];
  for (int i = 0; i < 2; ++i) {
    File f;
    int st = Retry([&] { return f.Open(names[i]); });
    if (st) return 10 + i;  // 19030 and the like in the original report
    std::string data(8, '\0'), key = kCounterKey;
    if (Retry([&] { return f.Call(kOpGetEqual, data, key, 0, 8); }) != 0) return 12;
    counters[i] = CounterOf(data);
    std::string stat(80, '\0');
    if (Retry([&] { return f.Call(kOpStat, stat, key, 0, 80); }) != 0) return 13;
    if (CounterOf("...." + stat.substr(6, 4)) != 1 + 20 * counters[i]) return 14;
    f.Close();
    if (dos::Resolve(names[i], hosts[i]) != 0) return 15;
  }
  if (counters[0] != counters[1]) return 16;
  ResetRecMgrState();
  for (const std::string& host : hosts) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_exec(
          db, "PRAGMA integrity_check",
          [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "?";
            return 0;
          },
          &result, nullptr);
    }
    sqlite3_close(db);
    if (result != "ok") return 17;
  }
  return 0;
}

// A process killed at any moment of its transactions over two files, commit included, leaves
// both whole and as they were before a transaction or as it committed it, never one without
// the other, whichever process opens them next and whatever its temporary folder: the killed
// process's own is gone by then, as on another workstation or after the folder was cleared.
TEST_F(RecMgrProcesses, KilledCommitIsAllOrNothingForAnyOpener) {
  const std::filesystem::path grp = drives_.f() + "/GRP";
  std::mt19937 rng(12345);
  int midCommit = 0, rounds = 0;
  for (; rounds < 40 || (midCommit == 0 && rounds < 150); ++rounds) {
    const std::string tmpdir = drives_.root() + "/tmp" + std::to_string(rounds);
    std::filesystem::create_directories(tmpdir);
    Pipe started;
    pid_t child = Spawn([&] {
      setenv("TMPDIR", tmpdir.c_str(), 1);
      File a, b;
      if (Retry([&] { return a.Open(kFileA); }) != 0 || Retry([&] { return b.Open(kFileB); }) != 0) return 10;
      started.Send();
      for (;;) {
        if (Retry([] { return TxnOp(kOpBeginTransaction); }) != 0) return 11;
        for (File* f : {&a, &b}) {
          std::string data(8, '\0'), key = kCounterKey;
          if (Retry([&] { return f->Call(kOpGetEqual, data, key, 0, 8); }) != 0) return 12;
          std::string rec = Counter(CounterOf(data) + 1);
          if (Retry([&] { return f->Call(kOpUpdate, rec, key, 0); }) != 0) return 13;
          // Some bulk, so that the commit has pages to write and the files grow.
          for (int i = 0; i < 20; ++i) {
            if (f->Insert("R" + Le(CounterOf(data) * 100 + i, 3) + Le(i, 4)) != 0) return 14;
          }
        }
        if (Retry([] { return TxnOp(kOpEndTransaction); }) != 0) return 15;
      }
    });
    ASSERT_TRUE(started.Wait());
    std::this_thread::sleep_for(std::chrono::microseconds(500 + rng() % 20000));
    kill(child, SIGKILL);
    ASSERT_EQ(Reap(child), -SIGKILL);
    // A super-journal of the killed process beside the files: the kill landed inside a commit.
    for (auto& e : std::filesystem::directory_iterator(grp)) {
      std::string name = e.path().filename();
      if (name.find("-" + std::to_string(child) + "-") != std::string::npos && name.find("-mj") != std::string::npos) {
        ++midCommit;
        break;
      }
    }
    std::filesystem::remove_all(tmpdir);
    const std::string otherTmp = drives_.root() + "/other";
    std::filesystem::create_directories(otherTmp);
    ASSERT_EQ(Reap(Spawn([&] { return CheckFromAnotherProcess(otherTmp); })), 0) << "round " << rounds;
    // The journals were played back or, never used, removed. What may stay of the killed
    // process is its main database when the kill came while it was being opened, and a
    // super-journal when it came while that was being written, before any journal named it:
    // nothing needs either.
    for (auto& e : std::filesystem::directory_iterator(grp)) {
      std::string name = e.path().filename();
      if (name == "COUNTA.BTV" || name == "COUNTB.BTV") continue;
      ASSERT_EQ(name.rfind(".kelbry-rm-", 0), 0u) << name << " left, round " << rounds;
      EXPECT_EQ(JournalsNamedBy(e.path()), 0) << name;
    }
  }
  // Once their processes are gone and a while has passed, the next transaction in the folder
  // removes those, but not a super-journal that names a journal still there.
  std::vector<std::filesystem::path> orphans;
  for (auto& e : std::filesystem::directory_iterator(grp)) {
    if (e.path().filename().string().rfind(".kelbry-rm-", 0) == 0) orphans.push_back(e.path());
  }
  std::filesystem::path needed;
  if (!orphans.empty()) {
    std::string main = orphans[0].string();
    needed = main.substr(0, main.find("-mj")) + "-mj0TEST000";
    testenv::WriteFile(grp / "OTHER.BTV-journal", "");
    testenv::WriteFile(needed, (grp / "OTHER.BTV-journal").string() + std::string(1, '\0'));
    orphans.push_back(needed);
  }
  for (const auto& o : orphans) {
    std::filesystem::last_write_time(o, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
  }
  ResetRecMgrState();
  {
    File f;
    ASSERT_EQ(f.Open(kFileA), 0);
    ASSERT_EQ(TxnOp(kOpBeginTransaction), 0);
    ASSERT_EQ(f.Insert("Z" + Le(0, 3) + Le(0, 4)), 0);
    ASSERT_EQ(TxnOp(kOpAbortTransaction), 0);
  }
  ResetRecMgrState();
  for (const auto& o : orphans) EXPECT_EQ(std::filesystem::exists(o), o == needed) << o;
  EXPECT_GE(midCommit, 1) << "no kill landed inside a commit in " << rounds << " rounds";
}

}  // namespace
