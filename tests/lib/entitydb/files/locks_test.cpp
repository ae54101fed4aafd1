// Entity and structure locks on one workstation: counters, all-or-nothing locks and trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/entitydb/entities.h"
#include "lib/entitydb/locks.h"
#include "lib/entitydb/parents.h"
#include "lib/entitydb/subsidiaries.h"
#include "lib/system/btrieve.h"
#include "tests/lib/entitydb/fixture/group.h"

namespace {

using Counts = std::vector<int>;
// The tests preset use counters in parent records, call the lock functions and read the counters
// back. Each entity has eight counters per structure, one for each lock kind from 1 to 8, and kind
// n is found at index n - 1. A request that conflicts with what is counted gives 19084. Locks that
// span several entities or structures must either raise all their counters or leave them as they
// were, so the tests also look at records that were locked before the conflict was met. This value
// stands for a record with no lock at all.
const Counts kFree(8, 0);

// The kind must lie between 1 and 8, since kind - 1 is used as an unchecked index. Only(4, 1)
// gives {0, 0, 0, 1, 0, 0, 0, 0}.
Counts Only(int kind, int n) {
  Counts c(8, 0);
  c[static_cast<size_t>(kind - 1)] = n;
  return c;
}

class Locks : public ::testing::Test {
 protected:
  // The default argument keeps the fixture default-constructible, which TEST_F requires.
  explicit Locks(const std::string& manager = "") : g(manager) {}
  // States come first because adding an entity creates parent records only for the structures
  // already listed, and the counters live in those records.
  void SetUp() override {
    g.Open();
    g.AddStates({"FD", "SE", "CA", "NY"});
    g.AddEntities({"A01", "B02", "C03"});
  }
  entfix::Group g;
};

TEST_F(Locks, LockAndUnlockChangeTheirOwnCounter) {
  struct Case {
    const char* what;
    int presetKind, presetCount;  // 0 = none
    const char* op;               // "lock" or "unlock"
    int kind;
    const char* structure;
    int want;
    Counts after;
  };
  // A second kind 2 is refused in CA but granted in SE, where the counter goes from 1 to 2.
  // Counters stop at 255, so 254 still takes one more and 255 refuses, and an unlock never goes
  // below 0. Kind 0 leaves the counters alone either way, and kind 9 gives 19084 on lock but 1 on
  // unlock.
  const std::vector<Case> cases = {
      {"kind 2 over a kind 2 in a state", 2, 1, "lock", 2, "CA", 19084, Only(2, 1)},
      {"kind 2 over a kind 2 in SE", 2, 1, "lock", 2, "SE", 0, Only(2, 2)},
      {"kind 5 whatever is counted", 3, 4, "lock", 5, "CA", 0, {0, 0, 4, 0, 1, 0, 0, 0}},
      {"kind 1 after a kind 5", 5, 1, "lock", 1, "CA", 19084, Only(5, 1)},
      {"kind 0 tests only", 4, 1, "lock", 0, "FD", 0, Only(4, 1)},
      {"kind 9 is always refused", 0, 0, "lock", 9, "FD", 19084, kFree},
      {"a full counter refuses one more", 6, 255, "lock", 6, "NY", 19084, Only(6, 255)},
      {"one below full is granted", 6, 254, "lock", 6, "NY", 0, Only(6, 255)},
      {"unlock of a free counter stays 0", 0, 0, "unlock", 3, "CA", 0, kFree},
      {"unlock lowers by one", 7, 3, "unlock", 7, "FD", 0, Only(7, 2)},
      {"unlock of kind 0 changes nothing", 1, 1, "unlock", 0, "FD", 0, Only(1, 1)},
      {"unlock of an invalid kind", 1, 1, "unlock", 9, "FD", 1, Only(1, 1)},
  };
  for (const auto& c : cases) {
    if (c.presetKind) g.SetCount(c.structure, "B02", c.presetKind, c.presetCount);
    int st = std::string(c.op) == "lock" ? LockEntity("B02", c.kind, c.structure)
                                         : UnlockEntity("B02", c.kind, c.structure);
    EXPECT_EQ(st, c.want) << c.what;
    EXPECT_EQ(g.Counts(c.structure, "B02"), c.after) << c.what;
    // All cases share one group, so every counter of the record is cleared before the next case,
    // including those raised by the call under test.
    for (int k = 1; k <= 8; ++k) g.SetCount(c.structure, "B02", k, 0);
  }
  EXPECT_EQ(LockEntity("Q99", 1, "FD"), kBtvKeyNotFound);
  EXPECT_EQ(UnlockEntity("Q99", 1, "FD"), kBtvKeyNotFound);
}

// Every refusal and failure of a lock leaves the record free for the next workstation: a second
// handle on the parent file reads it with a no-wait lock.
TEST_F(Locks, NoOutcomeKeepsTheRecordLocked) {
  // This kind 3 makes round 0 fail, because kind 1 conflicts with it, yet lets kind 5 through in
  // round 1.
  g.SetCount("FD", "A01", 3, 1);
  // The order of the rounds matters: round 3 releases the kind 5 that round 1 was granted.
  for (int round = 0; round < 4; ++round) {
    int st = 0;
    const char* what = "";
    switch (round) {
      case 0: what = "refused lock"; st = LockEntity("A01", 1, "FD"); break;
      case 1: what = "granted lock"; st = LockEntity("A01", 5, "FD"); break;
      case 2: what = "unlock of an invalid kind"; st = UnlockEntity("A01", 12, "FD"); break;
      case 3: what = "unlock"; st = UnlockEntity("A01", 5, "FD"); break;
    }
    EXPECT_EQ(st, round == 0 ? 19084 : round == 2 ? 1 : 0) << what;
    int slot = 0;
    // Btrieve takes a blank as the end of a file name, hence the trailing one.
    std::string name = "f:\\qvdata\\abc\\DBPARREC.BTV ";
    std::string rec(kParentRecLen, ' ');
    int len = kParentRecLen;
    ASSERT_EQ(BtrieveFar(kOpOpen, slot, rec.data(), len, name, 0), 0);
    std::string key = "FDA01";
    // The length is both input and output of a Btrieve call, so it is set again before the read.
    len = kParentRecLen;
    // A no-wait lock returns with an error at once if the record is held, so a lock left behind
    // shows up as a failed check and not as a hanging test.
    EXPECT_EQ(BtrieveFar(kOpGetEqual + kNoWaitLock, slot, rec.data(), len, key, 0), 0) << what;
    std::string none;
    // The probe's own lock and handle must go before the next round, or they would be in the way
    // of the calls it tests.
    BtrieveFar(kOpUnlock, slot, nullptr, len, none, 0);
    BtrieveFar(kOpClose, slot, nullptr, len, none, 0);
  }
}

TEST_F(Locks, LockAllEntitiesIsAllOrNothing) {
  struct Case {
    const char* what;
    const char* busy;  // entity holding a kind 2 in CA beforehand
    bool dropRecord;   // C03's parent record in CA is missing
    int want;
  };
  // A conflict on the last entity is the telling case, because A01 and B02 come before C03 in code
  // order and must be back at 0 afterwards. The missing record checks the same for a failure that
  // is not a conflict.
  const std::vector<Case> cases = {
      {"all free", nullptr, false, 0},
      {"last one in use", "C03", false, 19084},
      {"first one in use", "A01", false, 19084},
      {"a parent record missing", nullptr, true, kBtvKeyNotFound},
  };
  for (const auto& c : cases) {
    if (c.busy) g.SetCount("CA", c.busy, 2, 1);
    std::string rec = "CAC03";
    if (c.dropRecord) {
      ASSERT_EQ(DeleteParRec(rec), 0);
    }
    EXPECT_EQ(LockAllEntities(2, "CA"), c.want) << c.what;
    for (const char* e : {"A01", "B02", "C03"}) {
      if (c.dropRecord && std::string(e) == "C03") continue;
      // Index 1 is kind 2. An entity shows 1 if the lock was granted or if it held the preset
      // itself. With C03 busy the expected values for A01, B02 and C03 are 0, 0 and 1.
      int expect = c.want == 0 || (c.busy && std::string(e) == c.busy) ? 1 : 0;
      EXPECT_EQ(g.Counts("CA", e)[1], expect) << c.what << " " << e;
    }
    if (c.want == 0) {
      EXPECT_EQ(UnlockAllEntities(2, "CA"), 0);
      for (const char* e : {"A01", "B02", "C03"}) EXPECT_EQ(g.Counts("CA", e), kFree) << e;
    }
    if (c.busy) g.SetCount("CA", c.busy, 2, 0);
    // The parent record is put back so that the group has its full set again, whatever case is
    // added after this one.
    if (c.dropRecord) {
      ASSERT_EQ(AddParRec("C03", "CA"), 0);
    }
  }
}

TEST_F(Locks, LockInAllStatesSkipsTheFederalStructure) {
  EXPECT_EQ(LockInAllStates("A01", 4), 0);
  EXPECT_EQ(g.Counts("FD", "A01"), kFree);
  for (const char* s : {"SE", "CA", "NY"}) EXPECT_EQ(g.Counts(s, "A01"), Only(4, 1)) << s;
  // Only NY conflicts, since kind 4 does not go with a counted kind 3. The other states must still
  // end with every counter at 0.
  g.SetCount("NY", "B02", 3, 1);
  EXPECT_EQ(LockInAllStates("B02", 4), 19084);
  for (const char* s : {"FD", "SE", "CA"}) EXPECT_EQ(g.Counts(s, "B02"), kFree) << s;
  EXPECT_EQ(UnlockInAllStates("A01", 4), 0);
  for (const char* s : {"SE", "CA", "NY"}) EXPECT_EQ(g.Counts(s, "A01"), kFree) << s;
}

TEST(EntityDbLocks, LockInAllStatesWithOnlyTheFederalStructure) {
  entfix::Group g;
  g.Open();
  g.AddStates({"FD"});
  g.AddEntities({"A01"});
  // With no structure besides FD there is nothing to lock, and that counts as success.
  EXPECT_EQ(LockInAllStates("A01", 2), 0);
  EXPECT_EQ(g.Counts("FD", "A01"), kFree);
}

TEST(EntityDbLocks, LockForTheRunningManager) {
  struct Case {
    const char* manager;
    std::vector<const char*> locked;
  };
  // Under HN the lock goes to FD alone. Under JR it goes to every structure except FD, and SE
  // counts as one of them.
  const std::vector<Case> cases = {
      {"HN", {"FD"}},
      {"JR", {"SE", "CA", "NY"}},
  };
  for (const auto& c : cases) {
    entfix::Group g(c.manager);
    g.Open();
    g.AddStates({"FD", "SE", "CA", "NY"});
    g.AddEntities({"A01"});
    EXPECT_EQ(TypeStructure(), std::string(c.manager) == "HN" ? "FD" : "SE");
    EXPECT_EQ(LockEntityForMgr("A01", 6), 0) << c.manager;
    for (const char* s : {"FD", "SE", "CA", "NY"}) {
      bool want = false;
      // The std::string makes this compare the text, where two const char pointers would compare
      // addresses.
      for (const char* l : c.locked) want = want || std::string(l) == s;
      EXPECT_EQ(g.Counts(s, "A01"), want ? Only(6, 1) : kFree) << c.manager << " " << s;
    }
    EXPECT_EQ(UnlockEntityForMgr("A01", 6), 0);
    for (const char* s : {"FD", "SE", "CA", "NY"}) EXPECT_EQ(g.Counts(s, "A01"), kFree) << s;
  }
}

TEST(EntityDbLocks, TypedLocks) {
  entfix::Group g("HN");
  g.Open();
  g.AddStates({"FD", "SE", "CA"});
  g.AddEntities({"A01"});
  // Under HN the type structure is FD, so one typed lock in CA raises the counter in both CA and
  // FD.
  EXPECT_EQ(LockEntityTyped("A01", 1, "CA"), 0);
  EXPECT_EQ(g.Counts("CA", "A01"), Only(1, 1));
  EXPECT_EQ(g.Counts("FD", "A01"), Only(1, 1));
  EXPECT_EQ(UnlockEntityTyped("A01", 1, "CA"), 0);
  // CA itself is free for kind 1, so the refusal below can come only from the type structure.
  g.SetCount("FD", "A01", 3, 1);
  EXPECT_EQ(LockEntityTyped("A01", 1, "CA"), 19084);
  EXPECT_EQ(g.Counts("CA", "A01"), kFree);  // the first lock was given back
}

// Tree locks in a state structure under the state manager (type structure "SE").
class TreeLocks : public ::testing::Test {
 protected:
  // The tree has three levels: P01 over M02 and M03, M02 over S04 and S05, M03 over S06. It is
  // linked in CA only, so SE has parent records for these entities but no links.
  void SetUp() override {
    g.Open();
    g.AddStates({"FD", "SE", "CA"});
    g.AddEntities({"P01", "M02", "M03", "S04", "S05", "S06"});
    g.Link("CA", "P01", {"M02", "M03"});
    g.Link("CA", "M02", {"S04", "S05"});
    g.Link("CA", "M03", {"S06"});
  }
  entfix::Group g{"JR"};
  const std::vector<std::string> all{"P01", "M02", "M03", "S04", "S05", "S06"};
};

TEST_F(TreeLocks, TreeLockCoversTheSubtreeAndIsUndoneOnConflict) {
  struct Case {
    const char* what;
    const char* busyIn;  // structure of a conflicting kind 3 ("" = none)
    const char* busy;
    int want;
  };
  // The conflicts sit at the root, in the middle and at a leaf, and in either structure, so the
  // undoing is tried from different depths of the walk.
  const std::vector<Case> cases = {
      {"free tree", "", "", 0},
      {"a leaf in use in the state", "CA", "S06", 19084},
      {"a middle entity in use in SE", "SE", "M02", 19084},
      {"the root in use in SE", "SE", "P01", 19084},
      {"the root in use in the state", "CA", "P01", 19084},
  };
  for (const auto& c : cases) {
    if (*c.busy) g.SetCount(c.busyIn, c.busy, 3, 1);
    EXPECT_EQ(LockEntityTree("P01", 4, "CA"), c.want) << c.what;
    for (const auto& e : all) {
      // Index 3 is kind 4, while the preset conflict is of kind 3, so even the busy entity must
      // read 0 here after a refusal. A granted tree lock counts once per entity in both CA and SE.
      int want = c.want == 0 ? 1 : 0;
      EXPECT_EQ(g.Counts("SE", e)[3], want) << c.what << " SE " << e;
      EXPECT_EQ(g.Counts("CA", e)[3], want) << c.what << " CA " << e;
      EXPECT_EQ(g.Counts("FD", e), kFree) << c.what << " FD " << e;
    }
    if (c.want == 0) {
      EXPECT_EQ(UnlockEntityTree("P01", 4, "CA"), 0);
      for (const auto& e : all) {
        EXPECT_EQ(g.Counts("SE", e), kFree) << e;
        EXPECT_EQ(g.Counts("CA", e), kFree) << e;
      }
    }
    if (*c.busy) g.SetCount(c.busyIn, c.busy, 3, 0);
  }
}

TEST_F(TreeLocks, SubtreeOfOneParent) {
  EXPECT_EQ(LockSubTree("M02", 8, "CA"), 0);
  for (const auto& e : all) {
    // The top of the subtree is treated differently from what lies below it: M02 is counted in CA
    // only, S04 and S05 in CA and SE. P01 and the M03 branch stay at 0.
    bool below = e == "S04" || e == "S05";
    EXPECT_EQ(g.Counts("CA", e)[7], below || e == "M02" ? 1 : 0) << e;
    EXPECT_EQ(g.Counts("SE", e)[7], below ? 1 : 0) << e;
  }
  EXPECT_EQ(UnlockSubTree("M02", 8, "CA"), 0);
  for (const auto& e : all) {
    EXPECT_EQ(g.Counts("CA", e), kFree) << e;
    EXPECT_EQ(g.Counts("SE", e), kFree) << e;
  }
}

}  // namespace
