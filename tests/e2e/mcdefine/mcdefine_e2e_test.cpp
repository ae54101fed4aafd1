// MCDEFINE end to end: a fresh sample installation, the program run headless from key scripts
// (and in a terminal for the second workstation), and the batch table, batch work file and
// flow list it leaves compared byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using testenv::CrLfText;
using testenv::ReadFile;
using testenv::WriteFile;

const std::string kMecfr = "15161718191A1B1C1D1E1F2021222324252627";

// One sample installation in its own temporary directory. Tests prepare files, run the program as
// a separate process and read back what it left on disk; the helpers keep no copy of the table or
// the control file, so a call sees their current state.
class Installation {
 public:
  // EXPECT_EQ is used because gtest's fatal assertions return from the enclosing function and do
  // not compile in a constructor; a failed build is reported and the test body still runs.
  Installation() {
    root_ = dir_.path() + "/sample";
    std::string out;
    int rc = testenv::Run(testenv::BinDir() + "/mksample " + root_, &out);
    EXPECT_EQ(rc, 0) << out;
  }
  const std::string& root() const { return root_; }
  std::string dir() const { return dir_.path(); }
  std::string work() const { return root_ + "/c/QV/WORK/"; }
  std::string batchTable() const { return root_ + "/f/QVDATA/ABC/DBBCHREC.BTV"; }

  // Runs MCDEFINE on workstation wsid with the key script; the exit code.
  int Run(const std::string& keys, const std::string& wsid = "01") {
    WriteFile(dir_.path() + "/keys", keys);
    std::string cmd = testenv::OnSample(
        root_, "WSID=" + wsid + " KELBRY_KEYS=" + dir_.path() + "/keys KELBRY_SCREEN=" +
                   dir_.path() + "/screen " + testenv::BinDir() + "/mcdefine");
    return testenv::Run("sh -c " + testenv::ShellQuote(cmd), &out_, {{"KELBRY_COMMON", ""}, {"TESTFLAG", ""}, {"NOMATH", ""}});
  }
  std::string Screen() const { return ReadFile(dir_.path() + "/screen"); }
  const std::string& Output() const { return out_; }

  // The batch table's records whose first characters are prefix, in key order.
  std::vector<std::string> Records(const std::string& prefix) const {
    std::string out;
    testenv::Run(testenv::BinDir() + "/rmtool dump " + batchTable(), &out);
    std::vector<std::string> recs;
    for (const std::string& line : testenv::Lines(out)) {
      if (line.compare(0, prefix.size(), prefix) == 0) recs.push_back(line);
    }
    return recs;
  }
  // The holder (station id) in a group's header.
  std::string Holder(const std::string& code, const std::string& manager) const {
    std::vector<std::string> h = Records(code + manager + "000");
    return h.empty() ? "<none>" : h[0].substr(8, 3);
  }
  std::string Field(int n, const std::string& wsid = "01") const {
    // Fields are ten bytes wide and numbered from 1: field 168 starts at byte 1670. The padding is
    // returned too, so expected values are written with their blanks.
    return ReadFile(work() + "QVFDSC" + wsid).substr(static_cast<size_t>(n - 1) * 10, 10);
  }
  void SetField(int n, const std::string& value, const std::string& wsid = "01") {
    std::string rec = ReadFile(work() + "QVFDSC" + wsid);
    std::string v = value;
    // Pads or cuts the value to exactly ten bytes; with another length the replace below would
    // shift the later fields of the record.
    v.resize(10, ' ');
    rec.replace(static_cast<size_t>(n - 1) * 10, 10, v);
    WriteFile(work() + "QVFDSC" + wsid, rec);
  }
  // A second workstation in the same work directory: its own control file and station id.
  void AddWorkstation(const std::string& wsid, const std::string& station) {
    // Copies the control file as it is now, so changes to 01's fields that both should share must
    // come before this call. Field 21 then holds the station id that ends up in a group header.
    WriteFile(work() + "QVFDSC" + wsid, ReadFile(work() + "QVFDSC01"));
    SetField(21, station, wsid);
  }
  std::string WorkFile(const std::string& wsid = "01") const {
    std::string p = work() + "WKBTCH" + wsid + ".TMP";
    return fs::exists(p) ? ReadFile(p) : "<missing>";
  }

 private:
  testenv::TempDir dir_;
  std::string root_;
  std::string out_;
};

// Builds a line as the table dump is expected to show it: key 8, entity 3, state 2 and text padded
// to 80 characters, 93 in all. Records are compared as whole strings, so a header has to pass
// three and two blanks for entity and state.
std::string Rec(const std::string& key, const std::string& entity, const std::string& state,
                const std::string& text) {
  std::string t = text;
  t.resize(80, ' ');
  return key + entity + state + t;
}

// A new federal group NEW of three requests, defined and run from one key script: 001 a
// consolidated return of 100, 002 every company with the default options, 003 a single return
// of 300 with white-paper reports and its divisions displayed.
const char kDefineAndCalc[] =
    "\"NEW\"\nEnter\n\"NEW GROUP\"\nF5\n"
    "\"1\"\nEnter\n\"100\"\nF5\nEnter\n\"Y\"\nEnter\nF5\n"
    "\"2\"\nEnter\n\"*\"\nF5\nF5\n"
    "\"3\"\nEnter\n\"300\"\nF5\nDown\nDown\nDown\nDown\n\"Y\"\nEnter\nF5\nDown\nF5\n"
    "F3\n";

TEST(McDefineE2E, DefinesAGroupAndQueuesTheRunner) {
  Installation in;
  ASSERT_EQ(in.Run(kDefineAndCalc), 0) << in.Output();

  EXPECT_EQ(in.Records("NEWHN"),
            (std::vector<std::string>{
                Rec("NEWHN000", "   ", "  ", "NEW GROUP"),
                Rec("NEWHN001", "100", "FD", "FYLNNFDNN0 C  N11"),
                Rec("NEWHN002", "*  ", "FD", "FNLNNFDNN0 S  N11"),
                Rec("NEWHN003", "300", "FD", "FNLYNFDNN0 S  N" + kMecfr),
            }));
  // Requests expand in sequence order, and an entity named by two of them is listed twice. 001
  // gives one line; "*" gives six, 100 to 420 without 310 and 320. 003 asks for both laser and
  // paper (L and Y in FNLYN) and is split in two: FNLNN ending in 11 and FNNYN ending in kMecfr.
  EXPECT_EQ(in.WorkFile(), CrLfText({
                               "NEW  NEW GROUP",
                               "100FDFYLNNFDNN0 C  N11",
                               "100FDFNLNNFDNN0 S  N11",
                               "200FDFNLNNFDNN0 S  N11",
                               "300FDFNLNNFDNN0 S  N11",
                               "400FDFNLNNFDNN0 S  N11",
                               "410FDFNLNNFDNN0 S  N11",
                               "420FDFNLNNFDNN0 S  N11",
                               "300FDFNLNNFDNN0 S  N11",
                               "300FDFNNYNFDNN0 S  N" + kMecfr,
                           }));
  // The runner queued with state 2 on the empty list of the sample, the run's fields set.
  EXPECT_EQ(in.Field(168), "64502*    ");
  EXPECT_EQ(in.Field(169), std::string(10, ' '));
  EXPECT_EQ(in.Field(109), "1         ");
  EXPECT_EQ(in.Field(218), "     1    ");
  EXPECT_EQ(in.Field(219), std::string(10, ' '));
  // The group is free again once the run is handed over.
  EXPECT_EQ(in.Holder("NEW", "HN"), "   ");

  // Opened again, the group shows its requests.
  EXPECT_NE(in.Run("\"NEW\"\nEnter\nF5\n"), 0);
  std::string screen = in.Screen();
  for (const char* line : {"001  100  FD  Con Ret Laser to Facility",
                           "002  *    FD  Sgl Ret Laser to Facility",
                           "003  300  FD  Sgl Ret Laser Paper MECFR to Facility"}) {
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  }
}

// Short sessions on the sample's groups and the records they leave.
TEST(McDefineE2E, EditingSessionsLeaveTheirRecords) {
  struct Case {
    const char* name;
    const char* manager;
    const char* keys;
    const char* prefix;
    std::vector<std::string> records;
  };
  // The scripts end with Esc and start no calculation, so the table alone shows the result. The
  // complete set of records under the prefix is compared, so an extra record fails too. The copy
  // case has the prefix "CPY" without a manager, so that a request copied from another manager's
  // group would show up as well.
  const std::vector<Case> cases = {
      {"SeveralEntitiesPickedGiveAllEntities", "HN",
       "\"NEW\"\nEnter\n\"N\"\nF5\n\"1\"\nEnter\nF6\nF6\nF5\nF5\nEsc\nEsc\n", "NEWHN",
       {Rec("NEWHN000", "   ", "  ", "N"), Rec("NEWHN001", "***", "FD", "FNLNNFDNN0 S  N11")}},
      {"OneEntityPicked", "HN",
       "\"NEW\"\nEnter\n\"N\"\nF5\n\"1\"\nEnter\nF6\nDown\nEnter\nF5\nF5\nEsc\nEsc\n",
       "NEWHN",
       {Rec("NEWHN000", "   ", "  ", "N"), Rec("NEWHN001", "200", "FD", "FNLNNFDNN0 S  N11")}},
      {"StarSelectorIsBlankPadded", "HN",
       "\"NEW\"\nEnter\n\"N\"\nF5\n\"1\"\nEnter\n\"*E\"\nF5\nF5\nEsc\nEsc\n", "NEWHN",
       {Rec("NEWHN000", "   ", "  ", "N"), Rec("NEWHN001", "*  ", "FD", "FNLNNFDNN0 S  N11")}},
      {"NewRequestNeverCompletedGoesAgain", "HN",
       "\"NEW\"\nEnter\n\"N\"\nF5\n\"1\"\nEnter\nEsc\nEsc\nEsc\n", "NEWHN",
       {Rec("NEWHN000", "   ", "  ", "N")}},
      {"NewSequenceRefusedWhileRequestsAreSelected", "HN",
       "\"_YE\"\nEnter\nF5\nEnter\n\"7\"\nEnter\nEsc\nEsc\n", "_YEHN",
       {Rec("_YEHN000", "   ", "  ", "YEAR END FEDERAL RETURNS"),
        Rec("_YEHN001", "100", "FD", "FYLYAFDSN0 CN"), Rec("_YEHN002", "*  ", "FD", "FNLNNFDNN0 SN"),
        Rec("_YEHN003", "300", "FD", "FNLYNFDDN0XSN")}},
      {"DeletingASelectedRequest", "HN",
       "\"_YE\"\nEnter\nF5\nDown\nEnter\nF4\nRight\nEnter\nEsc\nEsc\n", "_YEHN",
       {Rec("_YEHN000", "   ", "  ", "YEAR END FEDERAL RETURNS"),
        Rec("_YEHN001", "100", "FD", "FYLYAFDSN0 CN"),
        Rec("_YEHN003", "300", "FD", "FNLYNFDDN0XSN")}},
      {"DeletingAGroupTakesItsRequests", "HN", "\"_YE\"\nEnter\nF4\nRight\nEnter\nEsc\n",
       "_YEHN", {}},
      {"CopyingTakesThisManagersRequests", "HN",
       "\"CPY\"\nEnter\n\"COPY\"\nF7\nEnter\nEsc\nEsc\n", "CPY",
       {Rec("CPYHN000", "   ", "  ", "COPY"), Rec("CPYHN001", "** ", "FD", "FNNNNFDNN0 YN")}},
      {"ChangedStateResetsTheOptions", "JR",
       "\"_ST\"\nEnter\nF5\nDown\nEnter\nF5\n\"200\"\nEnter\n\"NY\"\nF5\nEsc\nEsc\nEsc\n",
       "_STJR",
       {Rec("_STJR000", "   ", "  ", "STATE RETURNS ALL STATES"),
        Rec("_STJR001", "***", "**", "SNYNN  NYN XNLN"),
        Rec("_STJR002", "200", "NY", "SNYNN  NYN XNLN")}},
      {"StateRequestBecomesAVoucher", "JR",
       "\"_ST\"\nEnter\nF5\nDown\nEnter\nF5\nF5\nF5\nEnter\nUp\n\"V\"\nEnter\nF5\nEsc\nEsc\n",
       "_STJR",
       {Rec("_STJR000", "   ", "  ", "STATE RETURNS ALL STATES"),
        Rec("_STJR001", "***", "**", "SNYNN  NYN XNLN"),
        Rec("_STJR002", "200", "CA", "SNLNNCANNN VNLN")}},
  };
  for (const Case& c : cases) {
    Installation in;
    in.SetField(18, c.manager);
    EXPECT_EQ(in.Run(c.keys), 0) << c.name << in.Output();
    EXPECT_EQ(in.Records(c.prefix), c.records) << c.name;
    EXPECT_EQ(in.Records(std::string(c.prefix).substr(0, 3) + c.manager + "000").empty()
                  ? "   "
                  : in.Holder(std::string(c.prefix).substr(0, 3), c.manager),
              "   ")
        << c.name;
  }
}

TEST(McDefineE2E, CalcAfterTheRunningStepKeepsItCurrent) {
  Installation in;
  // A step of the manager is running (entry 1, current) with stale steps after it.
  in.SetField(168, "75  0*");
  in.SetField(169, "85  0N");
  in.SetField(170, "65500N");
  ASSERT_EQ(in.Run("\"_EX\"\nEnter\nF5\nF3\n"), 0) << in.Output();
  EXPECT_EQ(in.Field(168), "75  0*    ");
  // The running step keeps its asterisk, so the new step gets N, unlike the "64502*" written when
  // the list was empty. It overwrites the stale entry 2, and entry 3 is blanked so that nothing
  // stale stands behind the queued run.
  EXPECT_EQ(in.Field(169), "64502N    ");
  EXPECT_EQ(in.Field(170), std::string(10, ' '));
  // "** " runs every entity but the elimination entities.
  EXPECT_EQ(in.WorkFile(), CrLfText({"_EX  FEDERAL EXTENSIONS", "100FDFNNNNFDNN0 YN",
                                     "200FDFNNNNFDNN0 YN", "300FDFNNNNFDNN0 YN",
                                     "310FDFNNNNFDNN0 YN", "320FDFNNNNFDNN0 YN",
                                     "400FDFNNNNFDNN0 YN", "410FDFNNNNFDNN0 YN",
                                     "420FDFNNNNFDNN0 YN"}));
}

TEST(McDefineE2E, StateGroupExpandsEveryEntityAndState) {
  Installation in;
  in.SetField(18, "JR");
  ASSERT_EQ(in.Run("\"_ST\"\nEnter\nF5\nF3\n"), 0) << in.Output();
  std::vector<std::string> lines = {"_ST  STATE RETURNS ALL STATES"};
  // Request 001 ("***" and "**") runs entity by entity with both states inside, 12 x 2 = 24 lines.
  // The state also fills the two blanks of the option text, so that SNYNN, two blanks, NYN becomes
  // SNYNNCANYN for CA.
  for (const char* e : {"100", "200", "300", "310", "320", "400", "410", "420", "480", "490",
                        "900", "910"}) {
    for (const char* st : {"CA", "NY"}) {
      lines.push_back(std::string(e) + st + "SNYNN" + st + "NYN XNLN");
    }
  }
  // Request 002 names 200 and CA, a pair that 001 has already produced; it is listed again, as
  // duplicates are not removed.
  lines.push_back("200CASNYNNCANYN XNLN");
  EXPECT_EQ(in.WorkFile(), CrLfText(lines));
  EXPECT_EQ(in.Holder("_ST", "JR"), "   ");
}

TEST(McDefineE2E, CalcWithoutRequestsKeepsTheGroup) {
  Installation in;
  EXPECT_NE(in.Run("\"NEW\"\nEnter\n\"EMPTY\"\nF5\nF3\n"), 0);
  EXPECT_NE(in.Screen().find("No multiple calculations to process."), std::string::npos)
      << in.Screen();
  // No work file and a blank field 109, which a queued run sets to 1: nothing was handed over.
  EXPECT_EQ(in.WorkFile(), "<missing>");
  EXPECT_EQ(in.Field(109), std::string(10, ' '));
}

TEST(McDefineE2E, ReservationIsReleasedOnEveryWayOut) {
  Installation in;
  // Esc on the request list, then Esc on the header form.
  ASSERT_EQ(in.Run("\"_YE\"\nEnter\nF5\nEsc\nEsc\n"), 0) << in.Output();
  EXPECT_EQ(in.Holder("_YE", "HN"), "   ");
  // A key script that runs out while the group is held.
  EXPECT_NE(in.Run("\"_YE\"\nEnter\nF5\n"), 0);
  // Shows that the second script did reach the request list; without this a free header would
  // prove nothing.
  EXPECT_NE(in.Screen().find("Sgl Ret Laser to Facility"), std::string::npos) << in.Screen();
  EXPECT_EQ(in.Holder("_YE", "HN"), "   ");
}

TEST(McDefineE2E, BatchTableWithoutTemplateEndsAsFailed) {
  Installation in;
  fs::remove(in.batchTable());
  // The template has to go too: with it in place a missing table is created again, as
  // FirstUseCopiesTheTemplate shows.
  fs::remove(in.root() + "/f/QV/DBBCHREC.BTV");
  EXPECT_EQ(in.Run("Esc\nEnter\n"), 1) << in.Output();  // the status help, then the screen
  EXPECT_NE(in.Screen().find("Error opening database."), std::string::npos) << in.Screen();
}

TEST(McDefineE2E, FirstUseCopiesTheTemplate) {
  Installation in;
  fs::remove(in.batchTable());
  ASSERT_EQ(in.Run("\"NEW\"\nEnter\n\"FIRST\"\nF5\nEsc\nEsc\n"), 0) << in.Output();
  EXPECT_EQ(in.Records("NEWHN"), (std::vector<std::string>{Rec("NEWHN000", "   ", "  ", "FIRST")}));
}

TEST(McDefineE2E, TimeStampKeyOnAShortField) {
  Installation in;
  in.SetField(108, "AB");
  ASSERT_EQ(in.Run("F9\nEsc\n"), 0) << in.Output();
  // The key sets the fifth character of the field, so a two-character value has to keep its
  // padding: "AB" becomes "AB  T". The second run finds T and turns it into N.
  EXPECT_EQ(in.Field(108), "AB  T     ");
  ASSERT_EQ(in.Run("F9\nEsc\n"), 0) << in.Output();
  EXPECT_EQ(in.Field(108), "AB  N     ");
}

TEST(McDefineE2E, AWorkFileThatCannotBeWrittenQueuesNothing) {
  Installation in;
  // A directory under the work file's name makes it impossible to open that path for writing.
  fs::create_directories(in.work() + "WKBTCH01.TMP");
  int rc = in.Run("\"_YE\"\nEnter\nF5\nF3\nEnter\n");
  EXPECT_EQ(rc, 1) << in.Output();
  EXPECT_NE(in.Screen().find("Error writing file"), std::string::npos) << in.Screen();
  // The failed write must leave no trace of a run: field 109 and the first step entry stay blank,
  // and the group's reservation is given back.
  EXPECT_EQ(in.Field(109), std::string(10, ' '));
  EXPECT_EQ(in.Field(168), std::string(10, ' '));
  EXPECT_EQ(in.Holder("_YE", "HN"), "   ");
}

TEST(McDefineE2E, SecondWorkstationIsRefusedWhileTheFirstHoldsTheGroup) {
  if (!testenv::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  Installation in;
  in.AddWorkstation("02", "02");
  // Declared after the installation, so the terminal is destroyed before the temporary directory
  // it was given.
  testenv::Tmux term(in.dir());
  // KELBRY_KEYS is not set here: this instance takes its keys from the terminal and stays open,
  // whereas a script that runs out ends the program.
  std::string cmd = testenv::OnSample(in.root(), "WSID=02 TESTFLAG= NOMATH= KELBRY_COMMON= " +
                                                     testenv::BinDir() + "/mcdefine");
  ASSERT_TRUE(term.Start("sh -c " + testenv::ShellQuote(cmd)));
  term.WaitFor("Multi-Calc Reference");
  term.Keys("_YE Enter F5");
  std::string pane = term.WaitFor("Sgl Ret Laser to Facility");
  ASSERT_NE(pane.find("Sgl Ret Laser to Facility"), std::string::npos) << pane;
  EXPECT_EQ(in.Holder("_YE", "HN"), "02 ");

  // Workstation 01 is refused with the holder's id and stays on the group screen.
  EXPECT_NE(in.Run("\"_YE\"\nEnter\nF5\n"), 0);
  EXPECT_NE(in.Screen().find("Multi-Calc is in Use By 02"), std::string::npos) << in.Screen();
  // The refused run must not release or take over a reservation that belongs to 02.
  EXPECT_EQ(in.Holder("_YE", "HN"), "02 ");

  // The first one leaves the group and the program.
  term.Keys("Escape");
  // This key line belongs to the group form; waiting for it makes sure that the first Escape has
  // closed the request list before the second is sent.
  term.WaitFor("Esc=Cancel F1=Help F4=Delete F5=Accept F6=Select F7=Copy");
  term.Keys("Escape");
  // The terminal program works at its own pace, so the header is polled, with pauses of up to 100
  // x 50 ms = 5 seconds.
  for (int i = 0; i < 100 && in.Holder("_YE", "HN") != "   "; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(in.Holder("_YE", "HN"), "   ");

  // Now workstation 01 gets the group.
  EXPECT_NE(in.Run("\"_YE\"\nEnter\nF5\n"), 0);
  EXPECT_NE(in.Screen().find("Sgl Ret Laser to Facility"), std::string::npos) << in.Screen();
  EXPECT_EQ(in.Screen().find("Multi-Calc is in Use By"), std::string::npos);
}

}  // namespace
