// The database files on their slots, entity records and their insertion and deletion.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "lib/entitydb/entities.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/locks.h"
#include "lib/entitydb/parents.h"
#include "lib/entitydb/subsidiaries.h"
#include "lib/system/btrieve.h"
#include "tests/lib/entitydb/fixture/group.h"

namespace {

// These tests open the entity database files on their fixed slots, then insert, read, update and
// delete entities through the library and check the raw records that are left. The rule under test
// is that an entity and its parent records, one for each structure in the state list, come and go
// together. Each test, or each table case, builds its own entfix::Group, so no records carry over
// between them. States have to be added before entities, because the state list at that moment
// decides which parent records are written. This helper returns a blank-padded entity record of
// full length.
std::string Entity(const std::string& code, const std::string& type = " ") {
  std::string rec(kEntityRecLen, ' ');
  SetField(rec, kEntCode, code);
  SetField(rec, kEntType, type);
  SetField(rec, kEntName, "Name of " + code);
  return rec;
}

std::vector<std::string> Codes(const std::vector<std::string>& recs, RecField f) {
  std::vector<std::string> out;
  for (const auto& r : recs) out.push_back(Field(r, f));
  return out;
}

TEST(EntityDbFiles, OpenUsesFixedSlotsAndCloseFreesThem) {
  entfix::Group g;
  ASSERT_EQ(OpenDB(), 0);
  for (int slot : {1, 2, 3, 4, 5}) EXPECT_TRUE(BtrieveSlotInUse(slot)) << slot;
  EXPECT_EQ(BtrieveSlotFileName(1), DbFileName("GID", "dbentrec.btv"));
  EXPECT_EQ(BtrieveSlotFileName(5), DbFileName("QVP", "dbgrprec.btv"));
  EXPECT_EQ(CloseDB(), 0);
  for (int slot : {1, 2, 3, 4, 5}) EXPECT_FALSE(BtrieveSlotInUse(slot)) << slot;
}

TEST(EntityDbFiles, FailedOpenLeavesNoEntityFileOpen) {
  entfix::Group g;
  // With the parent file gone, one of the four opens fails, and files opened before it must be
  // closed again. Otherwise a later open would find their slots taken.
  std::filesystem::remove(g.groupHost() + "/DBPARREC.BTV");
  EXPECT_EQ(OpenEntityFiles(), kBtvFileNotFound);
  for (int slot : {1, 2, 3, 4}) EXPECT_FALSE(BtrieveSlotInUse(slot)) << slot;
}

TEST(EntityDbFiles, CloseTriesAllFourAndReportsTheLastFailure) {
  entfix::Group g;
  int slot = kSlotState;
  std::string name = DbFileName("GID", "dbstrec.btv");
  int len = 0;
  // Only the state file is opened, by hand on its usual slot, so the close below meets one slot
  // that works and three that fail.
  ASSERT_EQ(BtrieveFar(kOpOpen, slot, nullptr, len, name, 0), 0);
  ASSERT_EQ(slot, kSlotState);
  int st = CloseEntityFiles();
  EXPECT_NE(st, 0);
  EXPECT_FALSE(BtrieveSlotInUse(kSlotState));
  // Slots 1, 3 and 4 were not open; the status is that of slot 4's close.
  slot = kSlotSub;
  std::string empty;
  // Closing an unopened slot directly gives the expected status, so the test needs no fixed number
  // for it.
  EXPECT_EQ(BtrieveFar(kOpClose, slot, nullptr, len, empty, 0), st);
}

TEST(EntityDbEntities, AddInsertsOneParentRecordPerStructure) {
  entfix::Group g;
  g.Open();
  g.AddStates({"FD", "SE", "CA", "NY"});
  ASSERT_EQ(AddEntity(Entity("A01")), 0);
  EXPECT_EQ(g.AllRecords("dbentrec.btv", kEntityRecLen).size(), 1u);
  auto parents = g.AllRecords("dbparrec.btv", kParentRecLen);
  ASSERT_EQ(parents.size(), 4u);
  for (const auto& p : parents) {
    // The first two characters are the structure code and differ from record to record. Both sides
    // drop them, so "XX" is a mere placeholder and the rest of each record must equal a fresh one
    // for A01.
    EXPECT_EQ(p.substr(2), MakeParentRecord("XX", "A01").substr(2)) << p.substr(0, 2);
  }
  // The records come back in key order, not in the order FD, SE, CA, NY in which the states were
  // added.
  EXPECT_EQ(Codes(parents, kParStructure), (std::vector<std::string>{"CA", "FD", "NY", "SE"}));
  int32_t n = 0, keys = 0;
  EXPECT_EQ(GetFileStats(n, keys, kSlotParent), 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(keys, 4);
}

TEST(EntityDbEntities, AddFailuresLeaveNothingBehind) {
  struct Case {
    const char* what;
    std::vector<std::string> states;
    std::vector<std::string> before;  // entities already there
    std::string add;
    int want;
    size_t entities, parents;  // afterwards
  };
  // For the duplicate, A01 already has its record and two parent records (FD and CA), and the
  // refused second insertion must leave 1 and 2. With no states the insertion succeeds, but writes
  // no parent record at all.
  const std::vector<Case> cases = {
      {"duplicate code", {"FD", "CA"}, {"A01"}, "A01", 19005, 1, 2},
      {"empty state list", {}, {}, "A01", 0, 1, 0},
  };
  for (const auto& c : cases) {
    entfix::Group g;
    g.Open();
    g.AddStates(c.states);
    g.AddEntities(c.before);
    EXPECT_EQ(AddEntity(Entity(c.add)), c.want) << c.what;
    EXPECT_EQ(g.AllRecords("dbentrec.btv", kEntityRecLen).size(), c.entities) << c.what;
    EXPECT_EQ(g.AllRecords("dbparrec.btv", kParentRecLen).size(), c.parents) << c.what;
  }
}

TEST(EntityDbEntities, AddAbortsWhenAParentRecordCannotBeInserted) {
  entfix::Group g;
  g.Open();
  g.AddStates({"FD", "SE"});
  ASSERT_EQ(AddParRec("B02", "SE"), 0);  // a stray record the insertion collides with
  EXPECT_EQ(AddEntity(Entity("B02")), 19005);
  EXPECT_TRUE(g.AllRecords("dbentrec.btv", kEntityRecLen).empty());
  // The one record left is the stray from SE. A parent record for FD, if it was written before the
  // collision, must have been taken back together with the entity.
  EXPECT_EQ(g.AllRecords("dbparrec.btv", kParentRecLen).size(), 1u);
}

TEST(EntityDbEntities, ScansInCodeOrder) {
  entfix::Group g;
  g.Open();
  g.AddStates({"FD"});
  g.AddEntities({"C03", "A01", "B02"});
  std::string rec(kEntityRecLen, ' ');
  std::vector<std::string> forward, backward;
  for (int st = GetFirstEntity(rec); st == 0; st = GetNextEntity(rec)) forward.push_back(rec.substr(0, 3));
  EXPECT_EQ(forward, (std::vector<std::string>{"A01", "B02", "C03"}));
  // A further read past the end gives end of file again instead of wrapping round to A01.
  EXPECT_EQ(GetNextEntity(rec), kBtvEndOfFile);
  for (int st = GetLastEntity(rec); st == 0; st = GetPrevEntity(rec)) backward.push_back(rec.substr(0, 3));
  EXPECT_EQ(backward, (std::vector<std::string>{"C03", "B02", "A01"}));
  // The buffer goes in holding just the three-character code and comes back grown to the full
  // record length.
  rec = "B02";
  ASSERT_EQ(GetEntity(rec), 0);
  EXPECT_EQ(rec.size(), size_t(kEntityRecLen));
  EXPECT_EQ(Field(rec, kEntName), Fit("Entity B02", 30));
  rec = "ZZZ";
  EXPECT_EQ(GetEntity(rec), kBtvKeyNotFound);
}

TEST(EntityDbEntities, UpdateReplacesOnlyAnExistingRecord) {
  entfix::Group g;
  g.Open();
  g.AddEntities({"A01"});
  // This record also carries "Name of A01" where the fixture stored "Entity A01", so comparing
  // whole records shows that every field was replaced, not just the one set below.
  std::string rec = Entity("A01");
  SetField(rec, kEntFedId, "12-3456789");
  EXPECT_EQ(UpdateEntity(rec), 0);
  std::string back = "A01";
  ASSERT_EQ(GetEntity(back), 0);
  EXPECT_EQ(back, rec);
  // An update of an unknown code fails and must not turn into an insertion, hence the count of one
  // that follows.
  EXPECT_EQ(UpdateEntity(Entity("Q99")), kBtvKeyNotFound);
  EXPECT_EQ(g.AllRecords("dbentrec.btv", kEntityRecLen).size(), 1u);
}

TEST(EntityDbEntities, DeleteRefusesAnEntityInUse) {
  struct Case {
    const char* structure;
    int kind;
    int want;
  };
  // Counters of kinds 1, 2, 3 and 5 block the deletion, while 4, 6 and 8 do not. One blocking
  // counter in a single structure is enough, whichever structure it is in.
  const std::vector<Case> cases = {
      {"FD", 1, 19084}, {"FD", 2, 19084}, {"CA", 3, 19084}, {"SE", 5, 19084},
      {"CA", 2, 19084}, {"FD", 4, 0},     {"SE", 6, 0},     {"CA", 8, 0},
  };
  for (const auto& c : cases) {
    entfix::Group g;
    g.Open();
    g.AddStates({"FD", "SE", "CA"});
    g.AddEntities({"A01"});
    ASSERT_EQ(LockEntity("A01", c.kind, c.structure), 0);
    std::string rec = "A01";
    EXPECT_EQ(DeleteEntity(rec), c.want) << "kind " << c.kind << " in " << c.structure;
    size_t left = c.want == 0 ? 0 : 1;
    EXPECT_EQ(g.AllRecords("dbentrec.btv", kEntityRecLen).size(), left) << c.kind;
    // Three structures give three parent records per entity, so a refusal leaves 1 * 3 = 3 and a
    // deletion leaves 0.
    EXPECT_EQ(g.AllRecords("dbparrec.btv", kParentRecLen).size(), left * 3) << c.kind;
  }
}

TEST(EntityDbEntities, DeleteDetachesTheEntityFromEveryStructure) {
  entfix::Group g;
  g.Open();
  g.AddStates({"FD", "SE", "CA"});
  g.AddEntities({"P01", "M02", "S03", "S04", "X05"});
  // M02 is both a subsidiary (of P01) and a parent in FD, and only a parent in CA. X05's link to
  // S04 does not involve M02 and has to survive.
  g.Link("FD", "P01", {"M02"});
  g.Link("FD", "M02", {"S03", "S04"});
  g.Link("CA", "M02", {"S03"});
  g.Link("CA", "X05", {"S04"});
  std::string rec = "M02";
  ASSERT_EQ(DeleteEntity(rec), 0);
  // The deletion hands back the record it removed, although rec went in with the code alone.
  EXPECT_EQ(Field(rec, kEntName), Fit("Entity M02", 30));
  auto subs = g.AllRecords("dbsubrec.btv", kSubRecLen);
  EXPECT_EQ(subs, (std::vector<std::string>{"CAX05S04"}));
  for (const char* s : {"FD", "SE", "CA"}) EXPECT_EQ(g.ParentRec(s, "M02"), "") << s;
  std::string parent;
  // Former subsidiaries of M02 keep their parent records, but their parent field turns to three
  // blanks. S04 is detached in FD and still belongs to X05 in CA.
  for (auto [s, e, want] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"FD", "S03", "   "}, {"FD", "S04", "   "}, {"CA", "S03", "   "}, {"CA", "S04", "X05"}}) {
    ASSERT_EQ(GetParent(e, s, parent), 0);
    EXPECT_EQ(parent, want) << s << "/" << e;
  }
  EXPECT_EQ(g.AllRecords("dbentrec.btv", kEntityRecLen).size(), 4u);
}

TEST(EntityDbEntities, DeleteOfAMissingEntityChangesNothing) {
  entfix::Group g;
  g.Open();
  g.AddStates({"FD"});
  g.AddEntities({"A01"});
  ASSERT_EQ(AddParRec("B02", "FD"), 0);  // parent record of an entity that is not there
  std::string rec = "B02";
  EXPECT_EQ(DeleteEntity(rec), kBtvKeyNotFound);
  // The two records are A01's own and the stray of B02. The missing entity stops the deletion
  // before any parent record is lost.
  EXPECT_EQ(g.AllRecords("dbparrec.btv", kParentRecLen).size(), 2u);
}

}  // namespace
