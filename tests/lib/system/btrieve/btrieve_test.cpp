// The record-manager wrapper: slot table, open modes, retries, status convention and traces.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "lib/system/btrieve.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/system/wiring.h"
#include "platform/recmgr/recmgr.h"
#include "tests/support/workstation.h"

namespace {

// One traced line with the TraceLevel in force while it was written, since the wrapper may change
// the level for a single line and restore it before returning.
struct Line {
  std::string text;
  int level;
};
// Capture is a free function with no access to the fixture, so it reaches the running test's lines
// through this pointer. SetUp must set it before the hook is wired, as Capture doesn't check for
// null.
std::vector<Line>* g_lines = nullptr;
void Capture(const std::string& text) { g_lines->push_back({text, Trace().TraceLevel}); }

// Low byte first: 512 becomes 0x00, 0x02.
std::string Le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// Create buffer of a file of 4-byte records keyed by their first byte.
std::string Spec() {
  // The first line builds the 16-byte file part: record length 4, page size 512, one key, flags 8.
  // The second adds a 16-byte key part: position 1, length 1, no flags. The two together are 32
  // bytes.
  std::string b = Le16(4) + Le16(512) + Le16(1) + std::string(4, '\0') + Le16(8) + std::string(4, '\0');
  return b + Le16(1) + Le16(1) + Le16(0) + std::string(10, '\0');
}

struct BtrieveTest : ::testing::Test {
  testenv::Workstation ws;
  std::vector<Line> lines;
  TraceHooks traceBefore;
  // The old hooks are saved before Capture replaces them, so that TearDown can put them back. The
  // slot table is reset last, once the control record and the directories exist.
  void SetUp() override {
    g_lines = &lines;
    traceBefore = Wired<TraceHooks>();
    Wire(TraceHooks{Capture, nullptr, nullptr});
    ws.WriteControl(testenv::ControlRecord({{50, "QV"}, {52, "C"}}));
    std::filesystem::create_directories(ws.f() + "/DATA");
    std::filesystem::create_directories(ws.c() + "/LOCAL");
    ResetBtrieveState();
  }
  void TearDown() override {
    ResetBtrieveState();
    Wire(traceBefore);
  }
  int Create(const std::string& name) {
    std::string spec = Spec(), key = name + " ";
    int len = static_cast<int>(spec.size()), slot = 0;
    return BtrieveFar(recmgr::kOpCreate, slot, spec.data(), len, key, -1);
  }
  // The slot works both ways: 0 asks the wrapper to choose one, and the chosen number comes back
  // in it. It stays 0 when the open fails.
  int Open(const std::string& name, int& slot, int mode = 0) {
    std::string key = name;
    int len = 0;
    return BtrieveFar(recmgr::kOpOpen, slot, nullptr, len, key, mode);
  }
  // The slot is passed by reference because the wrapper sets it to 0, even when the close fails. A
  // test that needs the old number must copy it first.
  int Close(int& slot) {
    std::string key;
    int len = 0;
    return BtrieveFar(recmgr::kOpClose, slot, nullptr, len, key, 0);
  }
  // The record is taken by value because the call needs a writable buffer. The slot is a copy too,
  // so the caller's number stays as it was.
  int Insert(int slot, std::string rec) {
    std::string key;
    int len = static_cast<int>(rec.size());
    return BtrieveFar(recmgr::kOpInsert, slot, rec.data(), len, key, 0);
  }
};

// Opens of one name are not counted. Both callers hold slot 20, and the first close frees it for
// both, so a later insert on 20 finds no open file.
TEST_F(BtrieveTest, SameNameSharesOneSlotAndOneClose) {
  ASSERT_EQ(Create("F:\\DATA\\A.BTV"), 0);
  int first = 0, second = 0;
  ASSERT_EQ(Open("F:\\DATA\\A.BTV", first), 0);
  EXPECT_EQ(first, 20);
  ASSERT_EQ(Open("F:\\DATA\\A.BTV", second), 0);
  EXPECT_EQ(second, 20);
  EXPECT_EQ(Insert(second, "A..."), 0);
  EXPECT_EQ(Close(first), 0);
  EXPECT_EQ(first, 0);
  EXPECT_FALSE(BtrieveSlotInUse(20));
  EXPECT_EQ(Insert(20, "B..."), kBtvFileNotOpen);
}

TEST_F(BtrieveTest, SlotsComeFromTheTopAndRunOut) {
  // Slots are handed out from 20 down to 1, so entry i holds 20 - i and slots[4] is 16. That is
  // the number the open after the close must get back.
  std::vector<int> slots;
  for (int i = 0; i < 20; ++i) {
    std::string name = "F:\\DATA\\S" + std::to_string(i) + ".BTV";
    ASSERT_EQ(Create(name), 0);
    int slot = 0;
    ASSERT_EQ(Open(name, slot), 0);
    EXPECT_EQ(slot, 20 - i);
    EXPECT_EQ(BtrieveSlotFileName(slot), name);
    slots.push_back(slot);
  }
  // Every slot taken: the open is refused instead of being made on the scratch slot.
  ASSERT_EQ(Create("F:\\DATA\\MORE.BTV"), 0);
  int slot = 0;
  EXPECT_EQ(Open("F:\\DATA\\MORE.BTV", slot), kBtvFileTableFull);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(Trace().LastBtrieveError, kBtvFileTableFull);
  EXPECT_EQ(Trace().LastBtrieveFile, "F:\\DATA\\MORE.BTV");
  EXPECT_EQ(BtrieveSlotFileName(0), "");
  // A closed slot is the one the next open takes.
  ASSERT_EQ(Close(slots[4]), 0);
  EXPECT_EQ(Open("F:\\DATA\\MORE.BTV", slot), 0);
  EXPECT_EQ(slot, 16);
  // Reset frees every slot, also when it is made on a slot of a file.
  std::string key;
  int len = 0, five = 5;
  EXPECT_EQ(BtrieveFar(recmgr::kOpReset, five, nullptr, len, key, 0), 0);
  for (int s = 0; s <= kBtvSlots; ++s) EXPECT_FALSE(BtrieveSlotInUse(s)) << s;
  // A call on a free slot fails and leaves it free.
  std::string rec = "A...";
  // The length is passed by reference and was 0 for the reset, so it is set again to the size of
  // the 4-byte record.
  len = 4;
  EXPECT_EQ(BtrieveFar(recmgr::kOpInsert, five, rec.data(), len, key, 0), kBtvFileNotOpen);
  EXPECT_FALSE(BtrieveSlotInUse(5));
}

TEST_F(BtrieveTest, FailuresLeaveTheTableClean) {
  int slot = 0;
  EXPECT_EQ(Open("F:\\DATA\\NONE.BTV", slot), kBtvFileNotFound);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(Trace().LastBtrieveError, kBtvFileNotFound);
  EXPECT_EQ(Trace().LastBtrieveFile, "F:\\DATA\\NONE.BTV");
  for (int s = 0; s <= kBtvSlots; ++s) EXPECT_FALSE(BtrieveSlotInUse(s)) << s;
  // A close that fails still frees its slot.
  ASSERT_EQ(Create("F:\\DATA\\A.BTV"), 0);
  ASSERT_EQ(Open("F:\\DATA\\A.BTV", slot), 0);
  // Just the record manager forgets the file here; the wrapper's table still shows the slot as
  // taken. That is how the close comes to fail while there is still a slot to free.
  recmgr::ResetRecMgrState();  // the record manager no longer knows the file
  int taken = slot;
  EXPECT_EQ(Close(slot), kBtvFileNotOpen);
  EXPECT_EQ(slot, 0);
  EXPECT_FALSE(BtrieveSlotInUse(taken));
  // Calls on slot 0 leave it free.
  std::string key;
  int len = 0;
  EXPECT_EQ(BtrieveFar(recmgr::kOpBeginTransaction, slot, nullptr, len, key, 0), 0);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(BtrieveSlotFileName(0), "");
  EXPECT_EQ(BtrieveFar(recmgr::kOpEndTransaction, slot, nullptr, len, key, 0), 0);
  // The first end already closed the transaction, so a second one has nothing to end and must
  // report an error.
  EXPECT_EQ(BtrieveFar(recmgr::kOpEndTransaction, slot, nullptr, len, key, 0), 19039);
}

// The open mode the record manager receives, read from the trace line.
TEST_F(BtrieveTest, OpenModeRules) {
  std::string home = HomeDir();
  ASSERT_FALSE(home.empty());
  std::filesystem::create_directories(ws.c() + "/QV");
  struct Case {
    const char* file;  // "L" local, "R" remote, "H" under the home directory
    int asked;
    const char* bio;   // "\x01" unset
    int want;
  };
  // With no BIO setting, a plain request (0) opens a local file with -1 and a remote one with 0. V
  // turns 0 into -3 and A turns a remote 0 into -1, while X acts as if unset. R holds a local 0 at
  // 0 but leaves an explicit -1 alone; RR also turns -1 into 0, yet not -2. Files under the home
  // directory get 0 in each case listed.
  const Case cases[] = {
      {"L", 0, "\x01", -1}, {"L", 0, "V", -3},  {"L", 0, "R", 0},   {"L", 0, "RR", 0},
      {"L", 0, "X", -1},    {"R", 0, "\x01", 0}, {"R", 0, "A", -1}, {"R", 0, "V", -3},
      {"L", -1, "RR", 0},   {"L", -1, "R", -1}, {"L", -2, "RR", -2}, {"H", 0, "\x01", 0},
      {"H", -1, "RR", 0},   {"H", 0, "V", 0},   {"L", -3, "\x01", -3},
  };
  const std::string names[] = {"C:\\LOCAL\\M.BTV", "F:\\DATA\\M.BTV", home + "M.BTV"};
  for (const auto& n : names) ASSERT_EQ(Create(n), 0) << n;
  // The level is raised after the creates, and the list is cleared before each open, so the one
  // line left to check is the open's own.
  Trace().TraceLevel = 19000;
  for (const Case& c : cases) {
    const std::string& name = names[c.file[0] == 'L' ? 0 : c.file[0] == 'R' ? 1 : 2];
    testenv::ScopedEnv bio("BIO", c.bio);
    lines.clear();
    int slot = 0;
    ASSERT_EQ(Open(name, slot, c.asked), 0) << name;
    ASSERT_EQ(lines.size(), 1u);
    // A mode that isn't negative is printed with a leading space, and a negative one has its sign
    // there. The first case expects "Btv(0):0-1`C:\LOCAL\M.BTV' 20C:\LOCAL\M.BTV": status,
    // operation, mode, key, slot, file.
    std::string want = "Btv(0):0" + (c.want < 0 ? std::to_string(c.want) : " " + std::to_string(c.want)) +
                       "`" + name + "' " + std::to_string(slot) + name;
    EXPECT_EQ(lines[0].text, want) << c.file << " " << c.asked << " BIO=" << c.bio;
    ASSERT_EQ(Close(slot), 0);
  }
}

TEST_F(BtrieveTest, TraceLinesAndTheStopLevel) {
  ASSERT_EQ(Create("F:\\DATA\\T.BTV"), 0);
  int slot = 0;
  ASSERT_EQ(Open("F:\\DATA\\T.BTV", slot), 0);
  ASSERT_EQ(Insert(slot, "A..."), 0);
  struct Case {
    int level;
    std::string key;
    int bufLen;
    int status;
    int levelDuringLine;  // 0: no line
  };
  // A missing key lowers the level from 19002 to 19001 while its line is written, but 19001 is not
  // lowered further. Success and a buffer too short for the 4-byte record keep 19002. At 18999 no
  // line is written. The caller's level is back in place after the call in all cases.
  const Case cases[] = {
      {19002, "Z", 4, kBtvKeyNotFound, 19001},
      {19002, "A", 4, 0, 19002},
      {19002, "A", 2, kBtvBufferTooShort, 19002},
      {19001, "Z", 4, kBtvKeyNotFound, 19001},
      {18999, "Z", 4, kBtvKeyNotFound, 0},
  };
  for (const Case& c : cases) {
    Trace().TraceLevel = c.level;
    lines.clear();
    std::string data(c.bufLen, '\0'), key = c.key;
    int len = c.bufLen;
    EXPECT_EQ(BtrieveFar(recmgr::kOpGetEqual, slot, data.data(), len, key, 0), c.status);
    EXPECT_EQ(Trace().TraceLevel, c.level);
    if (c.levelDuringLine == 0) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, c.levelDuringLine);
    EXPECT_EQ(lines[0].text, "Btv(" + std::to_string(c.status) + "):5 0`" + key + "' " + std::to_string(slot) +
                                 "F:\\DATA\\T.BTV");
  }
  // Timing lines.
  Trace().TraceLevel = -1995;
  lines.clear();
  std::string data(4, '\0'), key = "A";
  int len = 4;
  ASSERT_EQ(BtrieveFar(recmgr::kOpGetEqual, slot, data.data(), len, key, 0), 0);
  ASSERT_EQ(lines.size(), 1u);
  const std::string& t = lines[0].text;
  EXPECT_EQ(t.rfind("BtrieveFar:\tF:\\DATA\\T.BTV\tTime: ", 0), 0u) << t;
  EXPECT_NE(t.find("\tOP: 5\tstatus: 0"), std::string::npos) << t;
}

// A file busy with another workstation's write is called again, up to 100 calls.
TEST_F(BtrieveTest, BusyFileIsRetried) {
  ASSERT_EQ(Create("F:\\DATA\\B.BTV"), 0);
  ResetBtrieveState();
  // The child holds an uncommitted insert for this long. After 400 ms it lets go while the parent
  // is still retrying; 9000 ms is meant to outlast the retries, so the parent sees the lock
  // status.
  for (int holdMs : {400, 9000}) {
    int ready[2], done[2];
    // The child writes to "ready" once it holds the file, and the parent writes to "done" to end
    // the hold early.
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    if (child == 0) {
      // If the child hangs, the alarm ends it after 20 seconds, so the parent's waitpid can't
      // block for good.
      alarm(20);
      // fork copies the parent's wrapper state, so the child starts again with an empty one, as a
      // separate workstation would.
      ResetBtrieveState();
      int slot = 0, scratch = 0;
      std::string key;
      int len = 0;
      if (Open("F:\\DATA\\B.BTV", slot) || BtrieveFar(recmgr::kOpBeginTransaction, scratch, nullptr, len, key, 0) ||
          Insert(slot, "H...")) {
        // _exit leaves without running the exit handlers and static destructors inherited from the
        // test process.
        _exit(10);
      }
      char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(11);
      pollfd p{done[0], POLLIN, 0};
      poll(&p, 1, holdMs);
      int zero = 0;
      // Aborting drops the "H..." record and releases the file, which lets the parent's insert
      // through.
      BtrieveFar(recmgr::kOpAbortTransaction, zero, nullptr, len, key, 0);
      _exit(0);
    }
    char c;
    pollfd p{ready[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    int slot = 0;
    ASSERT_EQ(Open("F:\\DATA\\B.BTV", slot), 0);
    auto start = std::chrono::steady_clock::now();
    int st = Insert(slot, "P...");
    auto took = std::chrono::steady_clock::now() - start;
    if (holdMs < 1000) {
      EXPECT_EQ(st, 0);  // the holder let go while the wrapper was still calling
    } else {
      EXPECT_EQ(st, kBtvFileLocked);
      // A wrapper that gave up on the first refusal would return at once; more than a second shows
      // that it kept calling.
      EXPECT_GT(took, std::chrono::milliseconds(1000));
      EXPECT_EQ(Trace().LastBtrieveError, kBtvFileLocked);
      EXPECT_EQ(Trace().LastBtrieveFile, "F:\\DATA\\B.BTV");
    }
    c = 1;
    // The short-hold child may already be gone. The parent's own copy of done[0] is still open, so
    // this write can't raise SIGPIPE; the descriptors are therefore closed only after it.
    ASSERT_EQ(write(done[1], &c, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(Close(slot), 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
    ResetBtrieveState();
  }
}

}  // namespace

// The install tool's wrapper: a slot given on an open is taken as the file open there, a name is
// looked up only without one, and open mode -10 is a plain normal open.
TEST_F(BtrieveTest, InstallToolVariantOfTheOpen) {
  ScopedWiring<BtrieveHooks> variant(BtrieveHooks{.openVariant = kBtvOpenInstallTool});
  ASSERT_EQ(Create("C:\\LOCAL\\V.BTV"), 0);
  ASSERT_EQ(Create("F:\\DATA\\W.BTV"), 0);
  Trace().TraceLevel = 19000;

  lines.clear();
  // Slot 3 was never opened, yet the call returns 0 and the table stays empty: the number alone
  // makes the wrapper skip the open.
  int given = 3;
  EXPECT_EQ(Open("F:\\DATA\\W.BTV", given), 0);
  EXPECT_EQ(given, 3);
  EXPECT_FALSE(BtrieveSlotInUse(3));
  EXPECT_EQ(BtrieveSlotFileName(3), "");

  int five = 0;
  // Fifteen opens take slots 20 down to 6, so W.BTV gets 5 next. The second open of that name
  // passes 0, which leads to the name lookup and the same slot 5.
  for (int i = 0; i < 15; ++i) {
    int s = 0;
    std::string name = "F:\\DATA\\P" + std::to_string(i) + ".BTV";
    ASSERT_EQ(Create(name), 0);
    ASSERT_EQ(Open(name, s), 0);
    five = s;
  }
  ASSERT_EQ(five, 6);
  int slot = 0;
  ASSERT_EQ(Open("F:\\DATA\\W.BTV", slot), 0);
  ASSERT_EQ(slot, 5);
  int again = 0;
  EXPECT_EQ(Open("F:\\DATA\\W.BTV", again), 0);
  EXPECT_EQ(again, 5);

  for (const char* bio : {"\x01", "V", "A"}) {
    testenv::ScopedEnv env("BIO", bio);
    lines.clear();
    int s = 0;
    ASSERT_EQ(Open("C:\\LOCAL\\V.BTV", s, kOpenNormalPlain), 0) << bio;
    ASSERT_FALSE(lines.empty());
    // The mode is traced as " 0" for a local file under each BIO value, where the usual rules
    // would give -1 or -3.
    EXPECT_EQ(lines.back().text.rfind("Btv(0):0 0`", 0), 0u) << lines.back().text;
    ASSERT_EQ(Close(s), 0);
  }
}
