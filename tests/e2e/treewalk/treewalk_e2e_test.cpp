// TREEWALK end to end: a sample installation, the calculation control file as the multi-calc
// runner writes it, the program run headless, and the files it leaves compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/system/startup.h"
#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;
using testenv::ReadFile;
using testenv::WriteFile;

using testenv::CrLfText;

// A request line of the report request file: number, type, the option columns, the print
// file and the entity.
std::string RptLine(const std::string& number, const std::string& type, const std::string& col8,
                    const std::string& pos8, const std::string& pos13, const std::string& col43,
                    const std::string& col44, const std::string& printFile,
                    const std::string& entity) {
  std::string name = printFile;
  name.resize(50, ' ');
  return " " + number + type + " " + col8 + pos8 + std::string(30, ' ') + pos13 + "01" + col43 +
         col44 + name + entity + "ABCF";
}

class Installation {
 public:
  Installation() {
    root_ = dir_.path() + "/sample";
    std::string out;
    int rc = testenv::Run(testenv::BinDir() + "/mksample " + root_, &out);
    EXPECT_EQ(rc, 0) << out;
  }
  std::string work() const { return root_ + "/c/QV/WORK/"; }
  std::string printDir() const { return root_ + "/f/QVDATA/ABC/"; }

  // What the multi-calc runner leaves before it starts the calculation steps: the current
  // entity and state in the control record, the options in line 1 of the control file.
  void Prepare(const std::string& entity, const std::string& state, const std::string& options) {
    std::string rec = ReadFile(work() + "QVFDSC01");
    ASSERT_EQ(rec.size(), 3000u);
    SetField(rec, 8, entity);
    // The federal id of the current entity, as the entity selection leaves it.
    SetField(rec, 3, entity == "100" ? "123456789" : entity == "300" ? "314159265" : "");
    SetField(rec, 17, state);
    WriteFile(work() + "QVFDSC01", rec);
    WriteFile(work() + "HNCLC01", options + "\r\n");
  }
  void RemoveHistoryAndPrintFiles() {
    for (const auto& e : fs::directory_iterator(printDir())) {
      std::string ext = e.path().extension().string();
      if (ext == ".HIS" || ext == ".QVP") fs::remove(e.path());
    }
  }
  // keys: Esc closes the exception help, Enter leaves the exception screen (none when nothing
  // fails).
  int RunTreewalk(std::string& out, const std::string& keys = "") {
    WriteFile(dir_.path() + "/keys", keys);
    std::string cmd = "sh -c 'cd " + work() + " && . " + root_ + "/env.sh && KELBRY_KEYS=" +
                      dir_.path() + "/keys KELBRY_SCREEN=" + dir_.path() + "/screen " +
                      testenv::BinDir() + "/treewalk'";
    return testenv::Run(cmd, &out, {{"KELBRY_COMMON", ""}, {"TESTFLAG", ""}});
  }
  std::string Screen() { return ReadFile(dir_.path() + "/screen"); }
  std::string Field(int n) { return ReadFile(work() + "QVFDSC01").substr((n - 1) * 10, 10); }
  std::string File(const std::string& name) {
    return fs::exists(work() + name) ? ReadFile(work() + name) : "<missing>";
  }

 private:
  static void SetField(std::string& rec, int n, std::string value) {
    value.resize(10, ' ');
    rec.replace(static_cast<size_t>(n - 1) * 10, 10, value);
  }
  testenv::TempDir dir_;
  std::string root_;
};

struct Case {
  const char* name;
  const char* entity;
  const char* state;
  const char* options;
  bool history;  // the sample's history and print files stay
  std::vector<std::string> clc, etp, aff, rpt;  // empty aff / rpt: no such file
};

const char kPrint[] = "F:\\QVDATA\\ABC\\";

std::vector<Case> Cases() {
  const std::vector<std::string> aff = {"100    ", "200100 ", "300100 ", "900100E"};
  return {
      {"ConsolidationCurrentExceptDivision", "100", "FD", "FYNNAFDNN0XSNNN10", true,
       {"FYNNAFDNN0XSNNN10", "N S 300 310320", "Y C S 100 S 200 S 300 E 900"},
       {"100 C", "X", "100FD10S.QVP"}, aff, {}},
      {"ConsolidationWithoutHistory", "100", "FD", "FYNNAFDNN0XSNNN10", false,
       {"FYNNAFDNN0XSNNN10", "N S 100 ", "N S 200 ", "N S 300 310320", "N S 900 ",
        "Y C S 100 S 200 S 300 E 900"},
       {"100 C", "X", "100FD10S.QVP"}, aff, {}},
      {"ConsolidationPrintAllToDisk", "100", "FD", "FYNNAFDNN0DSNNN10", false,
       {"FYNNAFDNN0DSNNN10", "N S 100 ", "N S 200 ", "N S 300 310320", "N S 900 ",
        "Y C S 100 S 200 S 300 E 900"},
       {"100 C", "D", "100FD10S.QVP"}, aff, {}},
      // The flattened structure: the elimination entity first, then every company below the
      // parent, each calculated as a single entity.
      {"FlattenedStructureWithoutHistory", "100", "FD", "FYNFAFDNN0XSNNN10", false,
       {"FYNFAFDNN0XSNNN10", "N S 100 ", "N S 900 ", "N S 200 ", "N S 300 310320",
        "Y C S 100 E 900 S 200 S 300"},
       {"100 C", "X", "100FD10S.QVP"}, {"100    ", "900100E", "200100 ", "300100 "}, {}},
      {"SingleWithDivisionsCurrent", "300", "FD", "FNNNNFDNN0XSNNN10", true,
       {"FNNNNFDNN0XSNNN10", "Y S 300 310320"},
       {"300 S", "X", "300FD10S.QVP"}, {}, {}},
      {"DivisionsModeWithoutHistory", "300", "FD", "FNNYNFDNN0XSNNN10", false,
       {"FNNYNFDNN0XSNNN10", "N S 300 ", "N S 310 ", "N S 320 ", "Y S D 300 D 310 D 320"},
       {"300 C", "X", "300FD10S.QVP"}, {}, {}},
      {"NothingToPrint", "200", "FD", "FNNNNFDNN0XSNNY", true,
       {"FNNNNFDNN0XSNNY"}, {"200 S", "X", "200FD56S.QVP"}, {}, {}},
      {"OutputToPrintFacilityHasNoNames", "100", "FD", "FYNNNFDNN0 SNNN10", true,
       {"FYNNNFDNN0 SNNN10", "N S 300 310320", "Y C S 100 S 200 S 300 E 900"},
       {"100 C"}, aff, {}},
      // The entity-print control file is not opened for this output, so the walk writes no
      // entity lines into it; only the expected names are appended.
      {"OtherOutputAppendsNamesOnly", "100", "FD", "FYNNAFDNN0PSNNN10", true,
       {"FYNNAFDNN0PSNNN10", "N S 300 310320", "Y C S 100 S 200 S 300 E 900"},
       {"100FD10S.QVP"}, aff, {}},
      {"StateConsolidationWithoutHistory", "100", "CA", "SYNNACANN0XSNNN10", false,
       {"SYNNACANN0XSNNN10", "N S 100 ", "N S 200 ", "N S 910 ", "Y C S 100 S 200 E 910"},
       {"100 C", "X", "100CA10S.QVP"}, {}, {}},
      // California's alternate form applies to 100: position 14 of line 1 becomes "A" and the
      // laser print files are named with "_A".
      {"StateLaserAlternateForm", "100", "CA", "SYLNACANN0XSNLN10", true,
       {"SYLNACANN0XSNAN10", "N S 100 ", "N S 200 ", "N S 910 ", "Y C S 100 S 200 E 910"},
       {"100 C", "X", "100CA_AS.QVP", "100CA10S.QVP"}, {}, {}},
      {"ReportRequestForRecalculatedParents", "100", "FD", "FYNNRFDSN0XSN S10", true,
       {"FYNNRFDSN0XSN S10", "N S 300 310320", "Y C S 100 S 200 S 300 E 900"},
       {"100 C", "X", "100FD10S.QVP", "100FD90S.QVP", "100FD91S.QVP", "100FD92S.QVP",
        "100FD93S.QVP", "100FD94S.QVP", "100FD95S.QVP", "100FD96S.QVP", "100FD97S.QVP",
        "100FD98S.QVP", "100FD99S.QVP"},
       aff,
       {RptLine("001", "T3", " ", "S", "N", "D", "C", std::string(kPrint) + "100FD90C.QVP", "100"),
        RptLine("  E", "T3", " ", "S", "N", "D", "C", std::string(kPrint) + "900FD90C.QVP", "900"),
        RptLine("002", "T3", " ", "S", "N", "D", "C", std::string(kPrint) + "200FD90C.QVP", "200"),
        RptLine("003", "T3", " ", "S", "N", "D", "C", std::string(kPrint) + "300FD90C.QVP", "300")}},
  };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TreewalkE2E : public ::testing::TestWithParam<Case> {};

TEST_P(TreewalkE2E, LeavesTheFilesOfTheCalculation) {
  const Case& c = GetParam();
  Installation inst;
  inst.Prepare(c.entity, c.state, c.options);
  if (!c.history) inst.RemoveHistoryAndPrintFiles();
  std::string out;
  ASSERT_EQ(inst.RunTreewalk(out), 0) << out;
  EXPECT_EQ(inst.File("HNCLC01"), CrLfText(c.clc));
  EXPECT_EQ(inst.File("HNETP01"), CrLfText(c.etp));
  EXPECT_EQ(inst.File("HN85101"), c.aff.empty() ? "<missing>" : CrLfText(c.aff));
  EXPECT_EQ(inst.File("VZRPT" + std::string(c.entity) + ".01"),
            c.rpt.empty() ? "<missing>" : CrLfText(c.rpt));
  EXPECT_EQ(inst.Field(106), " 0        ");
  EXPECT_EQ(inst.Field(107), "0         ");
  EXPECT_EQ(inst.Field(112), "0         ");
}

INSTANTIATE_TEST_SUITE_P(Sample, TreewalkE2E, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A control file that cannot be read is the program's result in field 106; run alone, the
// program also ends with the failure's exit code.
TEST(TreewalkE2EFailure, MissingControlFileIsTheResult) {
  Installation inst;
  inst.Prepare("100", "FD", "F");
  std::filesystem::remove(inst.work() + "HNCLC01");
  std::string out;
  ASSERT_EQ(inst.RunTreewalk(out, "Esc\nEnter\n"), kProgramFailedExitCode) << out;
  EXPECT_NE(inst.Screen().find("Error Opening CLC File C:\\QV\\WORK\\HNCLC01"), std::string::npos)
      << inst.Screen();
  EXPECT_EQ(inst.Field(106), " 53       ");
  EXPECT_EQ(inst.File("HNETP01"), "<missing>");
}

}  // namespace

namespace {

// The consolidation flag goes to the elimination entity's tax data; when that write fails the
// current entity is the requested one again and the failure is the result.
TEST(TreewalkE2EFailure, FailedConsolidationFlagRestoresTheEntity) {
  Installation inst;
  inst.Prepare("100", "FD", "FYLNAFDNN0XSNNN10");
  std::string out;
  ASSERT_EQ(inst.RunTreewalk(out, "Esc\nEnter\n"), kProgramFailedExitCode) << out;
  EXPECT_NE(inst.Screen().find("Error writing to FD Screen 1."), std::string::npos)
      << inst.Screen();
  EXPECT_EQ(inst.Field(106), " 19012    ");  // the elimination entity has no tax-data file
  EXPECT_EQ(inst.Field(8), "100       ");
  EXPECT_EQ(inst.Field(3), "123456789 ");
  EXPECT_EQ(inst.File("HNETP01"), CrLfText({"100 C"}));
}

}  // namespace
