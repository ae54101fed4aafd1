// The calculation and print stand-in after TREEWALK, as the runner's steps run them through the
// flow driver on the sample: the files it writes make a second run find the request
// calculated, and /FAIL leaves the failure in field 106 for the runner.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;
using testenv::ReadFile;
using testenv::WriteFile;
using Lines = std::vector<std::string>;

// The runner's steps for one request, as it leaves them on the list (fields 168 on); the output
// step follows them only in a run with the audit flag on and for a request that goes to the
// printer or to disk.
const char kSteps[] = "75  3*    85  4N    65503N    65003N    ";
const char kOutputStep[] = "70004N    ";

class Sample {
 public:
  Sample() {
    root_ = dir_.path() + "/sample";
    std::string out;
    EXPECT_EQ(testenv::BuildSample(root_, &out), 0) << out;
    for (const auto& e : fs::directory_iterator(printDir())) {
      std::string ext = e.path().extension().string();
      if (ext == ".HIS" || ext == ".QVP") fs::remove(e.path());
    }
  }
  // What the runner leaves before its steps: the request current, its options in line 1 of
  // the calculation control file, column 5 of field 218 "N", the steps on the flow list.
  void HandOver(const std::string& entity, const std::string& state, const std::string& options,
                const std::string& progress = "ABC N1   1") {
    std::string rec = ReadFile(work() + "QVFDSC01");
    Set(rec, 8, entity);
    Set(rec, 17, state);
    Set(rec, 218, progress);
    std::string steps = kSteps;
    const bool audit = progress.size() > 5 && progress[5] == '1';
    if (audit && options.size() > 10 && options[10] != ' ') steps += kOutputStep;
    steps.resize(sizeof kSteps - 1 + sizeof kOutputStep - 1, ' ');
    rec.replace(167 * 10, steps.size(), steps);
    WriteFile(work() + "QVFDSC01", rec);
    WriteFile(work() + "HNCLC01", options + "\r\n");
    // The run's audit trail, which the runner has begun before it hands a request over.
    if (audit) WriteFile(printDir() + progress.substr(0, 3) + "HNAT_.QVP", "AUDIT TRAIL\r\n");
  }
  int Drive(std::string& out) {
    const std::string line = testenv::OnSample(root_, testenv::BinDir() + "/flowdriver");
    return testenv::Run("sh -c " + testenv::ShellQuote(line), &out,
                        {{"KELBRY_COMMON", ""},
                         {"TESTFLAG", ""},
                         {"KELBRY_KEYS", "/dev/null"},
                         {"KELBRY_LPT1", printed()}});
  }
  // What the print queue sent to the printer.
  std::string printed() const { return dir_.path() + "/lpt1.out"; }
  void CalcOption(const std::string& option) {
    std::string table = ReadFile(root_ + "/f/QV/FLOWIDS.TXT");
    const std::string calc = "/CALC";
    table.insert(table.find(calc) + calc.size(), " " + option);
    WriteFile(root_ + "/f/QV/FLOWIDS.TXT", table);
  }
  std::string Field(int n) { return ReadFile(work() + "QVFDSC01").substr((n - 1) * 10, 10); }
  // Lines of the calculation control file after line 1: what TREEWALK listed.
  size_t Listed() {
    std::string clc = ReadFile(work() + "HNCLC01");
    size_t lines = 0;
    for (char c : clc) lines += c == '\n';
    return lines - 1;
  }
  bool Exists(const std::string& name) { return fs::exists(printDir() + name); }
  time_t Time(const std::string& name) {
    struct stat sb {};
    stat((printDir() + name).c_str(), &sb);
    return sb.st_mtime;
  }
  std::string printDir() const { return root_ + "/f/QVDATA/ABC/"; }
  std::string work() const { return root_ + "/c/QV/WORK/"; }

 private:
  static void Set(std::string& rec, int n, std::string v) {
    v.resize(10, ' ');
    rec.replace((n - 1) * 10, 10, v);
  }
  testenv::TempDir dir_;
  std::string root_;
};

struct Case {
  const char* name;
  const char* entity;
  const char* state;
  const char* options;
  Lines history, print;
};

std::vector<Case> Cases() {
  return {
      {"FederalConsolidation", "100", "FD", "FYNNAFDNN0XSNNN10",
       {"10094FDS.HIS", "20094FDS.HIS", "30094FDS.HIS", "90094FDS.HIS", "10094FDC.HIS",
        "31094FDS.HIS", "32094FDS.HIS"},
       {"100FD10S.QVP"}},
      // Output to the print facility: the entity-print control file lists no names; the print
      // files are those the walk looks for.
      {"SingleToThePrintFacility", "200", "FD", "FNNNNFDNN0 SNNN10", {"20094FDS.HIS"},
       {"200FD10S.QVP"}},
      {"DivisionsMode", "300", "FD", "FNNYNFDNN0XSNNN10",
       {"30094FDD.HIS", "31094FDD.HIS", "32094FDD.HIS"}, {"300FD10S.QVP"}},
      {"StateConsolidatedExtensionWithLaserForms", "100", "CA", "SYLNNCANYN XCLN",
       {"10094CAY.HIS", "20094CAY.HIS", "91094CAY.HIS", "10094CAX.HIS"}, {"100CA__X.QVP"}},
  };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CalcStep : public ::testing::TestWithParam<Case> {};

TEST_P(CalcStep, WritesWhatASecondRunFindsUpToDate) {
  const Case& c = GetParam();
  Sample s;
  s.HandOver(c.entity, c.state, c.options);
  std::string out;
  ASSERT_EQ(s.Drive(out), 0) << out;
  EXPECT_GT(s.Listed(), 0u);
  EXPECT_EQ(s.Field(218), "ABC Y1   1");
  EXPECT_EQ(s.Field(106), " 0        ");
  for (const std::string& h : c.history) {
    EXPECT_TRUE(s.Exists(h)) << h;
    for (const std::string& p : c.print) EXPECT_LT(s.Time(h), s.Time(p)) << h << " " << p;
  }
  // A request for the printer: the print queue has printed the stand-in's report at once.
  if (c.options[10] == 'X') {
    for (const std::string& p : c.print)
      EXPECT_NE(ReadFile(s.printed()).find("PRINT FILE " + p + "\r\n"), std::string::npos) << p;
  }

  s.HandOver(c.entity, c.state, c.options);
  ASSERT_EQ(s.Drive(out), 0) << out;
  EXPECT_EQ(s.Listed(), 0u);
  EXPECT_EQ(s.Field(218), "ABC N1   1");
  EXPECT_EQ(s.Field(106), " 0        ");
}

INSTANTIATE_TEST_SUITE_P(Requests, CalcStep, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CalcStepOutsideARun, LeavesField218Blank) {
  Sample s;
  s.HandOver("200", "FD", "FNNNNFDNN0XSNNN10", "");
  std::string out;
  ASSERT_EQ(s.Drive(out), 0) << out;
  EXPECT_GT(s.Listed(), 0u);
  EXPECT_TRUE(s.Exists("200FD10S.QVP"));
  EXPECT_EQ(s.Field(218), std::string(10, ' '));
  EXPECT_EQ(s.Field(106), " 0        ");
}

struct FailCase {
  const char* name;
  const char* option;
  bool fails;
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class CalcStepFail : public ::testing::TestWithParam<FailCase> {};

TEST_P(CalcStepFail, LeavesTheFailureInField106AndWritesNothing) {
  Sample s;
  s.CalcOption(GetParam().option);
  s.HandOver("200", "FD", "FNNNNFDNN0XSNNN10");
  std::string out;
  ASSERT_EQ(s.Drive(out), 0) << out;
  if (GetParam().fails) {
    EXPECT_EQ(s.Field(106), " 1        ");
    EXPECT_EQ(s.Field(218), "ABC N1   1");
    EXPECT_FALSE(s.Exists("20094FDS.HIS"));
    EXPECT_FALSE(s.Exists("200FD10S.QVP"));
    EXPECT_NE(out.find("print step passed over: field 106 holds 1"), std::string::npos) << out;
  } else {
    EXPECT_EQ(s.Field(106), " 0        ");
    EXPECT_EQ(s.Field(218), "ABC Y1   1");
    EXPECT_TRUE(s.Exists("200FD10S.QVP"));
  }
}

INSTANTIATE_TEST_SUITE_P(Options, CalcStepFail,
                         ::testing::Values(FailCase{"Always", "/FAIL", true},
                                           FailCase{"ThisEntity", "/FAIL=200", true},
                                           FailCase{"ThisRequest", "/fail=200.FD", true},
                                           FailCase{"OtherEntity", "/FAIL=100", false},
                                           FailCase{"OtherState", "/FAIL=200.CA", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
