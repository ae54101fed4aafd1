// Several workstation processes on one group: lock conflicts between them, counters that
// end at 0, rewrites of parent records that lose no lock, deletions racing locks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lib/entitydb/entities.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/locks.h"
#include "lib/entitydb/logic_files.h"
#include "lib/entitydb/parents.h"
#include "lib/entitydb/subsidiaries.h"
#include "lib/system/btrieve.h"
#include "tests/lib/entitydb/fixture/group.h"

namespace {

using Body = std::function<int()>;

// A status as a child's exit code: 0, 84 for a refusal, 1 for anything else.
int Code(int st) { return st == 0 ? 0 : st == kBtvRecordLocked ? 84 : 1; }

// Runs body on an open database in the child.
Body OnGroup(std::function<int()> body) {
  return [body] {
    if (OpenDB() != 0) return 101;
    int rc = body();
    CloseDB();
    return rc;
  };
}

std::vector<int> AllCounts(const std::vector<std::string>& structures, const std::string& entity,
                        entfix::Group& g) {
  std::vector<int> out;
  for (const auto& s : structures)
    for (int n : g.Counts(s, entity)) out.push_back(n);
  return out;
}

class Workstations : public ::testing::Test {
 protected:
  void SetUp() override {
    g.Open();
    g.AddStates({"FD", "SE", "CA"});
    g.AddEntities({"A01", "B02", "C03"});
    g.Close();
  }
  entfix::Group g;
};

TEST_F(Workstations, SecondWorkstationGetsTheConflictsOfTheTable) {
  struct Case {
    int firstKind;
    const char* firstIn;
    int secondKind;
    const char* secondIn;
    int want;  // exit code of the second workstation's lock
  };
  const std::vector<Case> cases = {
      {2, "FD", 2, "FD", 84}, {2, "SE", 2, "SE", 0},  {2, "CA", 3, "CA", 84},
      {2, "SE", 3, "SE", 0},  {5, "FD", 1, "FD", 84}, {1, "CA", 5, "CA", 0},
      {4, "CA", 0, "CA", 0},  {1, "CA", 0, "CA", 84}, {3, "FD", 6, "FD", 84},
      {7, "SE", 8, "SE", 84}, {8, "SE", 7, "SE", 84}, {8, "SE", 8, "SE", 0},
      {2, "FD", 2, "CA", 0},
  };
  for (const auto& c : cases) {
    auto first = entfix::RunWorkstations(
        {OnGroup([&] { return Code(LockEntity("B02", c.firstKind, c.firstIn)); })});
    ASSERT_EQ(first, std::vector<int>{0});
    auto second = entfix::RunWorkstations(
        {OnGroup([&] { return Code(LockEntity("B02", c.secondKind, c.secondIn)); })});
    EXPECT_EQ(second, std::vector<int>{c.want})
        << c.firstKind << " in " << c.firstIn << ", then " << c.secondKind << " in "
        << c.secondIn;
    // Any workstation may release what another took.
    auto release = entfix::RunWorkstations({OnGroup([&] {
      int st = UnlockEntity("B02", c.firstKind, c.firstIn);
      if (st == 0 && c.want == 0) st = UnlockEntity("B02", c.secondKind, c.secondIn);
      return Code(st);
    })});
    EXPECT_EQ(release, std::vector<int>{0});
    g.Open();
    EXPECT_EQ(AllCounts({"FD", "SE", "CA"}, "B02", g), std::vector<int>(24, 0));
    g.Close();
  }
}

TEST_F(Workstations, EightWorkstationsLockingInALoopLeaveEveryCounterAtZero) {
  const std::vector<std::string> entities = {"A01", "B02", "C03"};
  const std::vector<std::string> structures = {"FD", "SE", "CA"};
  std::vector<Body> bodies;
  for (int w = 0; w < 8; ++w) {
    bodies.push_back(OnGroup([=] {
      int granted = 0;
      for (int i = 0; i < 60; ++i) {
        const std::string& e = entities[static_cast<size_t>((w + i) % 3)];
        const std::string& s = structures[static_cast<size_t>((w * 7 + i) % 3)];
        int kind = 1 + (w + i * 3) % 8;
        int st = LockEntity(e, kind, s);
        if (st == kBtvRecordLocked) continue;
        if (st != 0) return 2;
        ++granted;
        if (UnlockEntity(e, kind, s) != 0) return 3;
      }
      return granted > 0 ? 0 : 4;
    }));
  }
  EXPECT_EQ(entfix::RunWorkstations(bodies, 120), std::vector<int>(8, 0));
  g.Open();
  for (const auto& e : entities)
    EXPECT_EQ(AllCounts(structures, e, g), std::vector<int>(24, 0)) << e;
}

// Workstations rewriting A01's parent record in FD (its parent, its logic-file stems) while
// others raise its kind 5 counter: every raise is kept.
TEST_F(Workstations, RewritesOfAParentRecordLoseNoLock) {
  constexpr int kRaisers = 4, kRaises = 50;
  std::vector<Body> bodies;
  for (int w = 0; w < kRaisers; ++w) {
    bodies.push_back(OnGroup([] {
      for (int i = 0; i < kRaises; ++i)
        if (LockEntity("A01", 5, "FD") != 0) return 2;
      return 0;
    }));
  }
  bodies.push_back(OnGroup([] {
    for (int i = 0; i < 100; ++i) {
      std::string e = "A01", s = "FD", p = i % 2 ? "B02" : "   ";
      if (SetParent(e, s, p) != 0) return 2;
    }
    return 0;
  }));
  bodies.push_back(OnGroup([] {
    for (int i = 0; i < 100; ++i) {
      std::string stems = "SE" + std::to_string(i % 10) + "     FD1     FD2     ";
      if (SetEntityFiles("A01", "FD", stems) != 0) return 2;
    }
    return 0;
  }));
  EXPECT_EQ(entfix::RunWorkstations(bodies, 120), std::vector<int>(kRaisers + 2, 0));
  g.Open();
  EXPECT_EQ(g.Counts("FD", "A01")[4], kRaisers * kRaises);
}

// While workstations lock and release B02 and its subsidiary C03, another deletes B02: a
// workstation that was granted a lock on B02 finds its parent record there until it has
// released it, and the deletion, once through, leaves C03 without a parent.
TEST_F(Workstations, ADeletionRacingLocksNeverDeletesALockedEntity) {
  g.Open();
  g.Link("FD", "B02", {"C03"});
  g.Close();
  const std::vector<std::string> structures = {"FD", "SE", "CA"};
  std::vector<Body> bodies;
  for (int w = 0; w < 4; ++w) {
    bodies.push_back(OnGroup([=] {
      for (int i = 0; i < 150; ++i) {
        const std::string& s = structures[static_cast<size_t>((w + i) % 3)];
        int st = LockEntity("B02", 1, s);
        if (st == kBtvKeyNotFound) return 0;  // deleted while not locked
        if (st != 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        // The record must be there while the lock is held; a read the record manager could
        // not make for a busy file is made again.
        for (int look = 0; look < 2; ++look) {
          int r;
          std::string parent;
          while ((r = GetParent("B02", s, parent)) == kBtvFileLocked) {
          }
          if (r != 0) {
            fprintf(stderr, "locker: B02 locked in %s, its parent record read gave %d\n",
                    s.c_str(), r);
            return 5;
          }
          std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // A file busy with another workstation's write is tried again, as the deleter does.
        int u;
        while ((u = UnlockEntity("B02", 1, s)) == kBtvFileLocked) {
        }
        if (u != 0) {
          fprintf(stderr, "locker: unlocking B02 in %s gave %d\n", s.c_str(), u);
          return 7;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return 0;
    }));
  }
  bodies.push_back(OnGroup([] {
    for (int i = 0; i < 150; ++i) {
      int st = LockEntity("C03", 5, "FD");
      if (st == kBtvFileLocked) continue;
      if (st != 0) return 2;
      while ((st = UnlockEntity("C03", 5, "FD")) == kBtvFileLocked) {
      }
      if (st != 0) return 3;
    }
    return 0;
  }));
  bodies.push_back(OnGroup([] {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < end) {
      std::string rec = "B02";
      int st = DeleteEntity(rec);
      if (st == 0) return 0;
      // In use, or a file busy with another workstation's write: try again.
      if (st != kBtvRecordLocked && st != kBtvFileLocked) {
        fprintf(stderr, "deletion ended with %d\n", st);
        return 2;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 3;
  }));
  EXPECT_EQ(entfix::RunWorkstations(bodies, 60), std::vector<int>(6, 0));
  g.Open();
  for (const auto& s : structures) EXPECT_EQ(g.ParentRec(s, "B02"), "") << s;
  std::string rec = "B02";
  EXPECT_EQ(GetEntity(rec), kBtvKeyNotFound);
  std::string parent;
  ASSERT_EQ(GetParent("C03", "FD", parent), 0);
  EXPECT_EQ(parent, "   ");
  EXPECT_EQ(g.Counts("FD", "C03"), std::vector<int>(8, 0));
  EXPECT_TRUE(g.AllRecords("dbsubrec.btv", kSubRecLen).empty());
}

// A workstation linking and unlinking B02 under A01 (a transaction that waits for B02's parent
// record) while another locks and releases B02 there: neither hangs, and the counters and the
// link end consistent. A lock refused because the file stayed busy is given up cleanly.
TEST_F(Workstations, LinkingWhileAnotherLocksTheSubsidiaryNeverHangs) {
  std::vector<Body> bodies;
  bodies.push_back(OnGroup([] {
    for (int i = 0; i < 30; ++i) {
      int st = AddSub("A01", "FD", "B02");
      if (st == kBtvFileLocked) continue;
      if (st != 0) return 2;
      while ((st = RemoveSub("A01", "FD", "B02")) == kBtvFileLocked) {
      }
      if (st != 0) return 3;
    }
    return 0;
  }));
  for (int w = 0; w < 2; ++w) {
    bodies.push_back(OnGroup([] {
      for (int i = 0; i < 100; ++i) {
        int st = LockEntity("B02", 5, "FD");
        if (st == kBtvFileLocked) continue;
        if (st != 0) return 2;
        while ((st = UnlockEntity("B02", 5, "FD")) == kBtvFileLocked) {
        }
        if (st != 0) return 3;
      }
      return 0;
    }));
  }
  EXPECT_EQ(entfix::RunWorkstations(bodies, 90), std::vector<int>(3, 0));
  g.Open();
  EXPECT_EQ(g.Counts("FD", "B02"), std::vector<int>(8, 0));
  std::string parent;
  ASSERT_EQ(GetParent("B02", "FD", parent), 0);
  EXPECT_EQ(parent, "   ");
  EXPECT_TRUE(g.AllRecords("dbsubrec.btv", kSubRecLen).empty());
}

}  // namespace
