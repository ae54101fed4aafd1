// The multi-calc road end to end on a fresh sample: MCDEFINE defines a group from a key script
// and presses Calc, all started as "flowdriver 6400"; the driver then runs MCRUNNER, TREEWALK
// and the calculation and print stand-ins entry by entry until the run completes. What the run
// leaves is read back: the audit trail line by line (dates and times masked), the control
// fields, the work file. A group belongs to one manager, so federal and state requests never
// share one: the state group and the federal group below meet every outcome between them.
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/mcrunner/runner_fixture.h"

namespace {

using runnertest::Header;
using runnertest::kRule;
using runnertest::Lines;

class Road : public runnertest::RunnerSample {
 protected:
  void SetUp() override {
    RunnerSample::SetUp();
    // The driver starts the first program itself: the list is empty, as at the manager's menu.
    SetFields({{168, ""}});
  }
  // The user's workstation: manager, entity and state, before the road starts.
  void User(const std::string& manager, const std::string& entity, const std::string& state) {
    SetFields({{18, manager}, {8, entity}, {17, state}});
  }
  void CalcOption(const std::string& option) {
    std::string table = testenv::ReadFile(root() + "/f/QV/FLOWIDS.TXT");
    table.insert(table.find("/CALC") + 5, " " + option);
    testenv::WriteFile(root() + "/f/QV/FLOWIDS.TXT", table);
  }
  // "flowdriver 6400" with the definition program's key script.
  int Drive(const std::string& keys) {
    const std::string keyFile = dir_.path() + "/keys";
    testenv::WriteFile(keyFile, keys);
    const std::string line = testenv::OnSample(root(), testenv::BinDir() + "/flowdriver 6400");
    return testenv::Run("sh -c " + testenv::ShellQuote(line), &out_,
                        {{"KELBRY_KEYS", keyFile},
                         {"KELBRY_SCREEN", dir_.path() + "/screen"},
                         {"KELBRY_COMMON", ""},
                         {"TESTFLAG", ""},
                         {"NOMATH", "1"},
                         {"KELBRY_LPT1", printer()}});
  }
  // The file the printer port writes to: what the print queue printed.
  std::string printer() const { return dir_.path() + "/lpt1.out"; }
  // The run is over and the user is back where they were.
  void ExpectUserBack(const std::string& entity, const std::string& state) {
    for (int n : {218, 219, 234}) EXPECT_EQ(Field(n), std::string(10, ' ')) << n;
    std::string e = entity, s = state;
    e.resize(10, ' ');
    s.resize(10, ' ');
    EXPECT_EQ(Field(8), e);
    EXPECT_EQ(Field(17), s);
    EXPECT_EQ(Field(106), " 0        ");
    EXPECT_EQ(Flow(), Lines{});
    EXPECT_FALSE(WorkFileThere());
  }
};

std::string Request(const std::string& entity, const std::string& state) {
  struct Entity {
    const char* code;
    const char* fedId;
    const char* status;
  };
  static const Entity kEntities[] = {{"100", "12-3456789", "FILED     REV"},
                                     {"200", "98-7654321", "DRAFT     01 "},
                                     {"300", "31-4159265", "DRAFT        "},
                                     {"400", "52-7771234", "DRAFT        "},
                                     {"410", "52-7775678", "DRAFT        "},
                                     {"420", "52-7779012", "DRAFT        "}};
  for (const Entity& e : kEntities) {
    if (entity == e.code)
      return "Calculation Options for: ** " + state + " **  " + entity + ".ABC  " + e.fedId +
             "  " + e.status + "   HH:MM:SS";
  }
  return "<unknown entity " + entity + ">";
}

const std::string kComplete =
    "DATE: MM-DD-YYYY         MULTI-CALC PROCESSING COMPLETE           TIME: HH:MM:SS";

// One request's part of the trail: its line, the two option lines, the outcome, the rule.
Lines Taken(const std::string& entity, const std::string& state, const std::string& options1,
            const std::string& options2, const std::string& outcome) {
  return {Request(entity, state), options1, options2, outcome, kRule};
}

Lines Trail(const std::string& codeName, const std::vector<Lines>& requests) {
  Lines out;
  for (size_t i = 0; i < requests.size(); ++i) {
    if (i % 10 == 0) {
      Lines h = Header(static_cast<int>(i / 10) + 1, codeName);
      out.insert(out.end(), h.begin(), h.end());
    }
    out.insert(out.end(), requests[i].begin(), requests[i].end());
  }
  out.push_back(kComplete);
  out.push_back(kRule);
  return out;
}

const std::string kStateHeader = "\"RDS\"\nEnter\n\"ROAD STATE RETURNS\"\nF5\n";
// A new request of a state group with the options its state gets when it is set (the option
// screen left with Esc keeps them).
std::string StateRequest(int seq, const std::string& entity, const std::string& state) {
  return "\"" + std::to_string(seq) + "\"\nEnter\n\"" + entity + "\"\nEnter\n\"" + state +
         "\"\nF5\nEsc\n";
}

// A state group whose requests meet every check of a state request: calculated, no data, the
// state without extensions, without ES vouchers, a missing logic file, a consolidation without
// members, and calculated before.
TEST_F(Road, StateGroupThroughEveryStateOutcome) {
  User("JR", "100", "CA");
  const std::string keys =
      kStateHeader + StateRequest(1, "300", "NY") + StateRequest(2, "200", "CA") +
      StateRequest(3, "100", "CA") +
      // Over all states: ES vouchers (the ES vouchers of a single state are refused on its
      // screen when the state has none).
      "\"4\"\nEnter\n\"300\"\nEnter\n\"**\"\nF5\n\"V\"\nEnter\nF5\n" +
      StateRequest(5, "200", "NY") +
      // A consolidated extension, which New York supports.
      "\"6\"\nEnter\n\"200\"\nEnter\n\"NY\"\nF5\nEnter\n\"Y\"\nEnter\nF5\n" +
      StateRequest(7, "300", "NY") + "F3\n";
  ASSERT_EQ(Drive(keys), 0) << Output();
  ExpectUserBack("100", "CA");
  const std::string ext = "  * Single Extension", voucher = "  * Single ES Voucher",
                    laser = "  * Laser Forms";
  EXPECT_EQ(Audit("RDSJRAT_.QVP"),
            Trail("RDS/ROAD STATE RETURNS",
                  {Taken("300", "NY", ext, laser, "  * CALCULATED"),
                   Taken("200", "CA", ext, laser, "  * NOT CALCULATED - NO DATA FOUND"),
                   Taken("100", "CA", ext, laser, "  * EXTENSION NOT SUPPORTED FOR THIS STATE"),
                   Taken("300", "CA", voucher, laser, "  * NOT CALCULATED - NO DATA FOUND"),
                   Taken("300", "NY", voucher, laser, "  * ES VOUCHERS NOT SUPPORTED FOR THIS STATE"),
                   Taken("200", "NY", ext, laser,
                         "  * NOT CALCULATED - NO SPECIFIC LOGIC FILES * NY200SGL.DIS *"),
                   Taken("200", "NY", "  * Consolidated Extension", laser,
                         "  * NOT CALCULATED - NO CONSOLIDATION STRUCTURE"),
                   Taken("300", "NY", ext, laser, "  * PREVIOUSLY CALCULATED")}))
      << Output();
}

const std::string kFederalHeader = "\"RDF\"\nEnter\n\"ROAD FEDERAL RETURNS\"\nF5\n";
// A new request of a federal group with the default options, accepted on the option screen.
std::string FederalRequest(int seq, const std::string& entity) {
  return "\"" + std::to_string(seq) + "\"\nEnter\n\"" + entity + "\"\nF5\nF5\n";
}
const std::string kSingle = "  * Single Return, Federal Filing", kLaser = "  * Laser Forms";

// A federal group: white-paper reports with divisions for an entity without divisions (the
// request goes to the run as its laser part and its divisions part), a consolidated return
// without members, a return calculated and then found calculated, and a calculation that fails:
// the run ends there with the error text, and the request after it is never taken.
TEST_F(Road, FederalGroupUntilTheCalculationFails) {
  User("HN", "410", "NY");
  CalcOption("/FAIL=200.FD");
  const std::string keys =
      kFederalHeader +
      // White paper (the fifth field) "Y", then divisions displayed in its dialog.
      "\"1\"\nEnter\n\"100\"\nF5\nDown\nDown\nDown\nDown\n\"Y\"\nEnter\nF5\nDown\nF5\n" +
      // Consolidated (the second field) "Y".
      "\"2\"\nEnter\n\"200\"\nF5\nEnter\n\"Y\"\nEnter\nF5\n" + FederalRequest(3, "300") +
      FederalRequest(4, "300") + FederalRequest(5, "200") + FederalRequest(6, "100") + "F3\n";
  ASSERT_EQ(Drive(keys), 0) << Output();
  ExpectUserBack("410", "NY");
  EXPECT_EQ(Field(3), "527775678 ");
  EXPECT_EQ(Field(128), "DRAFT     ");
  EXPECT_EQ(Audit("RDFHNAT_.QVP"),
            Trail("RDF/ROAD FEDERAL RETURNS",
                  {Taken("100", "FD", kSingle, kLaser, "  * CALCULATED"),
                   Taken("100", "FD", kSingle, "  * White Paper (Divs)",
                         "  * NOT CALCULATED - NO DIVISIONS"),
                   Taken("200", "FD", "  * Consolidated Return, Federal Filing", kLaser,
                         "  * NOT CALCULATED - NO CONSOLIDATION STRUCTURE"),
                   Taken("300", "FD", kSingle, kLaser, "  * CALCULATED"),
                   Taken("300", "FD", kSingle, kLaser, "  * PREVIOUSLY CALCULATED"),
                   Taken("200", "FD", kSingle, kLaser,
                         "  * ERROR DURING CALCULATION - MULTIPLE CALC/PRINT TERMINATED")}))
      << Output();
}

// One page of a report as printed: the printer set-up, the report's lines, blank lines to the
// page length of 66 and the time stamp (masked) at column 10 of the last line.
std::string PrintedPage(const Lines& lines) {
  std::string page = "\x1b(s10H\x1b&l6D\r";
  for (const std::string& l : lines) page += l + "\r\n";
  for (size_t n = lines.size(); n < 65; ++n) page += "\r\n";
  return page + "         MM-DD-YY  HH:MMx\r\n";
}

// A request for the printer: the runner queues the print queue after the calculation steps,
// and the print queue, told by the entity-print control file which files go to the printer,
// prints them at once in its queue order (sequence 10, 20, 30) with no key pressed. Only the
// white-paper reports the manager's federal tables describe are printed; the audit trail is in
// the queue but not marked.
TEST_F(Road, ARequestForThePrinterPrintsItsReportsAtOnce) {
  User("HN", "100", "CA");
  // Laser forms (the fourth field) "N", white paper "Y", output (the eleventh) "P" for Printer;
  // then the white-paper dialog of an entity with divisions, accepted.
  const std::string keys = kFederalHeader +
                           "\"1\"\nEnter\n\"300\"\nF5\nDown\nDown\nDown\n\"N\"\nDown\n\"Y\"\n"
                           "Down\nDown\nDown\n\"P\"\nF5\nF5\nF3\n";
  ASSERT_EQ(Drive(keys), 0) << Output();
  ExpectUserBack("100", "CA");
  EXPECT_EQ(Audit("RDFHNAT_.QVP"),
            Trail("RDF/ROAD FEDERAL RETURNS",
                  {Taken("300", "FD", kSingle, "  * White Paper", "  * CALCULATED")}))
      << Output();
  ASSERT_TRUE(std::filesystem::exists(printer())) << Output();
  const std::string printed =
      std::regex_replace(testenv::ReadFile(printer()),
                         std::regex("\\d\\d-\\d\\d-\\d\\d  \\d\\d:\\d\\d[ap]"), "MM-DD-YY  HH:MMx");
  std::string expected;
  for (const char* code : {"01", "02", "10"}) {
    expected += PrintedPage({std::string("PRINT FILE 300FD") + code + "S.QVP",
                             std::string("ENTITY 300  STRUCTURE OR STATE FD  REPORT ") + code +
                                 "  RETURN KIND S",
                             "WRITTEN BY THE PRINT STEP STAND-IN"});
  }
  EXPECT_EQ(printed, expected);
  // Printed, not deleted; no copy to disk.
  EXPECT_TRUE(std::filesystem::exists(group() + "300FD01S.QVP"));
  EXPECT_FALSE(std::filesystem::exists(group() + "300FD01S.P11"));
}

// 25 requests: every company of the group four times over, then one more; page headers before
// requests 1, 11 and 21, their page numbers carried across the runner's entries.
TEST_F(Road, TwentyFiveRequestsOverThreePages) {
  User("HN", "100", "CA");
  std::string keys = kFederalHeader;
  for (int seq = 1; seq <= 4; ++seq) keys += FederalRequest(seq, "*");
  keys += FederalRequest(5, "100") + "F3\n";
  ASSERT_EQ(Drive(keys), 0) << Output();
  ExpectUserBack("100", "CA");
  std::vector<Lines> requests;
  for (int pass = 0; pass < 4; ++pass) {
    for (const char* e : {"100", "200", "300", "400", "410", "420"})
      requests.push_back(Taken(e, "FD", kSingle, kLaser,
                               pass == 0 ? "  * CALCULATED" : "  * PREVIOUSLY CALCULATED"));
  }
  requests.push_back(Taken("100", "FD", kSingle, kLaser, "  * PREVIOUSLY CALCULATED"));
  EXPECT_EQ(Audit("RDFHNAT_.QVP"), Trail("RDF/ROAD FEDERAL RETURNS", requests)) << Output();
}

}  // namespace
