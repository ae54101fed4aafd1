// STRUCTED's edit steps on the sample group, run in this process or in workstation processes
// of their own: each step happens whole or not at all (a record another workstation holds
// makes a write fail part-way; a missing record makes a later read fail; a process killed after
// any record-manager call of a step), no step makes an entity its own ancestor or gives it a
// second parent, and the history files of the parents concerned are deleted.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/parents.h"
#include "lib/entitydb/subsidiaries.h"
#include "lib/system/btrieve.h"
#include "lib/system/startup.h"
#include "lib/system/trace.h"
#include "lib/system/wiring.h"
#include "programs/structed/structure.h"
#include "tests/support/headless.h"
#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

constexpr int32_t kMemory = 512000;

namespace fs = std::filesystem;

// The sample with this process on its workstation: settings, current folder, an empty key
// script (any question to the user ends the process instead of waiting).
class StepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/sample";
    std::string out;
    ASSERT_EQ(testenv::BuildSample(root_, &out), 0) << out;
    settings_ = std::make_unique<testenv::ScopedSettings>(testenv::SampleSettings(root_));
    cwd_ = std::make_unique<testenv::ScopedCwd>(testenv::SampleWorkDir(root_));
    keys_ = std::make_unique<testenv::HeadlessKeys>(dir_.path() + "/keys");
    Save();
  }
  void TearDown() override {
    CloseDB();
    ResetAllModules();
  }
  std::string Group() const { return root_ + "/f/QVDATA/ABC/"; }

  // Start of the program in this process: the structure loaded and connected.
  void Load(const std::string& structure) {
    ResetAllModules();
    Structure().structure = structure;
    Structure().manager = "HN";
    ASSERT_EQ(OpenDB(), 0);
    ASSERT_EQ(ListLoad(kMemory), 0);
    ASSERT_EQ(ListConn(), 0);
  }

  // The parent and subsidiary files as the record-manager tool lists them.
  std::string Records() const {
    std::string out, all;
    for (const char* f : {"DBSUBREC.BTV", "DBPARREC.BTV"}) {
      testenv::Run(testenv::BinDir() + "/rmtool dump " + Group() + f, &out);
      all += out;
    }
    return all;
  }
  // The two files kept aside and put back (no process has them open meanwhile).
  void Save() {
    for (const char* f : {"DBSUBREC.BTV", "DBPARREC.BTV"})
      fs::copy_file(Group() + f, dir_.path() + "/" + f, fs::copy_options::overwrite_existing);
  }
  void Restore() {
    for (const char* f : {"DBSUBREC.BTV", "DBPARREC.BTV"}) {
      fs::remove(Group() + f + std::string("-journal"));
      fs::copy_file(dir_.path() + "/" + f, Group() + f, fs::copy_options::overwrite_existing);
    }
  }

  const StructEntry& E(const std::string& code) {
    return Structure().table[static_cast<size_t>(FindEntityIndex(9, code))];
  }

  testenv::TempDir dir_;
  std::string root_;
  std::unique_ptr<testenv::ScopedSettings> settings_;
  std::unique_ptr<testenv::ScopedCwd> cwd_;
  std::unique_ptr<testenv::HeadlessKeys> keys_;
};

// Another workstation that holds one parent record under a record lock until it is let go.
class HeldRecord {
 public:
  HeldRecord(const std::string& structure, const std::string& entity) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      alarm(60);
      close(ready[0]);
      close(release[1]);
      ResetAllModules();
      std::string rec;
      char ok = OpenDB() == 0 && parent_io::ReadLocked(structure, entity, rec) == 0 ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) _exit(2);
      char c;
      while (read(release[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char c = 'n';
    held_ = read(ready[0], &c, 1) == 1 && c == 'y';
    close(ready[0]);
  }
  ~HeldRecord() {
    if (release_ >= 0) close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

struct FailCase {
  const char* name;
  const char* held;  // the entity whose FD parent record another workstation holds
  std::function<int()> step;
};

TEST_F(StepsTest, AWriteRefusedPartWayLeavesTheRecordsAsTheyWere) {
  const std::vector<FailCase> cases = {
      // 310 is taken off 300 and put back in front of 320, whose record is held.
      {"InsertAtAPosition", "320", [] { return StepAddSub("300", "400", 1); }},
      // 310 is unlinked whole; 320's link is gone before its record refuses the write.
      {"ParentDeletion", "320", [] {
         std::string text;
         return StepRemoveParent("300", text);
       }},
      // 900 is released before 910's record refuses to take the link.
      {"EliminationChange", "910", [] { return StepSetElimination("100", "910"); }},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Records();
    {
      HeldRecord other("FD", c.held);
      ASSERT_TRUE(other.held());
      Load("FD");
      const auto table = Structure().table;
      EXPECT_EQ(c.step(), kBtvRecordLocked);
      for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(Structure().table[i].parent, table[i].parent) << table[i].code;
        EXPECT_EQ(Structure().table[i].elimCode, table[i].elimCode) << table[i].code;
      }
      CloseDB();
    }
    EXPECT_EQ(Records(), before);
  }
}

TEST_F(StepsTest, AMissingRecordPartWayLeavesTheRecordsAsTheyWere) {
  Load("FD");
  std::string rec = "FD320";
  ASSERT_EQ(DeleteParRec(rec), 0);
  CloseDB();
  const std::string before = Records();
  Load("FD");
  EXPECT_EQ(StepAddSub("300", "400", 1), kBtvKeyNotFound);
  EXPECT_EQ(E("400").topLevel, 'Y');
  CloseDB();
  EXPECT_EQ(Records(), before);
}

// The step under test, in a workstation process of its own that dies (SIGKILL, as kill -9)
// right after its n-th record-manager call; n = 0 lets it run to its end. Returns the number
// of calls the step made, or -1 when the process ended some other way than expected.
int CallsCounted;
int KillAfter;
void CountCall(const std::string& line) {
  if (line.rfind("Btv(", 0) != 0) return;
  if (++CallsCounted == KillAfter) raise(SIGKILL);
}

struct KillCase {
  const char* name;
  std::function<int()> step;
};

TEST_F(StepsTest, KilledAfterAnyCallOfAStepTheRecordsAreBeforeOrAfterIt) {
  const std::vector<KillCase> cases = {
      {"InsertAtAPosition", [] { return StepAddSub("300", "400", 1); }},
      {"Append", [] { return StepAddSub("300", "400", 0); }},
      {"Removal", [] { return StepRemoveSub("300", "310"); }},
      {"EliminationChange", [] { return StepSetElimination("100", "910"); }},
      {"ParentDeletion", [] {
         std::string text;
         return StepRemoveParent("410", text);
       }},
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restore();
    const std::string before = Records();
    auto run = [&](int killAfter) {
      fflush(nullptr);
      pid_t pid = fork();
      if (pid == 0) {
        ResetAllModules();
        Structure().structure = "FD";
        Structure().manager = "HN";
        if (OpenDB() != 0 || ListLoad(kMemory) != 0 || ListConn() != 0) _exit(3);
        CallsCounted = 0;
        KillAfter = killAfter;
        Wire(TraceHooks{.line = CountCall});
        Trace().TraceLevel = 19000;
        int st = c.step();
        Trace().TraceLevel = 0;
        // The step's calls as the exit code (the close is not part of it).
        _exit(st == 0 ? CallsCounted : 255);
      }
      int status = 0;
      waitpid(pid, &status, 0);
      if (killAfter == 0) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? killAfter : -1;
    };
    const int calls = run(0);
    ASSERT_GT(calls, 0);
    ASSERT_LT(calls, 255);
    const std::string after = Records();
    ASSERT_NE(after, before);
    for (int n = 1; n <= calls; ++n) {
      Restore();
      ASSERT_EQ(run(n), n);
      const std::string left = Records();
      EXPECT_TRUE(left == before || left == after) << "killed after call " << n << "\n" << left;
    }
  }
}

TEST_F(StepsTest, NoStepMakesAnEntityItsOwnAncestorOrGivesItASecondParent) {
  Load("FD");
  const std::string before = Records();
  EXPECT_EQ(StepAddSub("410", "400", 0), kStepCycle);   // 400 is 410's parent
  EXPECT_EQ(StepAddSub("410", "410", 0), kStepCycle);
  EXPECT_EQ(StepAddSub("100", "420", 0), kStepLinked);  // 420 is under 410
  EXPECT_EQ(StepSetElimination("100", "480"), kStepLinked);  // 480 is 410's
  CloseDB();
  EXPECT_EQ(Records(), before);
}

TEST_F(StepsTest, TheRecordsAreCheckedNotOnlyTheTable) {
  Load("FD");
  // Behind the loaded table's back: 400 under 100 in its own record. The table still takes
  // 100 for a top-level entity that may go under 410.
  std::string e = "400", s = "FD", p = "100";
  ASSERT_EQ(SetParent(e, s, p), 0);
  EXPECT_EQ(StepAddSub("410", "100", 0), kStepCycle);
  EXPECT_EQ(StepAddSub("410", "100", 1), kStepCycle);
  std::string parent;
  ASSERT_EQ(GetParent("100", "FD", parent), 0);
  EXPECT_EQ(parent, "   ");
}

TEST_F(StepsTest, ACycleInTheRecordsIsShownAndNotEdited) {
  Load("FD");
  ASSERT_EQ(RemoveSub("100", "FD", "300"), 0);
  ASSERT_EQ(AddSub("320", "FD", "300"), 0);
  CloseDB();
  const std::string before = Records();
  Load("FD");
  ASSERT_FALSE(Structure().problems.empty());
  EXPECT_NE(Structure().problems.back().find("holds a cycle through entity"), std::string::npos)
      << Structure().problems.back();
  EXPECT_TRUE(E("300").damaged);
  EXPECT_TRUE(E("320").damaged);
  std::string top;
  EXPECT_EQ(FindTopParent("310", top), -1);
  EXPECT_EQ(StepAddSub("300", "400", 0), kStepDamaged);
  EXPECT_EQ(StepRemoveSub("300", "320"), kStepDamaged);
  CloseDB();
  EXPECT_EQ(Records(), before);
}

struct HistoryCase {
  const char* name;
  std::function<int()> step;
  std::vector<std::string> deleted;  // the rest of the files below stay
};

TEST_F(StepsTest, HistoryFilesOfTheParentsConcernedAreDeleted) {
  const std::vector<std::string> files = {"30094FDC.HIS", "30094FDX.HIS", "30094FDS.HIS",
                                          "10094FDC.HIS", "10094FDX.HIS", "10094FDS.HIS",
                                          "30094CAC.HIS", "40094FDC.HIS"};
  const std::vector<HistoryCase> cases = {
      {"CompanyAdded", [] { return StepAddSub("300", "400", 0); },
       {"30094FDC.HIS", "30094FDX.HIS", "30094FDS.HIS", "10094FDC.HIS", "10094FDX.HIS"}},
      {"DivisionRemoved", [] { return StepRemoveSub("300", "310"); },
       {"30094FDC.HIS", "30094FDX.HIS", "10094FDC.HIS", "10094FDX.HIS"}},
  };
  for (const HistoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restore();
    for (const auto& f : files) testenv::WriteFile(Group() + f, "");
    Load("FD");
    ASSERT_EQ(c.step(), 0);
    CloseDB();
    for (const auto& f : files) {
      bool gone = std::find(c.deleted.begin(), c.deleted.end(), f) != c.deleted.end();
      EXPECT_EQ(fs::exists(Group() + f), !gone) << f;
    }
  }
}

}  // namespace
