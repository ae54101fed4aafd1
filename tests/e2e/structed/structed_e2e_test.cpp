// STRUCTED end to end on the sample group: each edit step run from a key script on the
// installed program, the parent and subsidiary records read back after it; TREEWALK walking a
// structure STRUCTED edited; the structure locks released whichever way the program ends.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/structed/structed_sample.h"

namespace {

using structed_test::StructedSample;
using Parents = std::map<std::string, std::string>;

struct Step {
  const char* name;
  const char* structure;
  const char* keys;
  std::vector<std::string> subs;  // the structure's subsidiary records after the step
  Parents parents;                // parent fields the step set or cleared
};

// One federal and one state session, step after step on the same group.
std::vector<Step> Steps() {
  return {
      {"F3InsertsBeforeTheCurrentSubsidiary", "FD", "Down F5 Down \"400\" F3 Esc Esc",
       {"100200", "100300", "100900", "300310", "300400", "300320", "400410", "400490", "410420",
        "410480"},
       {{"400", "300"}}},
      {"F4RemovesASubsidiary", "FD", "Down F5 F4 Esc Esc",
       {"100200", "100300", "100900", "300400", "300320", "400410", "400490", "410420", "410480"},
       {{"310", "   "}, {"400", "300"}}},
      {"RemoveAndInsertAtTheTopReorders", "FD", "Down F5 Down F4 Home \"320\" F3 Esc Esc",
       {"100200", "100300", "100900", "300320", "300400", "400410", "400490", "410420", "410480"},
       {{"320", "300"}, {"400", "300"}}},
      {"AnotherEliminationEntityReplacesTheOld", "FD", "Enter \"910\" Enter Esc",
       {"100200", "100300", "100910", "300320", "300400", "400410", "400490", "410420", "410480"},
       {{"900", "   "}, {"910", "100"}}},
      {"ATypedEntityBecomesAParentAndTakesASubsidiaryFromF6", "FD",
       "\"200\" Enter F5 F6 Enter Esc Esc",
       {"100200", "100300", "100910", "200310", "300320", "300400", "400410", "400490", "410420",
        "410480"},
       {{"310", "200"}, {"200", "100"}}},
      {"DeletingAParentMakesItsSubsidiariesTopLevel", "FD", "Down Down Down Down F4 Esc",
       {"100200", "100300", "100910", "200310", "300320", "300400", "400410", "400490"},
       {{"420", "   "}, {"480", "   "}, {"410", "400"}}},
      {"F4InTheEliminationFieldReleasesIt", "FD", "Enter F4 Esc",
       {"100200", "100300", "200310", "300320", "300400", "400410", "400490"}, {{"910", "   "}}},
      // The first candidate: 480, released with its parent 410 above.
      {"F6ChoosesAnEliminationEntity", "FD", "Enter F6 Enter Enter Esc",
       {"100200", "100300", "100480", "200310", "300320", "300400", "400410", "400490"},
       {{"480", "100"}}},
      {"StateStructureOffersDivisions", "CA", "F5 F6 Enter Esc Esc",
       {"100200", "100910", "100310"}, {{"310", "100"}}},
      {"StateStructureRefusesATypedCompany", "CA", "F5 \"300\" F3 Esc Esc Esc",
       {"100200", "100910", "100310"}, {{"300", "   "}}},
      {"DeletingTheStateParent", "CA", "F4 Esc", {},
       {{"200", "   "}, {"910", "   "}, {"310", "   "}}},
  };
}

TEST(StructedE2E, EachStepIsInTheRecordsAtOnce) {
  StructedSample sample;
  ASSERT_TRUE(sample.ok()) << sample.buildOutput();
  int runs = 0;
  for (const Step& step : Steps()) {
    SCOPED_TRACE(step.name);
    sample.SetField(17, step.structure);
    std::string out;
    ASSERT_EQ(sample.Run(step.keys, &out), 0) << out << sample.Screen();
    ++runs;
    EXPECT_EQ(sample.Subs(step.structure), step.subs) << sample.Screen();
    Parents parents = sample.Parents(step.structure);
    for (const auto& [entity, parent] : step.parents) EXPECT_EQ(parents[entity], parent) << entity;
    EXPECT_EQ(sample.Locked(), std::vector<std::string>{});
    std::string log;
    for (int i = 0; i < runs; ++i) log += "HNDRVMOD.EXE\r\n";
    EXPECT_EQ(sample.DriverLog(), log);
  }
}

// What the subsidiaries screen offers: in the federal structure every top-level entity but the
// parent and the root of its tree, in a state structure only divisions.
TEST(StructedE2E, PotentialSubsidiaries) {
  struct Offer {
    const char* structure;
    const char* keys;
    std::vector<std::string> offered, notOffered;
  };
  const std::vector<Offer> offers = {
      {"FD", "Down F5 F6", {"400"}, {"100", "300", "310", "900", "910"}},
      {"FD", "Down Down Down F5 F6", {"100"}, {"400", "410", "490"}},
      {"CA", "F5 F6", {"310", "320"}, {"100", "300", "400", "910"}},
  };
  for (const Offer& o : offers) {
    SCOPED_TRACE(std::string(o.structure) + " " + o.keys);
    StructedSample sample;
    ASSERT_TRUE(sample.ok()) << sample.buildOutput();
    sample.SetField(17, o.structure);
    EXPECT_EQ(sample.Run(o.keys), 86);  // the script runs out in the pick list
    const std::string screen = sample.Screen();
    ASSERT_NE(screen.find("Possible Subsidiary Name"), std::string::npos) << screen;
    const std::string bar = "\xE2\x95\x91 ";  // the pick list's frame, then the code
    for (const auto& c : o.offered) EXPECT_NE(screen.find(bar + c + " "), std::string::npos) << c;
    for (const auto& c : o.notOffered)
      EXPECT_EQ(screen.find(bar + c + " "), std::string::npos) << c << "\n" << screen;
  }
}

TEST(StructedE2E, ParentsScreenOfTheFederalStructure) {
  StructedSample sample;
  ASSERT_TRUE(sample.ok()) << sample.buildOutput();
  sample.SetField(17, "FD");
  EXPECT_EQ(sample.Run(""), 86);  // the script runs out on the first key
  const std::string screen = sample.Screen();
  EXPECT_NE(screen.find("Consolidation Maintenance"), std::string::npos) << screen;
  EXPECT_NE(screen.find("                   Parents Within Consolidation Structure"),
            std::string::npos);
  EXPECT_NE(screen.find(" Code Typ Entity Name                      Code  Elimination Entity Name"),
            std::string::npos);
  EXPECT_NE(screen.find("  100     ABC MANUFACTURING INC             900  ABC ELIMINATIONS"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("  410     ECHO MACHINE WORKS INC            480  ECHO ELIMINATIONS"),
            std::string::npos);
  EXPECT_EQ(sample.Locked(), std::vector<std::string>{});
}

TEST(StructedE2E, StateManagerShowsTheStateAndRunsItsDriver) {
  StructedSample sample;
  ASSERT_TRUE(sample.ok()) << sample.buildOutput();
  sample.SetField(18, "JR");
  EXPECT_EQ(sample.Run("F5"), 86);
  EXPECT_NE(sample.Screen().find("STATE:  CA"), std::string::npos) << sample.Screen();
  EXPECT_NE(sample.Screen().find("Parent Entity: 100  ABC MANUFACTURING INC"), std::string::npos);
  EXPECT_EQ(sample.Run("Esc"), 0);
  EXPECT_EQ(sample.DriverLog(), "JRDRVMOD.EXE\r\n");
}

// TREEWALK walks what STRUCTED left: ECHO (410) is no parent any more, and FOXTROT (420) is
// inserted before it under DELTA (400), whose elimination entity keeps its record in front.
TEST(StructedE2E, TreewalkFollowsTheEditedStructure) {
  StructedSample sample;
  ASSERT_TRUE(sample.ok()) << sample.buildOutput();
  sample.SetField(17, "FD");
  ASSERT_EQ(sample.Run("Down Down Down F4 Down Down F5 \"420\" F3 Esc Esc"), 0) << sample.Screen();
  ASSERT_EQ(sample.Subs("FD"), (std::vector<std::string>{"100200", "100300", "100900", "300310",
                                                         "300320", "400490", "400420", "400410"}));
  sample.SetField(8, "400");
  sample.SetField(3, "527771234");
  testenv::WriteFile(sample.work() + "HNCLC01", "FYNNNFDNN0XSNNN10\r\n");
  testenv::WriteFile(sample.dir() + "/tw", "");
  std::string out;
  ASSERT_EQ(testenv::Run("sh -c " + testenv::ShellQuote(testenv::OnSample(sample.root(), testenv::BinDir() + "/treewalk")), &out,
                         {{"KELBRY_KEYS", sample.dir() + "/tw"}, {"KELBRY_COMMON", ""},
                          {"TESTFLAG", ""}}),
            0)
      << out;
  EXPECT_EQ(testenv::ReadFile(sample.work() + "HNCLC01"),
            testenv::CrLfText({"FYNNNFDNN0XSNNN10", "N S 400 ", "N S 490 ", "N S 420 ",
                               "N S 410 ", "Y C S 400 E 490 S 420 S 410"}));
  EXPECT_EQ(testenv::ReadFile(sample.work() + "HN85101"),
            testenv::CrLfText({"400    ", "490400E", "420400 ", "410400 "}));
}

// Every way out releases the structure locks and hands back to the driver: Esc, a key script
// that runs out in the middle, the quit key and the Enter key of the exception screen.
TEST(StructedE2E, LocksAreReleasedOnEveryWayOut) {
  struct Way {
    const char* name;
    const char* keys;
    int exitCode;
    bool driver;
    std::vector<std::pair<std::string, std::string>> env;
    const char* screen;
  };
  const std::vector<Way> ways = {
      {"Esc", "Esc", 0, true, {}, nullptr},
      {"ScriptRunsOutInTheSubsidiariesScreen", "Down F5", 86, false, {}, nullptr},
      {"ScriptRunsOutInAPickList", "F6", 86, false, {}, nullptr},
      // A work-file folder that does not exist makes the code-list store fail.
      {"ExceptionScreenEnter", "Enter", 0, true, {{"TMP", "C:\\NOSUCH\\"}},
       "PROGRAM EXCEPTION HAS OCCURRED"},
      // The quit key ends a program that runs alone with the exit code of a failure.
      {"ExceptionScreenQuit", "Alt-Q", 1, false, {{"TMP", "C:\\NOSUCH\\"}}, nullptr},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    StructedSample sample;
    ASSERT_TRUE(sample.ok()) << sample.buildOutput();
    sample.SetField(17, "FD");
    std::string out;
    EXPECT_EQ(sample.Run(w.keys, &out, w.env), w.exitCode) << out << sample.Screen();
    EXPECT_EQ(sample.Locked(), std::vector<std::string>{});
    EXPECT_EQ(sample.DriverLog(), w.driver ? "HNDRVMOD.EXE\r\n" : "");
    if (w.screen) {
      EXPECT_NE(sample.Screen().find(w.screen), std::string::npos) << sample.Screen();
    }
  }
}

}  // namespace
