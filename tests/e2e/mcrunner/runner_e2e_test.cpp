// MCRUNNER entry by entry on the sample group: what each entry writes to the audit trail, the
// control fields, the calculation control file and the flow list, with the calculation steps
// between entries stood in for by the fields they set.
#include <string>
#include <vector>

#include "tests/e2e/mcrunner/runner_fixture.h"

namespace {

using runnertest::Header;
using runnertest::kRule;
using runnertest::Lines;

class Runner : public runnertest::RunnerSample {};

const char kGroup[] = "_YE  YEAR END FEDERAL RETURNS";

std::string Request(const std::string& entity, const std::string& fedId,
                    const std::string& status, const std::string& state = "FD") {
  std::string s = status;
  s.resize(13, ' ');
  return "Calculation Options for: ** " + state + " **  " + entity + ".ABC  " + fedId + "  " + s +
         "   HH:MM:SS";
}

const std::string k100 = Request("100", "12-3456789", "FILED     REV");
const std::string k200 = Request("200", "98-7654321", "DRAFT     01");
const std::string k300 = Request("300", "31-4159265", "DRAFT");

const Lines kSteps = {"64502*", "75  3N", "85  4N", "65503N", "65003N"};
Lines WithOutput(Lines l) {
  l.push_back("70004N");
  return l;
}

// Every outcome of the audit table in one run: calculated, skipped by each check, previously
// calculated, and an error in the calculation steps that ends the run.
TEST_F(Runner, ARunThroughEveryOutcome) {
  StartRun(kGroup, {
                       "100FDFNLNNFDNN0XSN",    // handed to calculation, output to the printer
                       "200FDFYNNAFDNN0 CN",    // consolidated without members
                       "100FDFNNYNFDNN0 SN",    // divisions wanted, none there
                       "200CASNYNNCANYN SNLN",  // no California data
                       "100CASYNNNCANNN XNLN",  // California has no extensions
                       "300NYSNNNNNYNNN VNLN",  // New York has no ES vouchers
                       "100CASNYNNCANYN SNLN",  // its California logic file is missing
                       "300FDFNNNNFDNN0 SN",    // handed to calculation, no output step
                       "100FDFYNNAFDNY0 CN",    // consolidated with the affiliations schedule
                   });
  // The user's entity and state, and a result an earlier program left behind.
  SetFields({{8, "100"}, {17, "CA"}, {106, " 7"}});

  ASSERT_EQ(Entry(), 0) << Output();
  EXPECT_EQ(Field(218), "_YE N1   2");
  EXPECT_EQ(Field(219), "    1    9");
  EXPECT_EQ(Field(234), "100CA     ");
  EXPECT_EQ(Field(8), "100       ");
  EXPECT_EQ(Field(17), "FD        ");
  EXPECT_EQ(Field(3), "123456789 ");
  EXPECT_EQ(Field(106), " 0        ");
  EXPECT_EQ(Flow(), WithOutput(kSteps));
  EXPECT_EQ(File(work() + "HNCLC01"), "FNLNNFDNN0XSN\r\n");

  StepsRan(true);
  ASSERT_EQ(Entry(), 0) << Output();
  EXPECT_EQ(Field(218), "_YE N1   2");
  EXPECT_EQ(Field(219), "    8    9");
  EXPECT_EQ(Field(8), "300       ");
  EXPECT_EQ(Flow(), kSteps);
  EXPECT_EQ(File(work() + "HNCLC01"), "FNNNNFDNN0 SN\r\n");

  StepsRan(false);
  ASSERT_EQ(Entry(), 0) << Output();
  EXPECT_EQ(Field(219), "    9    9");
  // 100 is the top parent of members: the affiliations schedule stays.
  EXPECT_EQ(File(work() + "HNCLC01"), "FYNNAFDNY0 CN\r\n");

  StepsRan(true, " 5");
  ASSERT_EQ(Entry(), 0) << Output();
  for (int n : {218, 219, 234}) EXPECT_EQ(Field(n), std::string(10, ' ')) << n;
  EXPECT_EQ(Field(8), "100       ");
  EXPECT_EQ(Field(17), "CA        ");
  EXPECT_EQ(Field(3), "123456789 ");
  EXPECT_EQ(Field(128), "FILED     ");
  EXPECT_EQ(Field(129), "REV       ");
  EXPECT_EQ(Flow(), Lines{"64502*"});
  EXPECT_FALSE(WorkFileThere());

  Lines expected = Header(1);
  for (const Lines& part : std::vector<Lines>{
           {k100, "  * Single Return, Federal Filing", "  * Laser Forms", "  * CALCULATED", kRule},
           {k200, "  * Consolidated Return, Federal Filing", "  *",
            "  * NOT CALCULATED - NO CONSOLIDATION STRUCTURE", kRule},
           {k100, "  * Single Return, Federal Filing", "  *", "  * NOT CALCULATED - NO DIVISIONS",
            kRule},
           {Request("200", "98-7654321", "DRAFT     01", "CA"), "  * Single Return",
            "  * Laser Forms", "  * NOT CALCULATED - NO DATA FOUND", kRule},
           {Request("100", "12-3456789", "FILED     REV", "CA"), "  * Consolidated Extension", "  *",
            "  * EXTENSION NOT SUPPORTED FOR THIS STATE", kRule},
           {Request("300", "31-4159265", "DRAFT", "NY"), "  * Single ES Voucher", "  *",
            "  * ES VOUCHERS NOT SUPPORTED FOR THIS STATE", kRule},
           {Request("100", "12-3456789", "FILED     REV", "CA"), "  * Single Return",
            "  * Laser Forms", "  * NOT CALCULATED - NO SPECIFIC LOGIC FILES * CA100SGL.DIS *",
            kRule},
           {k300, "  * Single Return, Federal Filing", "  *", "  * PREVIOUSLY CALCULATED", kRule},
           {k100, "  * Consolidated Return, Federal Filing", "  *",
            "  * ERROR DURING CALCULATION - MULTIPLE CALC/PRINT TERMINATED", kRule},
           {"DATE: MM-DD-YYYY         MULTI-CALC PROCESSING COMPLETE           TIME: HH:MM:SS",
            kRule}})
    expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(Audit(), expected);
}

// Requests 1, 11 and 21 start a page; the page number lives in field 218 between entries.
TEST_F(Runner, PageHeadersBeforeEveryTenthRequest) {
  StartRun(kGroup, Lines(25, "100FDFNNNNFDNN0 SN"));
  for (int i = 1; i <= 25; ++i) {
    ASSERT_EQ(Entry(), 0) << i << Output();
    const std::string page = i <= 10 ? "2" : i <= 20 ? "3" : "4";
    EXPECT_EQ(Field(218), "_YE N1   " + page) << i;
    StepsRan(true);
  }
  ASSERT_EQ(Entry(), 0) << Output();
  Lines expected;
  for (int i = 0; i < 25; ++i) {
    if (i % 10 == 0) {
      Lines h = Header(i / 10 + 1);
      expected.insert(expected.end(), h.begin(), h.end());
    }
    expected.insert(expected.end(), {k100, "  * Single Return, Federal Filing", "  *",
                                     "  * CALCULATED", kRule});
  }
  expected.push_back(
      "DATE: MM-DD-YYYY         MULTI-CALC PROCESSING COMPLETE           TIME: HH:MM:SS");
  expected.push_back(kRule);
  EXPECT_EQ(Audit(), expected);
}

// A member of the structure, or an entity without members, has no affiliations schedule.
TEST_F(Runner, AffiliationsScheduleOnlyForATopParentWithMembers) {
  StartRun(kGroup, {"200FDFNNNNFDNY0 SN"});
  ASSERT_EQ(Entry(), 0) << Output();
  EXPECT_EQ(File(work() + "HNCLC01"), "FNNNNFDNN0 SN\r\n");
}

// The federal divisional run: no checks, no audit trail, no output step.
TEST_F(Runner, WithTheAuditFlagOffRequestsAreOnlyHandedOver) {
  StartRun(DivisionalWorkHeader(), DivisionalWorkLines("300", "FNLYNFDDN0XSNNN"), "0");
  SetFields({{8, "100"}, {17, "CA"}});
  ASSERT_EQ(Entry(), 0) << Output();
  EXPECT_EQ(Field(218), "FDC N0   1");
  EXPECT_EQ(Field(8), "300       ");
  EXPECT_EQ(Flow(), kSteps);
  EXPECT_EQ(File(work() + "HNCLC01"), "FNLNNFDDN0XSNNN11\r\n");
  StepsRan(true);
  ASSERT_EQ(Entry(), 0) << Output();
  EXPECT_EQ(Flow(), kSteps);
  EXPECT_EQ(File(work() + "HNCLC01"), "FNNYNFDNN0xSNNN\r\n");
  StepsRan(true);
  ASSERT_EQ(Entry(), 0) << Output();
  EXPECT_EQ(Field(218), std::string(10, ' '));
  EXPECT_EQ(Field(8), "100       ");
  EXPECT_EQ(Field(17), "CA        ");
  EXPECT_FALSE(WorkFileThere());
  EXPECT_EQ(File(group() + "FDCHNAT_.QVP"), "<missing>");
}

// Field 106 at a re-entry: "0" or blank goes on, anything else ends the run with the "E" text.
TEST_F(Runner, TheResultOfTheStepsDecidesAtReEntry) {
  struct Case {
    const char* result;
    bool goesOn;
  };
  for (const Case& c : {Case{"", true}, Case{"0", true}, Case{" 0", true}, Case{" 3", false},
                        Case{"-1", false}}) {
    StartRun(kGroup, {"100FDFNNNNFDNN0 SN", "100FDFNNNNFDNN0 SN"});
    ASSERT_EQ(Entry(), 0) << Output();
    StepsRan(true, c.result);
    ASSERT_EQ(Entry(), 0) << Output();
    EXPECT_EQ(Field(219), c.goesOn ? "    2    2" : std::string(10, ' ')) << c.result;
    const Lines audit = Audit();
    ASSERT_GE(audit.size(), 10u);
    EXPECT_EQ(audit[9], c.goesOn ? "  * CALCULATED"
                                 : "  * ERROR DURING CALCULATION - MULTIPLE CALC/PRINT TERMINATED")
        << c.result;
  }
}

// A user with no current entity gets none back, not the state code read as an entity.
TEST_F(Runner, ABlankEntityIsRestoredBlank) {
  StartRun(kGroup, {"200FDFYNNAFDNN0 CN"});
  SetFields({{8, ""}, {17, "FD"}, {3, ""}});
  ASSERT_EQ(Entry(), 0) << Output();
  EXPECT_EQ(Field(8), std::string(10, ' '));
  EXPECT_EQ(Field(17), "FD        ");
  EXPECT_EQ(Field(3), std::string(10, ' '));
  EXPECT_EQ(Field(234), std::string(10, ' '));
}

}  // namespace
