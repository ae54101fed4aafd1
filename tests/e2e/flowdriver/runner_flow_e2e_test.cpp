// The multi-calc runner followed through the flow driver with the sample's program-id table:
// TREEWALK and the calculation and print stand-in between its entries, entry by entry until
// the run completes. Skipped while MCRUNNER.EXE is not installed in the sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;
using testenv::ReadFile;
using testenv::WriteFile;
using Lines = std::vector<std::string>;

const std::string kCalculated = "  * CALCULATED";
const std::string kPrevious = "  * PREVIOUSLY CALCULATED";
const std::string kError = "  * ERROR DURING CALCULATION - MULTIPLE CALC/PRINT TERMINATED";

class RunnerFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/sample";
    std::string out;
    ASSERT_EQ(testenv::BuildSample(root_, &out), 0) << out;
    if (!fs::exists(root_ + "/f/QV/MCRUNNER.EXE")) GTEST_SKIP() << "MCRUNNER.EXE is not built";
    for (const auto& e : fs::directory_iterator(group())) {
      std::string ext = e.path().extension().string();
      if (ext == ".HIS" || ext == ".QVP") fs::remove(e.path());
    }
  }

  // The work file and fields as the definition program's Calc leaves them, the runner queued.
  void Calc(const Lines& requests) {
    Lines lines = {"_YE  YEAR END FEDERAL RETURNS"};
    lines.insert(lines.end(), requests.begin(), requests.end());
    WriteFile(work() + "WKBTCH01.TMP", testenv::CrLfText(lines));
    std::string rec = ReadFile(work() + "QVFDSC01");
    for (auto [n, v] : std::vector<std::pair<int, std::string>>{
             {109, "1"}, {218, "     1"}, {219, ""}, {168, "64502*"}}) {
      v.resize(10, ' ');
      rec.replace((n - 1) * 10, 10, v);
    }
    WriteFile(work() + "QVFDSC01", rec);
  }
  void CalcOption(const std::string& option) {
    std::string table = ReadFile(root_ + "/f/QV/FLOWIDS.TXT");
    table.insert(table.find("/CALC") + 5, " " + option);
    WriteFile(root_ + "/f/QV/FLOWIDS.TXT", table);
  }
  // The driver going on with the stored list; keys, when given, is the key script of the first
  // step it runs (later steps get none).
  int Drive(std::string& out, const std::string& keys = "") {
    const std::string line = testenv::OnSample(root_, testenv::BinDir() + "/flowdriver");
    std::string keyFile = "/dev/null";
    if (!keys.empty()) WriteFile(keyFile = dir_.path() + "/keys", keys);
    return testenv::Run("sh -c " + testenv::ShellQuote(line), &out,
                        {{"KELBRY_COMMON", ""},
                         {"TESTFLAG", ""},
                         {"KELBRY_KEYS", keyFile},
                         {"KELBRY_KEYS_7000", ""},
                         {"KELBRY_LPT1", printer()}});
  }
  // What the print queue sent to the printer.
  std::string printer() const { return dir_.path() + "/lpt1.out"; }
  // The outcome lines of the audit trail, in order.
  Lines Outcomes() {
    Lines out;
    std::istringstream in(ReadFile(group() + "_YEHNAT_.QVP"));
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l == kCalculated || l == kPrevious || l == kError) out.push_back(l);
    }
    return out;
  }
  std::string Field(int n) { return ReadFile(work() + "QVFDSC01").substr((n - 1) * 10, 10); }
  std::string work() const { return root_ + "/c/QV/WORK/"; }
  std::string group() const { return root_ + "/f/QVDATA/ABC/"; }

 private:
  testenv::TempDir dir_;
  std::string root_;
};

TEST_F(RunnerFlow, EachRequestIsCalculatedOnceAndTheRunCompletes) {
  Calc({"200FDFNNNNFDNN0XSNNN10", "300FDFNNNNFDNN0 SNNN10", "200FDFNNNNFDNN0XSNNN10"});
  std::string out;
  ASSERT_EQ(Drive(out), 0) << out;
  EXPECT_EQ(Outcomes(), (Lines{kCalculated, kCalculated, kPrevious})) << out;
  // The requests for the printer print at once; the one for the print facility is left to it.
  const std::string printed = fs::exists(printer()) ? ReadFile(printer()) : "";
  EXPECT_NE(printed.find("PRINT FILE 200FD10S.QVP\r\n"), std::string::npos) << out;
  EXPECT_EQ(printed.find("300FD10S"), std::string::npos);
  EXPECT_EQ(Field(168), std::string(10, ' '));
  for (int n : {218, 219, 234}) EXPECT_EQ(Field(n), std::string(10, ' ')) << n;
  EXPECT_EQ(Field(8), "100       ");
  EXPECT_EQ(Field(17), "CA        ");
  EXPECT_FALSE(fs::exists(work() + "WKBTCH01.TMP"));
}

// An output letter other than printer or disk: TREEWALK lists the expected files with no "X" or
// "D" line, so nothing is decided and the print queue shows its list for the user. Run by the
// driver with no keys of its own, it stops the driver with the step current; the driver started
// again runs that step first, with the keys given to it: the file marked is printed and the run
// completes.
TEST_F(RunnerFlow, APrintQueueThatNothingDecidesWaitsForItsKeys) {
  Calc({"200FDFNNNNFDNN0PSNNN10"});
  std::string out;
  EXPECT_EQ(Drive(out), 1) << out;
  EXPECT_NE(out.find("7000 (4) F:\\QV\\PRINTQUE.EXE ended with exit code"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(printer()));
  ASSERT_EQ(Drive(out, "F2\nF5\n"), 0) << out;
  EXPECT_EQ(Outcomes(), (Lines{kCalculated})) << out;
  EXPECT_NE(ReadFile(printer()).find("PRINT FILE 200FD10S.QVP\r\n"), std::string::npos) << out;
  EXPECT_EQ(Field(168), std::string(10, ' '));
  EXPECT_FALSE(fs::exists(work() + "WKBTCH01.TMP"));
}

TEST_F(RunnerFlow, AFailedCalculationEndsTheRunWithTheErrorLine) {
  CalcOption("/FAIL=300");
  Calc({"200FDFNNNNFDNN0XSNNN10", "300FDFNNNNFDNN0 SNNN10", "200FDFNNNNFDNN0XSNNN10"});
  std::string out;
  ASSERT_EQ(Drive(out), 0) << out;
  EXPECT_EQ(Outcomes(), (Lines{kCalculated, kError})) << out;
  EXPECT_EQ(Field(168), std::string(10, ' '));
  EXPECT_EQ(Field(8), "100       ");
  EXPECT_EQ(Field(17), "CA        ");
}

}  // namespace
