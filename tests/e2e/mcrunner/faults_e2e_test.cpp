// MCRUNNER on what goes wrong: damaged and foreign work files, a failed entry, a full flow
// list, a failed check followed by one that passes, an entity that cannot be read. Each is
// told on the exception screen; nothing is left half written and nothing queued behind it.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/mcrunner/runner_fixture.h"

namespace {

using runnertest::Header;
using runnertest::kRule;
using runnertest::Lines;

// Esc closes the exception help, Enter leaves the exception screen.
const char kAnswer[] = "Esc\nEnter\n";
// The code before the blanks comes back in columns 1 to 3 of field 218 and in the audit trail's
// name, _YEHNAT_.QVP.
const char kGroup[] = "_YE  YEAR END FEDERAL RETURNS";
const char kWorkName[] = "C:\\QV\\WORK\\WKBTCH01.TMP";

class RunnerFaults : public runnertest::RunnerSample {
 protected:
  void ExpectOnScreen(const std::string& text) {
    // The exception line holds 50 characters; the rest follows on the next row.
    EXPECT_NE(Screen().find(text.substr(0, 50)), std::string::npos) << Screen();
  }
  // SetUp puts the runner's own step in field 168 and Flow() stops at the first blank field, so
  // one element means that no step follows the runner.
  void ExpectNothingQueued() { EXPECT_EQ(Flow(), Lines{"64502*"}); }
};

// The bytes are a std::string because one case has a NUL inside, which a plain C string would end
// at.
struct BadFile {
  const char* name;
  std::string bytes;
  std::string message;
};

TEST_F(RunnerFaults, ADamagedOrForeignWorkFileChangesNothing) {
  const std::string name = kWorkName;
  for (const BadFile& b : {
           BadFile{"header only", "_YE  YEAR END\r\n",
                   "Error Reading Multi-Calc Options File: " + name},
           BadFile{"foreign", std::string("\x01\x02\xfe rec\0ord\r\n", 14),
                   "Not a Multi-Calc Options File: " + name},
           BadFile{"short line", "_YE  YEAR END\r\n100FDFNLNNFDNN0 SN\r\n100FD\r\n",
                   "Request Line 3 too short in Multi-Calc Options File: " + name},
           BadFile{"damaged line", "_YE  YEAR END\r\n1\x1b" "0FDFNLNNFDNN0 SN\r\n",
                   "Request Line 2 damaged in Multi-Calc Options File: " + name},
           BadFile{"no entity", "_YE  YEAR END\r\n   FDFNLNNFDNN0 SN\r\n",
                   "Request Line 2 damaged in Multi-Calc Options File: " + name},
           BadFile{"not a request's options", "_YE  YEAR END\r\n100FDQNLNNFDNN0 SN\r\n",
                   "Request Line 2 damaged in Multi-Calc Options File: " + name},
       }) {
    SCOPED_TRACE(b.name);
    testenv::WriteFile(work() + "WKBTCH01.TMP", b.bytes);
    // StartRun would write a valid work file, so the fields of a run not started are set by hand:
    // the audit flag in column 6 of field 218, and no request count in 219.
    SetFields({{218, "     1"}, {219, ""}, {234, ""}, {8, "100"}, {17, "CA"}});
    EXPECT_NE(Entry(kAnswer), 0);
    ExpectOnScreen(b.message);
    EXPECT_EQ(Field(106), " 62       ");
    EXPECT_EQ(Field(218), "     1    ");
    EXPECT_EQ(Field(219), std::string(10, ' '));
    EXPECT_EQ(Field(234), std::string(10, ' '));
    EXPECT_EQ(Field(8), "100       ");
    EXPECT_EQ(File(group() + "_YEHNAT_.QVP"), "<missing>");
    EXPECT_EQ(File(work() + "HNCLC01"), "<missing>");
    ExpectNothingQueued();
  }
}

// After one good entry field 218 carries _YE, while the work file put in its place starts with
// _EX. The request count, the page number and the audit trail must stay where the first entry left
// them.
TEST_F(RunnerFaults, AWorkFileOfAnotherRunIsNotTaken) {
  StartRun(kGroup, {"100FDFNNNNFDNN0 SN", "100FDFNNNNFDNN0 SN"});
  ASSERT_EQ(Entry(), 0) << Output();
  const Lines audit = Audit();
  testenv::WriteFile(work() + "WKBTCH01.TMP", "_EX  FEDERAL EXTENSIONS\r\n100FDFNNNNFDNN0 YN\r\n");
  // This sets fields 218 and 106 only. The steps queued by the first entry are still on the list,
  // so the last check also shows that the failing entry took them off.
  StepsRan(true);
  EXPECT_NE(Entry(kAnswer), 0);
  ExpectOnScreen("Multi-Calc Options File Is Not This Run's: ");
  EXPECT_EQ(Field(218), "_YE Y1   2");
  EXPECT_EQ(Field(219), "    1    2");
  EXPECT_EQ(Audit(), audit);
  ExpectNothingQueued();
}

TEST_F(RunnerFaults, AnEntryThatFailsLeavesNoStepQueued) {
  StartRun(kGroup, {"100FDFNLNNFDNN0XSN"});
  // A directory under the control file's name makes writing that file fail, after the request
  // itself has been accepted.
  std::filesystem::create_directories(work() + "HNCLC01");
  EXPECT_NE(Entry(kAnswer), 0);
  ExpectOnScreen("Error Processing CalcControl File: C:\\QV\\WORK\\HNCLC01");
  EXPECT_NE(Field(106), " 0        ");
  ExpectNothingQueued();
}

TEST_F(RunnerFaults, AFullFlowListLeavesARunThatCanGoOn) {
  StartRun(kGroup, {"100FDFNNNNFDNN0 SN"});
  // 21 steps before the runner's: three of its four steps fit.
  std::map<int, std::string> flow;
  // The list is fields 168 to 192. These steps fill 168 to 188 and the runner sits in 189, which
  // leaves 190 to 192 free.
  for (int n = 168; n < 189; ++n) flow[n] = "90  2N";
  flow[189] = "64502*";
  SetFields(flow);
  SetFields({{8, "200"}, {17, "CA"}});
  const Lines before = Flow();

  EXPECT_NE(Entry(kAnswer), 0);
  ExpectOnScreen("Flow List Full - Multi-Calc Request Not Started");
  EXPECT_EQ(Field(106), " 1        ");
  EXPECT_EQ(Flow(), before);
  // Column 5 stays blank, where a request handed over has "N". The page number is already 2
  // because the first header was written, but the count in 219 is back at 0, so the same request
  // comes next.
  EXPECT_EQ(Field(218), "_YE  1   2");
  EXPECT_EQ(Field(219), "    0    1");
  EXPECT_EQ(Field(234), "200CA     ");
  EXPECT_EQ(Field(8), "200       ");
  EXPECT_EQ(Field(17), "CA        ");
  EXPECT_EQ(File(work() + "HNCLC01"), "<missing>");

  // With room on the list and the status cleared the same request is taken again.
  SetFields({{106, " 0"}});
  // Moves the runner back to field 168 and blanks the other 24 fields, the refused run's filler
  // steps included.
  for (int n = 168; n <= 192; ++n) SetFields({{n, n == 168 ? "64502*" : ""}});
  ASSERT_EQ(Entry(), 0) << Output();
  EXPECT_EQ(Field(219), "    1    1");
  EXPECT_EQ(Field(8), "100       ");
  EXPECT_EQ(File(work() + "HNCLC01"), "FNNNNFDNN0 SN\r\n");
  const std::string k100 =
      "Calculation Options for: ** FD **  100.ABC  12-3456789  FILED     REV   HH:MM:SS";
  // The refused request's block closes with an empty line where its outcome would stand. The retry
  // counts as request 1 again and so starts a new page, numbered 2 from field 218. Its block has
  // no outcome yet, as that is written at the next entry.
  Lines expected = Header(1);
  for (const Lines& part : std::vector<Lines>{
           {k100, "  * Single Return, Federal Filing", "  *", "", kRule}, Header(2),
           {k100, "  * Single Return, Federal Filing", "  *"}})
    expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(Audit(), expected);
}

// Left as the refused push left it, the next entry ends the run and gives the user back.
TEST_F(RunnerFaults, ARunStoppedByAFullFlowListCanBeCleared) {
  StartRun(kGroup, {"100FDFNNNNFDNN0 SN"});
  std::map<int, std::string> flow;
  for (int n = 168; n < 189; ++n) flow[n] = "90  2N";
  flow[189] = "64502*";
  SetFields(flow);
  SetFields({{8, "200"}, {17, "CA"}});
  EXPECT_NE(Entry(kAnswer), 0);
  // Field 106 still holds the 1 of the refusal, which a re-entry takes as a failed result, so this
  // entry ends the run instead of trying the request again.
  ASSERT_EQ(Entry(), 0) << Output();
  for (int n : {218, 219, 234}) EXPECT_EQ(Field(n), std::string(10, ' ')) << n;
  EXPECT_EQ(Field(8), "200       ");
  EXPECT_EQ(Field(17), "CA        ");
  EXPECT_FALSE(WorkFileThere());
  const Lines audit = Audit();
  ASSERT_GE(audit.size(), 2u);
  // The completion line is last but one because a rule follows it.
  EXPECT_EQ(audit[audit.size() - 2],
            "DATE: MM-DD-YYYY         MULTI-CALC PROCESSING COMPLETE           TIME: HH:MM:SS");
}

TEST_F(RunnerFaults, ALaterCheckNeverClearsAnEarlierFailure) {
  StartRun(kGroup, {"100CASYNNNCANNN XNLN"});
  std::filesystem::remove(root() + "/c/QV/JRSTALST");
  // Two rounds of answers are supplied, enough for two exception screens. Status 53 from the
  // missing state list must still be in field 106 when the entry ends.
  EXPECT_NE(Entry(kAnswer + std::string(kAnswer)), 0);
  ExpectOnScreen("Can't open State List File C:\\QV\\JRSTALST");
  EXPECT_EQ(Field(106), " 53       ");
  EXPECT_EQ(File(work() + "HNCLC01"), "<missing>");
  ExpectNothingQueued();
}

TEST_F(RunnerFaults, AnUnreadableEntityGetsNoOtherEntitysData) {
  // Request 1 wants divisions that 100 does not have, so it is skipped and the same entry goes on
  // to 777. By then the data of 100 has been read and could show up under 777.
  StartRun(kGroup, {"100FDFNNYNFDNN0 SN", "777FDFNNNNFDNN0 SN"});
  EXPECT_NE(Entry(kAnswer), 0);
  ExpectOnScreen("Error Reading Entity Data Base");
  const Lines audit = Audit();
  ASSERT_GE(audit.size(), 12u);
  EXPECT_EQ(audit[11], "Calculation Options for: ** FD **  777.ABC    -       " +
                           std::string(15, ' ') + "   HH:MM:SS");
  EXPECT_EQ(Field(8), "777       ");
  for (int n : {3, 128, 129}) EXPECT_EQ(Field(n), std::string(10, ' ')) << n;
  ExpectNothingQueued();
}

}  // namespace
