// Parent and subsidiary records: links, their order, removal and saved positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/entitydb/logic_files.h"
#include "lib/entitydb/parents.h"
#include "lib/entitydb/subsidiaries.h"
#include "lib/system/btrieve.h"
#include "tests/lib/entitydb/fixture/group.h"

namespace {

// A link is stored twice, as a subsidiary record under its structure and parent and as the parent
// field in the subsidiary's own parent record, and these tests check that both sides change
// together. Lists are walked with a first call and repeated next calls that rely on the current
// position in the file, so any other read on that slot in between needs the position saved and
// restored. Scans end with key not found when other records follow, and with end of file when none
// do. This helper collects one parent's list and accepts either ending.
std::vector<std::string> SubsOf(const std::string& parent, const std::string& structure) {
  std::vector<std::string> out;
  std::string sub;
  int st = GetFirstSub(parent, structure, sub);
  while (st == 0) {
    out.push_back(sub);
    st = GetNextSub(parent, structure, sub);
  }
  // The list ends at another parent's record, or at the end of the file.
  EXPECT_TRUE(st == kBtvKeyNotFound || st == kBtvEndOfFile) << parent << " " << st;
  return out;
}

class Structures : public ::testing::Test {
 protected:
  // D04D and E05E are longer than the three-character code, so the tests address them as D04 and
  // E05.
  void SetUp() override {
    g.Open();
    g.AddStates({"FD", "SE", "CA"});
    g.AddEntities({"A01", "B02", "C03", "D04D", "E05E", "F06", "G07"});
  }
  entfix::Group g;
};

TEST_F(Structures, SubsidiariesComeBackInTheOrderTheyWereLinked) {
  struct Case {
    const char* structure;
    const char* parent;
    std::vector<std::string> subs;
  };
  // The lists are deliberately not in code order, so a walk sorted by subsidiary code would fail.
  // All of them are linked before the first is read, so each walk also has to stay within its own
  // parent.
  const std::vector<Case> cases = {
      {"FD", "C03", {"G07", "A01", "F06"}},
      {"FD", "B02", {"E05", "D04"}},
      {"CA", "C03", {"B02"}},
      {"CA", "A01", {"F06", "D04", "G07", "E05"}},
  };
  for (const auto& c : cases) g.Link(c.structure, c.parent, c.subs);
  for (const auto& c : cases) {
    EXPECT_EQ(SubsOf(c.parent, c.structure), c.subs) << c.structure << "/" << c.parent;
    for (const auto& s : c.subs) {
      std::string parent;
      ASSERT_EQ(GetParent(s, c.structure, parent), 0);
      EXPECT_EQ(parent, c.parent) << s;
      EXPECT_EQ(SubExists(c.parent, c.structure, s), 0);
    }
  }
  std::string sub = "xyz";
  EXPECT_EQ(GetFirstSub("G07", "FD", sub), kBtvKeyNotFound);
  // B02's list is followed by C03's in the file, so a search that runs past its end meets another
  // parent's record and gives key not found.
  EXPECT_EQ(SubExists("B02", "FD", "A01"), kBtvKeyNotFound);
  EXPECT_EQ(SubExists("C03", "FD", "B02"), kBtvEndOfFile);  // the file ends in C03's list
  // The last subsidiary of a parent ends its list although other parents follow in the file.
  ASSERT_EQ(GetFirstSub("B02", "FD", sub), 0);
  ASSERT_EQ(GetNextSub("B02", "FD", sub), 0);
  EXPECT_EQ(sub, "D04");
  EXPECT_EQ(GetNextSub("B02", "FD", sub), kBtvKeyNotFound);
  // The failed step leaves the last subsidiary in the variable.
  EXPECT_EQ(sub, "D04");
}

TEST_F(Structures, SavedPositionSurvivesANestedWalk) {
  g.Link("FD", "A01", {"B02", "C03", "D04"});
  g.Link("FD", "C03", {"E05", "F06"});
  g.Link("FD", "B02", {"G07"});
  // Walk A01's list; at each subsidiary read another parent's list on the same slot.
  std::vector<std::string> outer, inner;
  std::string sub;
  int st = GetFirstSub("A01", "FD", sub);
  while (st == 0) {
    outer.push_back(sub);
    std::string pos;
    // The position is taken before the inner walks, which move the slot's current record.
    ASSERT_EQ(GetSubPosition("A01", "FD", sub, pos), 0);
    EXPECT_EQ(pos.size(), size_t(kSubRecLen));
    for (const auto& s : SubsOf(sub, "FD")) inner.push_back(s);
    for (const auto& s : SubsOf("C03", "FD")) inner.push_back(s);
    std::string p, s, e;
    // Going back to the saved record restores the position for GetNextSub, which would otherwise
    // carry on from where the inner walks stopped. It also returns the record's parent, structure
    // and subsidiary.
    ASSERT_EQ(GetSubDirect(p, s, e, pos), 0);
    EXPECT_EQ(p + s + e, "A01FD" + sub);
    st = GetNextSub("A01", "FD", sub);
  }
  EXPECT_EQ(st, kBtvKeyNotFound);
  EXPECT_EQ(outer, (std::vector<std::string>{"B02", "C03", "D04"}));
  // B02 adds G07 and then C03's E05 and F06. C03 adds E05 and F06 twice, once as the current
  // subsidiary and once from the fixed walk. D04 has no list of its own and adds them once, which
  // makes 3 + 4 + 2 = 9 entries.
  EXPECT_EQ(inner, (std::vector<std::string>{"G07", "E05", "F06", "E05", "F06", "E05", "F06",
                                              "E05", "F06"}));
}

TEST_F(Structures, RemoveSubUnlinksOnlyAnExistingLink) {
  g.Link("FD", "A01", {"B02", "C03"});
  g.Link("FD", "C03", {"E05"});  // so that A01's list ends at another parent
  struct Case {
    const char* parent;
    const char* sub;
    int want;
    std::vector<std::string> left;
  };
  // The cases build on each other: the third removes the link, so the same call fails in the
  // fourth. In the second, C03 does have a parent, but it is A01 and not B02, and the link must
  // stay.
  const std::vector<Case> cases = {
      {"A01", "D04", kBtvKeyNotFound, {"B02", "C03"}},
      {"B02", "C03", kBtvKeyNotFound, {"B02", "C03"}},
      {"A01", "B02", 0, {"C03"}},
      {"A01", "B02", kBtvKeyNotFound, {"C03"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemoveSub(c.parent, "FD", c.sub), c.want) << c.parent << "/" << c.sub;
    EXPECT_EQ(SubsOf("A01", "FD"), c.left) << c.parent << "/" << c.sub;
  }
  std::string parent;
  ASSERT_EQ(GetParent("B02", "FD", parent), 0);
  EXPECT_EQ(parent, "   ");
  ASSERT_EQ(GetParent("C03", "FD", parent), 0);
  EXPECT_EQ(parent, "A01");
}

TEST_F(Structures, RemoveFromStructureDetachesBothSides) {
  g.Link("FD", "A01", {"B02"});
  // B02 is now a subsidiary of A01 and the parent of three others in FD. Removing it has to clear
  // the link above it and the three below it, and leave its links and parent record in CA alone.
  g.Link("FD", "B02", {"C03", "D04", "E05"});
  g.Link("CA", "B02", {"F06"});
  EXPECT_EQ(RemoveFromStructure("B02", "FD"), 0);
  EXPECT_EQ(g.ParentRec("FD", "B02"), "");
  EXPECT_NE(g.ParentRec("CA", "B02"), "");
  EXPECT_EQ(g.AllRecords("dbsubrec.btv", kSubRecLen), (std::vector<std::string>{"CAB02F06"}));
  for (const char* e : {"C03", "D04", "E05"}) {
    std::string parent;
    ASSERT_EQ(GetParent(e, "FD", parent), 0);
    EXPECT_EQ(parent, "   ") << e;
  }
}

TEST_F(Structures, AddSubWithoutTheSubsParentRecordLeavesNothing) {
  // NY is not in the state list, so B02 has no parent record there to hold the new parent. The
  // subsidiary record must not remain without that other half.
  EXPECT_EQ(AddSub("A01", "NY", "B02"), kBtvKeyNotFound);
  EXPECT_TRUE(g.AllRecords("dbsubrec.btv", kSubRecLen).empty());
}

TEST_F(Structures, SetParentKeepsTheCountersAndReportsTheRecord) {
  // Parent and counters share one record, so setting the parent must carry the 7 over unchanged.
  g.SetCount("FD", "B02", 2, 7);
  std::string e = "B02", s = "FD", p = "A01";
  EXPECT_EQ(SetParent(e, s, p), 0);
  EXPECT_EQ(e + s + p, "B02FDA01");
  EXPECT_EQ(g.Counts("FD", "B02"), (std::vector<int>{0, 7, 0, 0, 0, 0, 0, 0}));
  e = "Q99";
  EXPECT_EQ(SetParent(e, s, p), kBtvKeyNotFound);
}

TEST_F(Structures, WholeFileAndStructureScans) {
  g.Link("FD", "A01", {"B02"});
  g.Link("CA", "C03", {"D04", "E05"});
  std::string p, s, e;
  // The file is ordered by structure and then parent, so CA's records come before FD's whatever
  // the order of linking.
  ASSERT_EQ(GetFirstSubRec(p, s, e), 0);
  EXPECT_EQ(s + p + e, "CAC03D04");
  ASSERT_EQ(FindFirstSubOfStructure(p, "FD", e), 0);
  EXPECT_EQ(p + e, "A01B02");
  // FD is the last structure in the file, so its scan runs into the end. The CA scan below stops
  // at FD's first record and gives key not found instead.
  EXPECT_EQ(FindNextSubOfStructure(p, "FD", e), kBtvEndOfFile);
  ASSERT_EQ(FindFirstSubOfStructure(p, "CA", e), 0);
  ASSERT_EQ(FindNextSubOfStructure(p, "CA", e), 0);
  EXPECT_EQ(p + e, "C03E05");
  EXPECT_EQ(FindNextSubOfStructure(p, "CA", e), kBtvKeyNotFound);
  EXPECT_EQ(FindFirstSubOfStructure(p, "NY", e), kBtvEndOfFile);

  EXPECT_EQ(DeleteSubRec("CAC03E05"), 0);
  // Deleting a subsidiary record that is already gone counts as success, unlike DeleteParRec,
  // which reports key not found.
  EXPECT_EQ(DeleteSubRec("CAC03E05"), 0);
  EXPECT_EQ(DeleteSubRec("NYA01B02"), 0);
  EXPECT_EQ(g.AllRecords("dbsubrec.btv", kSubRecLen),
            (std::vector<std::string>{"CAC03D04", "FDA01B02"}));
}

TEST_F(Structures, StructureOfParentRecords) {
  std::string e, p;
  ASSERT_EQ(GetFirstInStructure(e, "FD", p), 0);
  EXPECT_EQ(e + p, "A01   ");
  ASSERT_EQ(GetNextInStructure(e, "FD", p), 0);
  EXPECT_EQ(e, "B02");
  EXPECT_EQ(AddStructure("NY"), 0);
  // Seven entities in FD, SE, CA and the new NY make 7 * 4 = 28 parent records.
  EXPECT_EQ(g.AllRecords("dbparrec.btv", kParentRecLen).size(), 7u * 4);
  EXPECT_EQ(AddStructure("NY"), 19005);
  std::string rec = "NYA01";
  EXPECT_EQ(DeleteParRec(rec), 0);
  EXPECT_EQ(rec.substr(0, 5), "NYA01");
  // The deleted record came back in rec and still begins with its key, so the second call looks
  // for the same record.
  EXPECT_EQ(DeleteParRec(rec), kBtvKeyNotFound);
}

TEST_F(Structures, LogicFileStems) {
  // Three stems of eight characters each, padded with blanks, make one string of 24.
  std::string stems = "SESTEM1 FDSTEM1 FDSTEM2 ";
  ASSERT_EQ(SetEntityFiles("A01", "FD", stems), 0);
  // Changing a counter between writing and reading the stems shows that neither update overwrites
  // the other's part of the record.
  g.SetCount("FD", "A01", 2, 1);
  std::string back;
  ASSERT_EQ(GetEntityFiles("A01", "FD", back), 0);
  EXPECT_EQ(back, stems);
  EXPECT_EQ(g.Counts("FD", "A01"), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0}));
  // The stems were set for FD only, so the second stem in A01's SE record is still blank.
  EXPECT_EQ(Field(g.ParentRec("SE", "A01"), kParStem2), std::string(8, ' '));
  EXPECT_EQ(GetEntityFiles("A01", "NY", back), kBtvKeyNotFound);
  EXPECT_EQ(SetEntityFiles("A01", "NY", stems), kBtvKeyNotFound);
}

}  // namespace
