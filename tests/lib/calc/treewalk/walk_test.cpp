/*
 * Checks the walk through an entity structure and the decisions taken around it: what an entity
 * is, whether its print files are out of date, and whether a calculation is supported and has its
 * logic files. The tests change the sample database or the shared walk settings and then call the
 * code that reads them back, relying on the fixture to reset both before each test. Failed walks
 * are judged by the shared error message as well as by the return value, and must leave the level
 * at 0.
 */
#include "lib/calc/treewalk.h"

#include "lib/calc/reqcheck.h"
#include "lib/calc/structcheck.h"
#include "lib/entitydb/logic_files.h"
#include "lib/entitydb/entities.h"
#include "lib/entitydb/records.h"
#include "lib/entitydb/subsidiaries.h"
#include "lib/system/trace.h"
#include "tests/lib/calc/treewalk/sample_fixture.h"
#include "tests/support/treewalk.h"

namespace {

class WalkTest : public SampleTest {};

TEST_F(WalkTest, StructureHelpers) {
  struct Case {
    const char* entity;
    const char* flags;
    const char* divisions;
    const char* elim;
    const char* kind;
  };
  for (const Case& c : {Case{"100", "NYN", "", "900", "C"}, Case{"300", "YNY", "310320", "", "S"},
                        Case{"200", "YNN", "", "", "S"}, Case{"310", "YNN", "", "", "S"}}) {
    std::string flags, list, elim, fedId, kind;
    EXPECT_EQ(CheckStructure(c.entity, "FD", flags), 0);
    EXPECT_EQ(flags, c.flags) << c.entity;
    // Division codes are joined without a separator, three characters each, so 310320 means 310
    // and 320.
    EXPECT_EQ(FindDivisions(c.entity, "FD", list, "D"), 0);
    EXPECT_EQ(list, c.divisions) << c.entity;
    EXPECT_EQ(FindElim(c.entity, "FD", elim, fedId), 0);
    EXPECT_EQ(elim, c.elim) << c.entity;
    // The federal ID belongs to the elimination entity, so it stays empty when there is none.
    EXPECT_EQ(fedId, *c.elim ? "123456789" : "") << c.entity;
    EXPECT_EQ(DetermType(c.entity, "FD", kind), 0);
    EXPECT_EQ(kind, c.kind) << c.entity;
  }
}

TEST_F(WalkTest, FlattenedListRunsOut) {
  TreeWalkSettings().flatList = "900200300";
  std::string code;
  for (const char* want : {"900", "200", "300"}) {
    ASSERT_EQ(NextListEntity(code), 0);
    EXPECT_EQ(code, want);
  }
  // The list is used up code by code, and running past its end gives its own status instead of
  // repeating the last code.
  EXPECT_EQ(NextListEntity(code), 19004);
}

// A parent link back into the branch being walked is refused instead of recursing forever.
TEST_F(WalkTest, CycleInTheStructureIsRefused) {
  // This puts 100 below 200, which is itself below 100. The link is accepted when it is added, so
  // it is the walk that has to stop.
  ASSERT_EQ(AddSub("200", "FD", "100"), 0);
  ReportTable table;
  TreeWalkParams w = testenv::FederalWalk(table);
  EXPECT_EQ(TreeWalk(w, "100", "C"), 1);
  EXPECT_EQ(CalcErrors().message, "Stack space limits exceeded. Level  2");
  EXPECT_EQ(w.level, 0);
}

// A chain of companies deeper than the walk follows is refused at the limit.
TEST_F(WalkTest, StructureDeeperThanTheLimitIsRefused) {
  // Makes distinct three-character codes from a number: 0 gives A00 and 123 gives B23.
  auto code = [](int i) { return std::string(1, static_cast<char>('A' + i / 100)) +
                                 static_cast<char>('0' + i / 10 % 10) +
                                 static_cast<char>('0' + i % 10); };
  // The chain goes on past the limit, so the level in the message shows that the walk stopped at
  // the first level too deep and not at the end of the chain.
  const int depth = kMaxWalkLevel + 3;
  for (int i = 0; i <= depth; ++i)
    ASSERT_EQ(AddEntity(SizedRecord(code(i) + " CHAIN", kEntityRecLen)), 0);
  for (int i = 1; i <= depth; ++i) ASSERT_EQ(AddSub(code(i - 1), "FD", code(i)), 0);
  ReportTable table;
  TreeWalkParams w = testenv::FederalWalk(table);
  EXPECT_EQ(TreeWalk(w, code(0), "C"), 1);
  EXPECT_EQ(CalcErrors().message,
            "Stack space limits exceeded. Level " + NumText(kMaxWalkLevel + 1));
  EXPECT_EQ(w.level, 0);
}

TEST_F(WalkTest, PrintFilesStale) {
  TreeWalkSettings().returnKind = "S";
  // The sample's 100FD10S.QVP is from 10:00 on 10 March 1994.
  struct Case {
    const char* codes;
    const char* stamp;
    int stale;
  };
  // The codes are read in pairs. In 0010 the pair 00 needs no file and 10 needs the sample file,
  // whose stamp is 1C6A5000 (10*2048 = 0x5000). A stamp of 9:00, 0x4800, is older and leaves the
  // file current, while an equal stamp already makes it stale.
  for (const Case& c : {Case{"0010", "1C6A4800", 0}, Case{"0010", "1C6A5000", 1},
                        Case{"0010", "999999", 1}, Case{"00", "1C6A4800", 0},
                        Case{"1011", "1C6A4800", 1}, Case{" L", "1C6A4800", 1}})
    EXPECT_EQ(PrintFilesStale("100", "FD", "S", c.stamp, c.codes, "L"), c.stale) << c.codes;
  EXPECT_EQ(PrintFileCode(" L", "A"), "_A");
  EXPECT_EQ(PrintFileCode(" M", "L"), "__");
  EXPECT_EQ(PrintFileCode("00", "L"), "");
}

class ReqCheckTest : public SampleTest {};

TEST_F(ReqCheckTest, StateSupport) {
  struct Case {
    const char* state;
    const char* kind;
    const char* status;
  };
  // Sample list: FD "YY", CA "Y " (no extensions), NY " M" (no ES vouchers), AZ nothing.
  for (const Case& c : {Case{"FD", "X", "N"}, Case{"CA", "Y", "X"}, Case{"CA", "V", "N"},
                        Case{"NY", "V", "V"}, Case{"NY", "X", "N"}, Case{"AZ", "X", "X"},
                        Case{"TX", "V", "N"}, Case{"AZ", "S", "N"}}) {
    // N means nothing stands in the way. Lacking support gives X for kinds X and Y and V for kind
    // V; kind S stays N even for AZ, which supports nothing.
    std::string status = "N";
    EXPECT_EQ(CheckStateCalc(status, c.state, c.kind), 0);
    EXPECT_EQ(status, c.status) << c.state << c.kind;
  }
  std::string status = "D";
  CheckStateCalc(status, "AZ", "X");
  EXPECT_EQ(status, "D");  // only "N" is ever replaced
}

TEST_F(ReqCheckTest, LogicFiles) {
  struct Case {
    const char* stems;
    const char* consolidated;
    const char* status;
    const char* missing;
  };
  testenv::WriteFile(printDir() + "HAVE.DIS", "");
  // The stems are three names of eight characters. Blank ones are skipped, and the third counts
  // only for a consolidated calculation, so NOCON is missed in the third row but not in the
  // second.
  const Case cases[] = {
      {"", "N", "N", ""},
      {"        HAVE    NOCON   ", "N", "N", ""},
      {"        HAVE    NOCON   ", "Y", "L", "* NOCON.DIS *"},
      {"NOSE    NOST            ", "N", "L", "* NOSE.DIS ** NOST.DIS *"},
      {"HAVE            NOCON   ", "N", "N", ""}};
  for (const Case& c : cases) {
    std::string stems = c.stems;
    stems.resize(24, ' ');
    ASSERT_EQ(SetEntityFiles("200", "FD", stems), 0);
    // The filler in missing shows that the call clears it even when no file is missing.
    std::string status = "N", missing = "x";
    EXPECT_EQ(CheckForSpecLogic(status, "200", "FD", c.consolidated, missing), 0);
    EXPECT_EQ(status, c.status) << c.stems;
    EXPECT_EQ(missing, c.missing) << c.stems;
  }
  std::string status = "N", missing;
  EXPECT_NE(CheckForSpecLogic(status, "200", "TX", "N", missing), 0);
  EXPECT_EQ(CalcErrors().message, "Error Checking Logic Files (200/TX)");
}

}  // namespace
