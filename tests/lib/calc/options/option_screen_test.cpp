// The option screens on the sample installation, run headless: the encoders' results and
// strings, the state screen's acceptance checks, and the divisional run's queue.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/calc/batchwork.h"
#include "lib/calc/coprocessor.h"
#include "lib/calc/fedoptions.h"
#include "lib/calc/flowlist.h"
#include "lib/calc/optscreen.h"
#include "lib/calc/stateoptions.h"
#include "lib/entitydb/entity_files.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/wiring.h"
#include "lib/ui/codelist.h"
#include "lib/ui/screen_output.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "tests/support/sample_workstation.h"

namespace {

// Runs the screens without a terminal: the keys come from a file in the sample directory, and what
// was displayed is read back from another file there. Every test starts with freshly reset screen,
// keyboard and module state and an open entity database.
class OptionScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure inside Enter only returns from Enter. The wrapper makes SetUp stop too,
    // before it opens a database in a half-built installation.
    ASSERT_NO_FATAL_FAILURE(
        sample_.Enter({{"NOMATH", "\x01"}, {"TMP", "C:\\"}, {"TEMP", "\x01"}}));
    scr::Reset();
    kbd::Reset();
    ResetAllModules();
    InitScreen();
    ASSERT_EQ(OpenDB(), 0);
  }
  // The database is closed before the sample installation is left, while its files and settings
  // still apply. GoogleTest calls this even when SetUp failed.
  void TearDown() override {
    CloseDB();
    ResetAllModules();
    scr::Reset();
    sample_.Leave();
  }
  // Takes one key name per line. The reset makes the keyboard start on the new file, so a test can
  // call this again before each screen. Every message box needs its own key as well.
  void Keys(const std::string& keys) {
    testenv::WriteFile(sample_.dir() + "/keys", keys);
    kbd::Reset();
  }
  std::string Screen() const { return testenv::ReadFile(sample_.dir() + "/screen"); }
  std::string work() const { return sample_.work(); }

 private:
  testenv::SampleWorkstation sample_;
};

TEST_F(OptionScreenTest, FederalDefaultAcceptedUnchanged) {
  // F5 accepts the form as it stands. The default is decoded into the fields and encoded again, so
  // this checks both directions at once.
  Keys("F5\n");
  FlowArray flow{};
  int cur = 0, count = 0;
  std::string options = kFederalDefaultOptions;
  EXPECT_EQ(HNRptSel(1, options, flow, cur, count), 0);
  EXPECT_EQ(options, "FNLNNFDNN0 S  N11");
  std::string screen = Screen();
  EXPECT_NE(screen.find("Calculate/Print Options"), std::string::npos);
  EXPECT_NE(screen.find("R   R/E     Calculation Type (R=Return  E=Extension)"), std::string::npos);
  EXPECT_NE(screen.find("F   P/F/D   Output to"), std::string::npos);
}

TEST_F(OptionScreenTest, FederalEscKeepsTheStoredMeaning) {
  Keys("Esc\n");
  FlowArray flow{};
  int cur = 0, count = 0;
  std::string options = kFederalDefaultOptions;
  // Leaving with Esc gives a nonzero result, which tells the caller that no options were accepted.
  EXPECT_EQ(HNRptSel(1, options, flow, cur, count), 27);
}

TEST_F(OptionScreenTest, FederalAllStateStructuresForcesConsolidatedReturn) {
  Keys("F5\n");
  FlowArray flow{};
  int cur = 0, count = 0;
  // The ** in positions 6-7 asks for all state structures. The K in position 12 must survive the
  // round trip, along with the Y for consolidated in position 2.
  std::string options = "FYLNN**NN0 K  N11";
  EXPECT_EQ(HNRptSel(1, options, flow, cur, count), 0);
  EXPECT_EQ(options, "FYLNN**NN0 K  N11");
  EXPECT_NE(Screen().find("(All State Structures)"), std::string::npos);
}

TEST_F(OptionScreenTest, FederalWithoutReportOptionStaysOnTheForm) {
  Keys("Enter\n");  // the message box
  std::vector<FieldPosition> pos(16, FieldPosition{1, 7, 1, 0});
  // Field numbers count from 1 but the vectors from 0, so field 4 is values[3]. Fields 4 to 10 are
  // all N here, which leaves no report chosen.
  std::vector<std::string> values = {"R", "N", "F", "N", "N", "N", "N", "N", "N", "N", "F",
                                     "",  "Off", "", "", ""};
  std::vector<std::string> pics(16, "V");
  int key = optkey::kF5, field = 7, status = 0;
  FederalFieldRules(kFederalFormId, pos, values, pics, key, field, status);
  EXPECT_EQ(field, 4);
  // The rules must replace the F5 as well as move to field 4, or the form would still count as
  // accepted.
  EXPECT_NE(key, optkey::kF5);
  EXPECT_NE(Screen().find("Select at Least One Report Option"), std::string::npos);
}

TEST_F(OptionScreenTest, FederalExtensionForcesLaserAndNoReports) {
  std::vector<FieldPosition> pos(16, FieldPosition{1, 7, 1, 0});
  // Nearly every field starts with a value an extension does not allow, so each one has to be
  // changed by the rules: filing goes from S to F, laser from N to Y, and the report fields to N.
  std::vector<std::string> values = {"E", "Y", "S", "N", "Y", "Y", "N", "Y", "Y", "A", "F",
                                     "",  "Off", "", "", ""};
  std::vector<std::string> pics(16, "V");
  int key = 0, field = 1, status = 0;
  FederalFieldRules(kFederalFormId, pos, values, pics, key, field, status);
  EXPECT_EQ(values[2] + values[3] + values[4] + values[5] + values[7] + values[8] + values[9],
            "FYNNNNN");
  // The forced fields also change their picture from V to P. Field 7 is not among them and is left
  // out of both checks.
  for (int f : {3, 4, 5, 6, 8, 9, 10}) EXPECT_EQ(pics[static_cast<size_t>(f - 1)], "P") << f;
}

TEST_F(OptionScreenTest, StateSeIsNoJurisdiction) {
  Keys("Enter\n");
  std::string options = kStateDefaultOptions;
  // The refusal happens in single and definition use alike only if the options stay untouched, so
  // the string is compared as well as the result.
  EXPECT_EQ(JRRptSel("100", "SE", 1, options), 1);
  EXPECT_EQ(options, kStateDefaultOptions);
  EXPECT_NE(Screen().find("State Everywhere is not a valid tax jurisdiction."),
            std::string::npos);
}

TEST_F(OptionScreenTest, StateAllStatesUsesItsOwnForm) {
  Keys("F5\n");
  std::string options = kStateDefaultOptions;
  EXPECT_EQ(JRRptSel("***", "**", 1, options), 0);
  // With all states the positions 6-7 stay blank, since the state is filled in only when the
  // request is expanded into work lines.
  EXPECT_EQ(options, "SNLNN  NYN YNLN");
  // The first F5 has been used up, so the second screen needs a new key file, and options starts
  // again from the default.
  Keys("Esc\n");
  options = kStateDefaultOptions;
  EXPECT_EQ(JRRptSel("***", "**", 1, options), 67);
  EXPECT_EQ(SysCtlFld(17), "CA");  // the current state is back
}

TEST_F(OptionScreenTest, StateAcceptanceChecksAgainstTheStateList) {
  struct Case {
    const char* form;
    const char* state;
    std::vector<std::string> values;  // fields 1-10
    std::string message;
    int field;
  };
  // An empty message with field 0 means accepted; otherwise the field is the one to return to. The
  // same consolidated extension is refused for AZ and accepted for NY, so the answer comes from
  // the state's own line in the list.
  const std::vector<Case> cases = {
      {kStateFormId, "AZ", {"E", "Y", "Y", "N", "N", "N", "N", "F", "Y", "N"},
       "Consolidated Extensions not Supported for: AZ", 2},
      {kStateFormId, "NY", {"E", "Y", "Y", "N", "N", "N", "N", "F", "Y", "N"}, "", 0},
      {kStateFormId, "AZ", {"V", "N", "Y", "N", "N", "N", "N", "F", "N", "N"},
       "Laser Forms not Supported for: AZ", 3},
      {kStateFormId, "CA", {"E", "N", "Y", "N", "N", "N", "N", "F", "N", "N"},
       "Extensions not Supported for: CA", 2},
      {kStateFormId, "NY", {"V", "N", "Y", "N", "N", "N", "N", "F", "N", "N"},
       "ES Vouchers not Supported for: NY", 2},
      {kStateFormId, "CA", {"V", "N", "N", "N", "N", "N", "N", "F", "N", "N"},
       "Select at Least One Report Option", 3},
      {kAllStatesFormId, "**", {"E", "N", "N", "N", "N", "N", "N", "F", "N", "N"},
       "Select at Least One Report Option", 3},
      {kAllStatesFormId, "**", {"E", "N", "Y", "N", "N", "N", "N", "F", "N", "N"}, "", 0},
  };
  for (const Case& c : cases) {
    std::string line;
    // The all-states form has no line of its own in the list, so line stays empty for it. The
    // std::string makes this compare text, not pointers.
    if (std::string(c.state) != "**") {
      ASSERT_EQ(ReadStateListLine(c.state, line), 0) << c.state;
    }
    int field = 0;
    bool clearLaser = false;
    EXPECT_EQ(StateAcceptFailure(c.form, c.values, c.state, line, field, clearLaser), c.message)
        << c.state << c.values[0] << c.values[1];
    EXPECT_EQ(field, c.field) << c.message;
  }
}

TEST_F(OptionScreenTest, StructureListForADefinitionStartsWithAllStates) {
  ListControl lc;
  int count = 0;
  ASSERT_EQ(StaConList(lc, count, 1), 0);
  EXPECT_EQ(count, 3);
  std::string code, mark, desc;
  // Entries of a code list count from 1, and entry 1 is the one added for all states.
  int index = 1;
  ASSERT_EQ(SetCodeList(kCLGetEntry, code, mark, desc, index, lc.slot), 0);
  EXPECT_EQ(desc, "All States");
  index = 2;
  ASSERT_EQ(SetCodeList(kCLGetEntry, code, mark, desc, index, lc.slot), 0);
  EXPECT_EQ(code.substr(0, 2), "CA");
  // The list is deleted while lc.slot still names it, because lc is used again for the next list.
  SetCodeList(kCLDelete, code, mark, desc, index, lc.slot);
  // A single calculation lists only the states where entity 100 is a parent with companies.
  ASSERT_EQ(StaConList(lc, count, 0), 0);
  EXPECT_EQ(count, 1);
  index = 1;
  ASSERT_EQ(SetCodeList(kCLGetEntry, code, mark, desc, index, lc.slot), 0);
  EXPECT_EQ(code.substr(0, 2), "CA");
  SetCodeList(kCLDelete, code, mark, desc, index, lc.slot);
}

TEST_F(OptionScreenTest, SingleCalculationWritesTheControlFile) {
  Keys("F5\n");
  FlowArray flow{};
  int cur = 0, count = 0;
  std::string options;
  EXPECT_EQ(HNRptSel(0, options, flow, cur, count), 0);
  // A single calculation starts without a stored string, and the accepted options go to the
  // control file as one line. No flow entries are added, so count stays 0.
  EXPECT_EQ(options, "FNNNNFDNN0 S  N");
  EXPECT_EQ(testenv::ReadFile(work() + "HNCLC01"), testenv::CrLfText({"FNNNNFDNN0 S  N"}));
  EXPECT_EQ(count, 0);
}

TEST_F(OptionScreenTest, SingleCalculationWithDivisionsStartsTheDivisionalRun) {
  // Field 8 holds the entity of a single calculation, which is why the work lines below begin with
  // 300.
  SetSysCtlFld(8, "300", "");
  Keys("F5\nF5\n");  // the screen, then the white-paper dialog (divisions displayed)
  FlowArray flow{};
  int cur = 0, count = 0;
  const std::string mecfr = kMecfrCodes;
  // Positions 3 and 4 are L and Y on a single return, the combination that is split into a forms
  // line and a divisions line. The codes start at position 16 and must end up on the second line
  // only.
  std::string options = "FNLYNFDNN0 S  N" + mecfr;
  EXPECT_EQ(HNRptSel(0, options, flow, cur, count), 0);
  EXPECT_EQ(options, "FNLYNFDNN0 S  N" + mecfr);
  // The divisional run goes through the work file, so no options are left in the control file.
  EXPECT_EQ(testenv::ReadFile(work() + "HNCLC01"), "");
  EXPECT_EQ(testenv::ReadFile(work() + "WKBTCH01.TMP"),
            testenv::CrLfText({"FDC   Federal Divisional MECFR", "300FDFNLNNFDNN0 S  N11",
                               "300FDFNNYNFDNN0 SNNN" + mecfr}));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(flow[1].id, 7000);
  EXPECT_EQ(flow[2].id, 6450);
}

TEST_F(OptionScreenTest, SingleCalculationNeedsTheCoprocessor) {
  Keys("Enter\n");
  // The first check passes and the second fails, which shows that one failing check is enough to
  // stop the calculation. The key answers the message box.
  Wire(CoprocessorChecks{[] { return 1; }, [] { return 0; }});
  FlowArray flow{};
  int cur = 0, count = 0;
  std::string options = kFederalDefaultOptions;
  EXPECT_EQ(HNRptSel(0, options, flow, cur, count), 1);
  EXPECT_NE(Screen().find("Math co-processor chip is not installed OR is disabled."),
            std::string::npos);
  std::string state = kStateDefaultOptions;
  // The state screen passes through the same check and shows its own message box, so it needs
  // another key.
  Keys("Enter\n");
  EXPECT_EQ(JRRptSel("100", "CA", 0, state), 1);
  EXPECT_EQ(state, kStateDefaultOptions);
  // An empty set brings back the default checks, and both of them report nonzero.
  Wire(CoprocessorChecks{});
  EXPECT_NE(CoprocessorInstalled(), 0);
  EXPECT_NE(CoprocessorProbe(), 0);
}

TEST_F(OptionScreenTest, NomathSkipsBothCoprocessorChecks) {
  // Both checks fail here, so a result of 0 can come only from NOMATH. The inner blocks restore
  // the variable before the next value is set.
  Wire(CoprocessorChecks{[] { return 0; }, [] { return 0; }});
  {
    testenv::ScopedEnv nomath("NOMATH", "x");
    EXPECT_EQ(RequireCoprocessor(), 0);
  }
  {
    // An empty NOMATH counts as not set: the checks run and the message box appears.
    testenv::ScopedEnv nomath("NOMATH", "");
    Keys("Enter\n");
    EXPECT_EQ(RequireCoprocessor(), 1);
  }
  Wire(CoprocessorChecks{});
}

TEST_F(OptionScreenTest, StateSingleCalculationWritesTheControlFile) {
  Keys("F5\n");
  std::string options;
  EXPECT_EQ(JRRptSel("100", "CA", 0, options), 0);
  EXPECT_EQ(options, "SNLNNCANNN YNLN");
  // The state options go to the same HNCLC01 file as the federal ones.
  EXPECT_EQ(testenv::ReadFile(work() + "HNCLC01"), testenv::CrLfText({"SNLNNCANNN YNLN"}));
}

TEST_F(OptionScreenTest, DivisionalRunQueuesOutputBeforeRunner) {
  FlowArray flow{};
  flow[1] = {75, 0};
  flow[2] = {85, 0};
  // Entry 1 is current, so 85 is cut off and the two new entries take places 2 and 3. State 4 on
  // 7000 means that FlowSkip from entry 1 passes it and lands on 6450.
  int cur = 1, count = 2;
  EXPECT_EQ(RunDivisionalMecfr("300", "FNLYNFDDN0XSNYN", flow, cur, count), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(flow[2].id, 7000);
  EXPECT_EQ(flow[2].state, 4);
  EXPECT_EQ(flow[3].id, 6450);
  EXPECT_EQ(flow[3].state, 2);
  EXPECT_EQ(SysCtlFld(109), "1");
  // Field 218 is read from the raw record, because SysCtlFld trims the trailing blanks and the
  // exact position of the 0 matters.
  EXPECT_EQ(SysCtl().record.substr(217 * 10, 10), "     0    ");
  EXPECT_EQ(testenv::ReadFile(work() + "WKBTCH01.TMP"),
            testenv::CrLfText({"FDC   Federal Divisional MECFR", "300FDFNLNNFDDN0XSNYN11",
                               "300FDFNNYNFDNN0xSNNN"}));
  // What reached the disk holds the new list.
  std::string disk = testenv::ReadFile(work() + "QVFDSC01");
  // Field 169 holds entry 2, so the id 7000 on disk shows that the list was both saved and written
  // through.
  EXPECT_EQ(disk.substr(168 * 10, 10).substr(0, 4), "7000");
}

TEST_F(OptionScreenTest, DivisionalRunOnAFullListQueuesNothing) {
  FlowArray flow{};
  for (int i = 1; i <= kFlowCapacity; ++i) flow[static_cast<size_t>(i)] = {75, 0};
  // Cutting after entry 24 frees one place, but the run needs two. It must return 1 with 24
  // entries left, the last still 75, and field 109 must not be set to 1.
  int cur = kFlowCapacity - 1, count = kFlowCapacity;
  SetSysCtlFld(109, "0", "");
  EXPECT_EQ(RunDivisionalMecfr("300", "FNLYNFDDN0XSNYN", flow, cur, count), 1);
  EXPECT_EQ(count, kFlowCapacity - 1);
  EXPECT_EQ(flow[static_cast<size_t>(count)].id, 75);
  EXPECT_EQ(SysCtlFld(109), "0");
}

}  // namespace
