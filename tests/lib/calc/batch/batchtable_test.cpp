/*
 * Exercises the batch table through real record files: layout, creation from a template, cursor
 * moves, maintenance scans, group deletion and reservation. Tests that need records first create
 * the template, then let the fixture fill and close the table, reopen it for the calls under test,
 * and read it back in key order. The slot set by an open call is passed to the later operations
 * and given up on close. Headers and requests share one record format, told apart by sequence 000,
 * so many checks look at what happens to one kind and not the other. The last test runs two
 * processes against the same table.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "lib/calc/batchtable.h"
#include "lib/system/btrieve.h"
#include "tests/lib/calc/batch/batch_fixture.h"

namespace {

using batchfix::Group;

// Sequence 000 makes the header sort ahead of the requests with the same code and manager. The
// holder occupies the same three columns in which a request keeps its entity.
std::string Header(const std::string& code, const std::string& mgr, const std::string& holder,
                   const std::string& desc) {
  return BatchRecord(code, mgr, "000", holder, "", desc);
}
std::string Request(const std::string& code, const std::string& mgr, const std::string& seq,
                    const std::string& entity, const std::string& state) {
  return BatchRecord(code, mgr, seq, entity, state, "FNLNNFDNN0 SN");
}

// Code 3, manager 2, sequence 3, entity or holder 3 and state 2 make 13 bytes; the remaining 80
// are blank-padded text. The first 8 bytes are the key, which is why the header key is the code
// and manager followed by 000.
TEST(BatchTable, RecordLayout) {
  std::string r = BatchRecord("_AB", "HN", "001", "P01", "FD", "FNLN");
  ASSERT_EQ(r.size(), 93u);
  EXPECT_EQ(r.substr(0, 13), "_ABHN001P01FD");
  EXPECT_EQ(r.substr(13), "FNLN" + std::string(76, ' '));
  EXPECT_EQ(BatchHeaderKey("_AB", "HN"), "_ABHN000");
  EXPECT_EQ(GroupInUseMessage("012"), "Multi-Calc is in Use By 012");
}

TEST(BatchTable, FirstUseCopiesTheTemplate) {
  Group g;
  int slot = 0;
  // The plain open does not create anything and leaves the slot at 0 when it fails.
  EXPECT_EQ(OpenBatchFile(slot), kBtvFileNotFound);
  EXPECT_EQ(slot, 0);
  // Without a template the second open fails the same way and nothing is left behind.
  EXPECT_EQ(OpenBatchTable(slot), kBtvFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(g.groupHost() + "/DBBCHREC.BTV"));

  ASSERT_EQ(g.MakeTemplate(), 0);
  ASSERT_EQ(OpenBatchTable(slot), 0);
  EXPECT_GE(slot, 1);
  EXPECT_TRUE(std::filesystem::exists(g.groupHost() + "/DBBCHREC.BTV"));
  ASSERT_EQ(InsertBatch(slot, Header("_AB", "HN", "", "Group AB")), 0);
  ASSERT_EQ(CloseBatchFile(slot), 0);
  // The template stays empty; the group's table keeps its record.
  EXPECT_EQ(g.All().size(), 1u);
  // Opening through the creating call again must use the existing table; copying the template a
  // second time would lose the record.
  ASSERT_EQ(OpenBatchTable(slot), 0);
  CloseBatchFile(slot);
  EXPECT_EQ(g.All().size(), 1u);
}

TEST(BatchTable, Operations) {
  Group g;
  ASSERT_EQ(g.MakeTemplate(), 0);
  g.Fill({Header("_AB", "HN", "", "Federal AB"), Request("_AB", "HN", "001", "P01", "FD"),
          Request("_AB", "HN", "002", "*  ", "FD"), Header("_AB", "JR", "", "State AB"),
          Request("_AB", "JR", "001", "***", "**")});
  int slot = 0;
  ASSERT_EQ(OpenBatchFile(slot), 0);

  struct Step {
    const char* name;
    // The five read calls share this signature, so one table can drive them all.
    int (*op)(int&, std::string&);
    std::string keyIn;   // first 8 bytes given
    int status;
    std::string keyOut;  // first 8 bytes after the call ("" = not checked)
  };
  // The order matters, because next and prev start from the position the previous step left. Going
  // back from _ABJR000 crosses into the other manager's records and gives _ABHN002.
  const Step steps[] = {
      {"first", GetFirstBatch, "", 0, "_ABHN000"},
      {"next", GetNextBatch, "", 0, "_ABHN001"},
      {"next", GetNextBatch, "", 0, "_ABHN002"},
      {"next", GetNextBatch, "", 0, "_ABJR000"},
      {"prev", GetPrevBatch, "", 0, "_ABHN002"},
      {"last", GetLastBatch, "", 0, "_ABJR001"},
      {"next at end", GetNextBatch, "", kBtvEndOfFile, ""},
      {"equal", GetEqualBatch, "_ABJR000", 0, "_ABJR000"},
      {"equal missing", GetEqualBatch, "_ABJR009", kBtvKeyNotFound, ""},
  };
  std::string rec(93, ' ');
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    // Without a given key the record of the previous step is passed on. With one, the 8 bytes are
    // split 3, 2, 3, so "_ABJR009" becomes code _AB, manager JR and sequence 009.
    if (!s.keyIn.empty()) {
      rec = BatchRecord(s.keyIn.substr(0, 3), s.keyIn.substr(3, 2), s.keyIn.substr(5, 3), "", "",
                        "");
    }
    EXPECT_EQ(s.op(slot, rec), s.status);
    if (!s.keyOut.empty()) {
      EXPECT_EQ(rec.substr(0, 8), s.keyOut);
    }
    EXPECT_EQ(rec.size(), 93u);
  }
  // Only the key is filled in, so the description found afterwards must have come from the table.
  rec = BatchRecord("_AB", "JR", "000", "", "", "");
  ASSERT_EQ(GetEqualBatch(slot, rec), 0);
  EXPECT_EQ(rec.substr(13, 8), "State AB");

  // A duplicate key is refused; update and delete find the record by rec's key.
  EXPECT_EQ(InsertBatch(slot, Request("_AB", "HN", "001", "P02", "FD")), 19005);
  std::string changed = Request("_AB", "HN", "001", "P09", "FD");
  EXPECT_EQ(UpdateBatch(slot, changed), 0);
  EXPECT_EQ(UpdateBatch(slot, Request("_AB", "HN", "777", "P09", "FD")), kBtvKeyNotFound);
  // The stored entity is "*  " and the one given is blank, so the match rests on the key alone.
  // Repeating the call finds nothing.
  EXPECT_EQ(DeleteBatch(slot, Request("_AB", "HN", "002", "", "")), 0);
  EXPECT_EQ(DeleteBatch(slot, Request("_AB", "HN", "002", "", "")), kBtvKeyNotFound);
  ASSERT_EQ(CloseBatchFile(slot), 0);

  auto all = g.All();
  // Five records were inserted and one deleted; the refused insert and the failed update add none.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[1].substr(0, 11), "_ABHN001P09");
}

TEST(BatchTable, MaintenanceScans) {
  Group g;
  ASSERT_EQ(g.MakeTemplate(), 0);
  // The header's holder field equals the entity code: it stays.
  g.Fill({Header("_AB", "HN", "P01", "Federal AB"), Request("_AB", "HN", "001", "P01", "FD"),
          Request("_AB", "HN", "002", "P02", "FD"), Request("_AB", "HN", "003", "P01", "CA"),
          Header("_CD", "JR", "017", "State CD"), Request("_CD", "JR", "001", "P01", "**")});
  // Requests for P01 go from both groups and whatever their state: _ABHN001, _ABHN003 and
  // _CDJR001. Three of the six records remain.
  EXPECT_EQ(DeleteEntityBatches("P01"), 0);
  auto all = g.All();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].substr(0, 11), "_ABHN000P01");
  EXPECT_EQ(all[1].substr(0, 11), "_ABHN002P02");
  EXPECT_EQ(all[2].substr(0, 11), "_CDJR000017");

  // The holder is blanked in every header, whoever held it, while the description stays.
  EXPECT_EQ(ClearBatchLocks(), 0);
  all = g.All();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].substr(8, 3), "   ");
  EXPECT_EQ(all[1].substr(8, 3), "P02");  // requests keep their entity
  EXPECT_EQ(all[2].substr(8, 3), "   ");
  EXPECT_EQ(all[2].substr(13, 8), "State CD");
}

TEST(BatchTable, ScansReportAMissingTable) {
  Group g;
  // Neither scan takes a slot; each opens the table itself and passes the open failure on.
  EXPECT_EQ(DeleteEntityBatches("P01"), kBtvFileNotFound);
  EXPECT_EQ(ClearBatchLocks(), kBtvFileNotFound);
}

// Sequence 999 is the highest three-digit number, so the deletion has to reach the very end of a
// group. The _AA records just before it in key order guard against removing a neighbour.
TEST(BatchTable, DeletingAGroupLeavesNothingUnderItsCode) {
  Group g;
  ASSERT_EQ(g.MakeTemplate(), 0);
  g.Fill({Header("_AA", "HN", "", "Before"), Request("_AA", "HN", "001", "P01", "FD"),
          Header("_AB", "HN", "", "Federal AB"), Request("_AB", "HN", "001", "P01", "FD"),
          Request("_AB", "HN", "002", "P02", "FD"), Request("_AB", "HN", "999", "P03", "FD"),
          Header("_AB", "JR", "", "State AB"), Request("_AB", "JR", "001", "P01", "CA")});
  int slot = 0;
  ASSERT_EQ(OpenBatchFile(slot), 0);
  EXPECT_EQ(DeleteBatchGroup(slot, "_AB", "HN"), 0);
  // A group without records is no failure.
  EXPECT_EQ(DeleteBatchGroup(slot, "_ZZ", "HN"), 0);
  EXPECT_EQ(DeleteBatchGroup(slot, "_AB", "JR"), 0);
  ASSERT_EQ(CloseBatchFile(slot), 0);
  auto all = g.All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].substr(0, 8), "_AAHN000");
  EXPECT_EQ(all[1].substr(0, 8), "_AAHN001");
}

TEST(BatchTable, GroupReservation) {
  Group g;
  ASSERT_EQ(g.MakeTemplate(), 0);
  g.Fill({Header("_AB", "HN", "", "Federal AB"), Header("_CD", "HN", "007", "Held by 007")});
  int slot = 0;
  ASSERT_EQ(OpenBatchFile(slot), 0);
  struct Case {
    const char* code;
    const char* station;
    int status;
    const char* holder;
  };
  // The cases build on one another: the first writes 001 into the header, which the second finds
  // as its own and the third as another's. On refusal the holder names the station in the way, and
  // for an unknown group it is empty.
  const Case cases[] = {
      {"_AB", "001", 0, "001"},                 // free: taken
      {"_AB", "001", 0, "001"},                 // already this station's
      {"_AB", "002", -1, "001"},                // another station is refused
      {"_CD", "007", 0, "007"},                 // a station that never gave it back
      {"_CD", "001", -1, "007"},
      {"_EF", "001", kBtvKeyNotFound, ""},      // no such group
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + c.station);
    std::string holder;
    EXPECT_EQ(TakeBatchGroup(slot, c.code, "HN", c.station, holder), c.status);
    EXPECT_EQ(holder, c.holder);
  }
  // An 8-byte key is enough for the lookup; the record comes back filled, so the replacement at
  // offset 11 is in range.
  std::string rec = BatchHeaderKey("_AB", "HN");
  ASSERT_EQ(GetEqualBatch(slot, rec), 0);
  // XX goes into the two state columns behind the holder, so the release has to clear all five
  // bytes from offset 8. The description from offset 13 on must survive.
  rec.replace(11, 2, "XX");
  ASSERT_EQ(UpdateBatch(slot, rec), 0);
  EXPECT_EQ(ReleaseBatchGroup(slot, "_AB", "HN"), 0);
  rec = BatchHeaderKey("_AB", "HN");
  ASSERT_EQ(GetEqualBatch(slot, rec), 0);
  EXPECT_EQ(rec.substr(8, 5), "     ");
  EXPECT_EQ(rec.substr(13, 10), "Federal AB");
  std::string holder;
  // A different station succeeds now, which proves that the release freed the group.
  EXPECT_EQ(TakeBatchGroup(slot, "_AB", "HN", "002", holder), 0);
  EXPECT_EQ(holder, "002");
  ASSERT_EQ(CloseBatchFile(slot), 0);
}

TEST(BatchTable, TwoWorkstationsRaceForTheSameGroups) {
  Group g;
  ASSERT_EQ(g.MakeTemplate(), 0);
  // The count travels in a child's exit code, where 200 and 201 mean failure, so it must stay
  // below 200. The names allow even less: at index 100 the four-byte buffer would cut "G100" to
  // "G10", a duplicate key.
  constexpr int kGroups = 60;
  std::vector<std::string> recs;
  for (int i = 0; i < kGroups; ++i) {
    char code[4];
    snprintf(code, sizeof code, "G%02d", i);
    recs.push_back(Header(code, "HN", "", "Race"));
  }
  g.Fill(recs);
  auto body = [](const char* station) {
    // Each child opens the table itself after the fork and tries the groups in the same order,
    // which makes the two collide often. Being refused is normal here; another status ends the
    // child with 201.
    return [station]() {
      int slot = 0;
      if (OpenBatchFile(slot) != 0) return 200;
      int taken = 0;
      for (int i = 0; i < kGroups; ++i) {
        char code[4];
        snprintf(code, sizeof code, "G%02d", i);
        std::string holder;
        int st = TakeBatchGroup(slot, code, "HN", station, holder);
        if (st == 0) ++taken;
        else if (st != -1) return 201;
      }
      CloseBatchFile(slot);
      return taken;
    };
  };
  auto codes = batchfix::RunChildren({body("101"), body("102")});
  ASSERT_EQ(codes.size(), 2u);
  ASSERT_LT(codes[0], 200);
  ASSERT_LT(codes[1], 200);
  // A group granted to both stations would push the sum above 60, and one granted to neither would
  // leave it below.
  EXPECT_EQ(codes[0] + codes[1], kGroups);
  int held101 = 0;
  for (const auto& r : g.All()) {
    std::string h = r.substr(8, 3);
    EXPECT_TRUE(h == "101" || h == "102") << r.substr(0, 8);
    if (h == "101") ++held101;
  }
  // The stored holders must agree with what the child was told. A grant later overwritten by the
  // other station would show up here even if the sum were right.
  EXPECT_EQ(held101, codes[0]);
}

}  // namespace
