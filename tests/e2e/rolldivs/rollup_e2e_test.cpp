// ROLLDIVS end to end on the sample: consolidation 300 in the federal structure rolls up its
// division lines 300, 310 and 320. The totals of the QTD calculation file follow the rules of
// the model (summed, copied from the first column, signs, decimals, empty columns), the audit
// report is compared line by line, the history files of the divisions are emptied, and a
// rollup that fails part-way leaves the earlier results as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "lib/system/btrieve.h"
#include "tests/e2e/expascii/export_fixture.h"

namespace {

namespace fs = std::filesystem;
// SetUp stores this id in field 3 and OpenIncome passes it to GetBEData, so the program run and
// the direct edits work on the same client data.
const char kDivisionFedId[] = "314159265";

// Runs the program on the sample and can also edit a division's tax data from the test process
// itself. The editing calls share be_, sd_, header_ and guide_, so OpenIncome must come first,
// then PutIncome, then CloseIncome.
class RollupE2E : public TransferSample {
 protected:
  void SetUp() override {
    TransferSample::SetUp();
    SetFields({{3, kDivisionFedId}, {8, "300"}, {17, "FD"}});
  }
  // Returns the program's exit code. The test flag stays empty except in the locked-division test,
  // which passes 4 and then follows the trace in WKDSPM01.TMP.
  int Rollup(std::string* out = nullptr, const std::string& testflag = "") {
    return RunProgram("ROLLDIVS.EXE", "", out, "YY=94 TESTFLAG=" + testflag);
  }
  std::string Qtd() const { return work() + "HNQ_D01.DIS"; }
  std::string Report() const { return group() + "300FDDR_.QVP"; }

  // Opens a division's tax-data file and reads its income guide (screen 2), with lock (0 none,
  // 2 no-wait) as another workstation's editor would.
  void OpenIncome(const std::string& entity, int lock) {
    // The path is assigned to the member inside the call; entity 320 gives F:\QVDATA\BE320ABC.BTV.
    // An ASSERT returns from its own function only and needs a void one, hence the void helpers.
    ASSERT_EQ(OpenBEFile(0, be_, beName_ = "F:\\QVDATA\\BE" + entity + "ABC.BTV", 0), 0);
    ASSERT_EQ(OpenSDFile(0, sd_, sdName_, -2), 0);
    std::string fedId = kDivisionFedId, state = "FD";
    ASSERT_EQ(GetBEData(be_, fedId), 0);
    // Starting from a blank header keeps values of an earlier OpenIncome out of this one.
    header_ = ScreenHeader();
    header_.state = "FD";
    header_.screenNo = 2;
    int kind = 2, apIndex = 0, apValue = 0;
    ASSERT_EQ(LoadScreenFields(header_, sd_.slot, 0, kind), 0);
    // The next three calls depend on each other: the index found here goes into the key parts,
    // those fill guide_, and the "=" read uses guide_ to fetch the record.
    ASSERT_EQ(FindAPScreen("FD", apIndex, 2, " ", apValue), 0);
    ASSERT_EQ(SetBEKeyParts(fedId, state, apIndex, "0", 2, " ", "0", guide_), 0);
    ASSERT_EQ(GetBEGuide(be_, guide_, "=", lock, "A"), 0);
  }
  // PutFld changes the screen in memory and the "U" call then writes the guide. A PutFld made by
  // the caller just before this method is therefore written by the same update.
  void PutIncome(int field, const std::string& value) {
    ASSERT_EQ(PutFld(header_, FieldDefs(), 0, field, value), 0);
    ASSERT_EQ(PutBEGuide(be_, guide_, "U"), 0);
  }
  // Closes in the reverse order of OpenIncome; a first argument of 1 closes where 0 opened.
  void CloseIncome() {
    OpenSDFile(1, sd_, sdName_, 0);
    std::string none;
    OpenBEFile(1, be_, none, 0);
  }
  // A division's income field changed through the tax-data engine.
  void SetIncome(const std::string& entity, int field, const std::string& value) {
    testenv::ScopedSettings settings(testenv::SampleSettings(root()));
    testenv::ScopedCwd cwd(work());
    // The engine runs inside the test process, so its modules are reset before and after the edit
    // to keep state from passing between this edit and other engine work.
    ResetAllModules();
    OpenIncome(entity, 0);
    PutIncome(field, value);
    CloseIncome();
    ResetAllModules();
  }

  // Returns the report with its run-dependent date and time masked, so the remaining text can be
  // compared exactly.
  std::vector<std::string> ReportLines() const {
    std::vector<std::string> lines = Lines(Report());
    for (std::string& l : lines) {
      // The mask is as long as the ten characters it replaces, so the heading text to its right
      // keeps its column.
      if (l.rfind("Date: ", 0) == 0) l.replace(6, 10, "MM-DD-YYYY");
      if (l.rfind("Time: ", 0) == 0) l.replace(6, 8, "HH:MM:SS");
    }
    return lines;
  }

  // These are members because the locked-division test keeps the files open and the guide locked
  // between separate helper calls.
  BEFileCtl be_;
  SDFileCtl sd_;
  std::string beName_, sdName_;
  ScreenHeader header_;
  BEGuide guide_;
};

TEST_F(RollupE2E, TotalsFollowTheRulesOfEachQvcNumber) {
  std::string out;
  ASSERT_EQ(Rollup(&out), 0) << out;
  // The result field holds the exit code padded to ten characters; the failing runs below leave 2
  // here.
  EXPECT_EQ(Field(106), "0         ");
  // The federal manager's file name is back in fields 163-167.
  EXPECT_EQ(Field(163), "IMP100.TXT");

  // Division values (300 | 310 | 320) as the sample's tax data holds them.
  struct Total {
    const char* rule;
    const char* line;
  };
  // In the order of the output lines. Adding gives 350000.55 + 240000.3 = 590000.85 and 2500 -
  // 1200 = 1300, with an empty field counting as nothing. A copied line keeps the first division's
  // 0 although the others hold -10000 and -5000.
  const Total totals[] = {
      {"copied from column 001 (0 | -10000 | -5000)", "CH L 002.2 0"},
      {"added, decimals (0 | 350000.55 | 240000.3)", "CH L 002.3 590000.85"},
      {"added, floating point (0 | 0 | 0)", "CH L 002.4 0"},
      {"added, an empty field (0 | 1200 | -)", "CH L 002.5 1200"},
      {"added, signs (- | 2500 | -1200)", "CH L 002.6 1300"},
      {"added, only the first division has the screen (80 | | )", "CH L 003.6 80"},
      {"copied from column 001, another line kind (0 | 700000 | 450000)", "QTD 002.1 0"},
  };
  // The file starts with an empty line, so total n stands at want[n + 1]; this is why the failure
  // message below looks up totals[i - 1].
  std::vector<std::string> want = {""};
  for (const Total& t : totals) want.push_back(t.line);
  const std::vector<std::string> got = Lines(Qtd());
  // An ASSERT, because the loop indexes got by the size of want.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << (i ? totals[i - 1].rule : "first");
  // The work files are gone.
  EXPECT_FALSE(fs::exists(work() + "WKDVRL01.TMP"));
  EXPECT_FALSE(fs::exists(work() + "WKQVCL01.TMP"));
  EXPECT_FALSE(fs::exists(work() + "WKDVQD01.TMP"));
}

TEST_F(RollupE2E, AuditReportLineByLine) {
  std::string out;
  ASSERT_EQ(Rollup(&out), 0) << out;
  // Builds one detail row: number, description filled or cut to column 54, then each amount
  // right-aligned in 13 characters with two blanks after it. "350000.55" has nine characters and
  // gets four blanks in front. Amounts must not exceed 13 characters, or the unsigned subtraction
  // wraps.
  auto body = [](const std::string& qvc, const std::string& text, const std::vector<std::string>& amounts) {
    std::string l = "     " + qvc + "     " + text;
    l.resize(54, ' ');
    for (const std::string& a : amounts) l += std::string(13 - a.size(), ' ') + a + "  ";
    while (!l.empty() && l.back() == ' ') l.pop_back();
    return l;
  };
  // A star marks a division whose value is not added because the line is copied from the first
  // column. An empty field prints as 0, as for 310's neighbour in 002.5, while a division without
  // the screen prints blank, as in 003.6.
  const std::vector<std::string> want = {
      "",
      "\f",
      "Date: MM-DD-YYYY" + std::string(22, ' ') + "Corvane Divisional Rollup Audit Report" +
          std::string(27, ' ') + "ENT: 300",
      "Time: HH:MM:SS" + std::string(30, ' ') + "STATE: FD  CARTER TOTAL " + std::string(35, ' ') +
          "GRP: ABC",
      "WSID: 01" + std::string(95, ' ') + "Page: 1",
      "",
      "     QVC#      Description" + std::string(28, ' ') +
          "CARTER TOTAL   BUFFALO        ALBANY         Entity Total",
      body("002.2", "RETURNS AND ALLOWANCES", {"0", "*", "*", "0"}),
      body("002.3", "COST OF GOODS SOLD", {"0", "350000.55", "240000.3", "590000.85"}),
      body("002.4", "", {"0", "0", "0", "0"}),
      body("002.5", "INTEREST INCOME", {"0", "1200", "0", "1200"}),
      body("002.6", "OTHER INCOME", {"0", "2500", "-1200", "1300"}),
      body("003.6", "EMPLOYEES", {"80", "", "", "80"}),
      body("002.1", "GROSS RECEIPTS", {"0", "*", "*", "0"}),
  };
  EXPECT_EQ(ReportLines(), want);
}

// Covers three states: the first division's file, which must keep its text, an existing file that
// must be cut to nothing, and a missing one that must be created empty.
TEST_F(RollupE2E, HistoryFilesOfTheDivisionsAreEmptied) {
  const std::string first = group() + "30094FDS.HIS", second = group() + "31094FDS.HIS",
                    third = group() + "32094FDS.HIS";
  testenv::WriteFile(first, "KEEP");
  testenv::WriteFile(second, "OLD");
  fs::remove(third);
  const auto before = fs::last_write_time(second);
  std::string out;
  ASSERT_EQ(Rollup(&out), 0) << out;
  EXPECT_EQ(testenv::ReadFile(first), "KEEP");  // the first division line has none
  EXPECT_EQ(fs::file_size(second), 0u);
  EXPECT_NE(fs::last_write_time(second), before);
  ASSERT_TRUE(fs::exists(third));
  EXPECT_EQ(fs::file_size(third), 0u);
}

// One way to make the rollup fail, with the three texts expected in the transfer log.
struct FailureCase {
  const char* name;
  std::string divisionFile;  // empty: the sample's
  // A file name under the QV folder that is moved away for the run; empty leaves the model in
  // place.
  const char* removeModel;
  std::string message, code, record;
};

TEST_F(RollupE2E, AFailureLeavesTheEarlierResultsAndReportsIt) {
  const FailureCase cases[] = {
      {"a division that does not exist",
       "N3\r\n300 31-4159265 CARTER TOTAL\r\n310 31-4159265 BUFFALO\r\n399 31-4159265 NOBODY\r\n", "",
       "Error opening descr. file.", " 19012 ", " File name = F:\\QVDATA\\BE399ABC.BTV"},
      {"fewer division lines than the count", "N4\r\n300 31-4159265 CARTER TOTAL\r\n310 31-4159265 BUFFALO\r\n",
       "", "Error Reading Division file", " 62 ", " File name = C:\\QV\\WORK\\300FD01.DIV"},
      {"no model file", "", "FDMODELZ.DIS", "Error opening Model file", " 53 ",
       " File name = C:\\QV\\FDMODELZ.DIS"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Known contents are laid down again for each case, so an output that was rewritten, emptied
    // or deleted shows as a difference.
    testenv::WriteFile(Qtd(), "EARLIER\r\n");
    testenv::WriteFile(Report(), "EARLIER REPORT\r\n");
    testenv::WriteFile(group() + "31094FDS.HIS", "OLD");
    // Saved before the case overwrites it and written back at the end of the loop, so the next
    // case starts from the sample's divisions.
    const std::string divisions = testenv::ReadFile(work() + "300FD01.DIV");
    if (!c.divisionFile.empty()) testenv::WriteFile(work() + "300FD01.DIV", c.divisionFile);
    const std::string model = root() + "/c/QV/" + c.removeModel;
    if (*c.removeModel) fs::rename(model, model + ".away");
    // Cleared first, so the 2 checked below must come from this run and not from the case before.
    SetFields({{106, ""}});

    std::string out;
    EXPECT_EQ(Rollup(&out), 2) << out;
    EXPECT_EQ(Field(106), "2         ");
    EXPECT_EQ(Field(163), "IMP100.TXT");
    EXPECT_EQ(testenv::ReadFile(Qtd()), "EARLIER\r\n");
    EXPECT_EQ(testenv::ReadFile(Report()), "EARLIER REPORT\r\n");
    EXPECT_EQ(testenv::ReadFile(group() + "31094FDS.HIS"), "OLD");
    EXPECT_FALSE(fs::exists(work() + "WKDVRL01.TMP"));
    EXPECT_FALSE(fs::exists(work() + "WKDVQD01.TMP"));
    const std::vector<std::string> log = Log("300FDXA_.QVP");
    // Guards the fixed indexes below, which would otherwise read past the end of a short log.
    ASSERT_GE(log.size(), 12u);
    EXPECT_EQ(log[7], "FATAL ERROR DURING DATA TRANSFER: " + c.message);
    EXPECT_EQ(log[8], "Fatal error code: " + c.code);
    EXPECT_EQ(log[9], "Record          : " + c.record);
    EXPECT_EQ(log[log.size() - 3], "Data transfer terminated abnormally");

    testenv::WriteFile(work() + "300FD01.DIV", divisions);
    if (*c.removeModel) fs::rename(model + ".away", model);
  }
}

TEST_F(RollupE2E, AnAmountTooLongForItsFieldEndsTheRollup) {
  // The other two divisions hold 0 in this field, so the sum is the same sixteen digits, and they
  // reappear in the logged record.
  SetIncome("320", 4, "1234567890123456");
  testenv::WriteFile(Qtd(), "EARLIER\r\n");
  std::string out;
  EXPECT_EQ(Rollup(&out), 2) << out;
  EXPECT_EQ(Field(106), "2         ");
  EXPECT_EQ(testenv::ReadFile(Qtd()), "EARLIER\r\n");
  const std::vector<std::string> log = Log("300FDXA_.QVP");
  ASSERT_GE(log.size(), 12u);
  EXPECT_EQ(log[7], "FATAL ERROR DURING DATA TRANSFER: Error writing Rollup record");
  EXPECT_EQ(log[8], "Fatal error code:  6 ");
  EXPECT_EQ(log[9], "Record          :  Record = CH L 002.4 1234567890123456");
}

// A division's income guide held by another workstation: the rollup waits for it and takes the
// holder's change, never the division half before and half after.
TEST_F(RollupE2E, ALockedDivisionIsWaitedFor) {
  const std::string waiting = "Waiting - Locked Record 2 in State FD";
  // Stays -1 until the rollup thread stores a result, so a run that never finished cannot pass for
  // success.
  int exitCode = -1;
  std::string out;
  {
    testenv::ScopedSettings settings(testenv::SampleSettings(root()));
    testenv::ScopedCwd cwd(work());
    ResetAllModules();
    // The lock is taken before the thread starts, so the rollup is sure to find the guide held.
    OpenIncome("320", 2);
    std::thread rollup([&] { exitCode = Rollup(&out, "4"); });
    std::string trace;
    // Polls for at most 300 times 100 ms, about 30 seconds. Running out of tries only ends the
    // loop; the expectation after it reports the failure.
    for (int i = 0; i < 300 && trace.find(waiting) == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      trace = testenv::ReadFile(work() + "WKDSPM01.TMP");
    }
    EXPECT_NE(trace.find(waiting), std::string::npos);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(work() + "WKDVRL01.TMP") && fs::exists(Qtd()));
    // The holder's two changes, released with its update.
    ASSERT_EQ(PutFld(header_, FieldDefs(), 0, 3, "100000.1"), 0);
    // This update writes both changed fields at once, so the waiting rollup can see either the old
    // pair or the new pair.
    PutIncome(6, "-1500");
    // The thread writes exitCode and out, so they may be read only after this join.
    rollup.join();
    CloseIncome();
    ResetAllModules();
  }
  EXPECT_EQ(exitCode, 0) << out;
  const std::vector<std::string> got = Lines(Qtd());
  // Both new values must be in the totals: 350000.55 + 100000.1 = 450000.65, and below 2500 - 1500
  // = 1000. With the old values they would be 590000.85 and 1300.
  EXPECT_NE(std::find(got.begin(), got.end(), "CH L 002.3 450000.65"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "CH L 002.6 1000"), got.end());
}

}  // namespace
