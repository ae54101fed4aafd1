// TREEWALK end to end on the DELTA consolidation of the sample group: 400 consolidates ECHO
// (410, itself the parent of 420 and of the elimination entity 480) and the elimination entity
// 490. None of them has history or print files yet, so every node is calculated. The files the
// run leaves are compared byte for byte, and so is the tax data that carries the consolidation
// flag.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;
using testenv::ReadFile;
using testenv::WriteFile;

using testenv::CrLfText;

void SetField(std::string& rec, int n, std::string value) {
  value.resize(10, ' ');
  rec.replace(static_cast<size_t>(n - 1) * 10, 10, value);
}

// Builds a sample installation under ROOT from the data folder given.
int BuildSample(const std::string& root, const std::string& data, std::string& out) {
  return testenv::Run(testenv::BinDir() + "/mksample " + root + " " + data, &out);
}

class DeltaGroup {
 public:
  DeltaGroup() {
    root_ = dir_.path() + "/sample";
    std::string out;
    int rc = BuildSample(root_, testenv::SrcDir() + "/tools/sample/data", out);
    EXPECT_EQ(rc, 0) << out;
  }
  std::string work() const { return root_ + "/c/QV/WORK/"; }

  // The current entity and its federal id as the entity selection leaves them, the federal
  // state and the options of the calculation in line 1 of the control file.
  void Prepare(const std::string& entity, const std::string& fedId, const std::string& options) {
    std::string rec = ReadFile(work() + "QVFDSC01");
    ASSERT_EQ(rec.size(), 3000u);
    SetField(rec, 8, entity);
    SetField(rec, 3, fedId);
    SetField(rec, 17, "FD");
    WriteFile(work() + "QVFDSC01", rec);
    WriteFile(work() + "HNCLC01", options + "\r\n");
  }
  int RunTreewalk(std::string& out) {
    WriteFile(dir_.path() + "/keys", "");
    std::string cmd = "sh -c 'cd " + work() + " && . " + root_ + "/env.sh && KELBRY_KEYS=" +
                      dir_.path() + "/keys KELBRY_SCREEN=" + dir_.path() + "/screen " +
                      testenv::BinDir() + "/treewalk'";
    return testenv::Run(cmd, &out, {{"KELBRY_COMMON", ""}, {"TESTFLAG", ""}});
  }
  std::string Screen() const {
    return fs::exists(dir_.path() + "/screen") ? ReadFile(dir_.path() + "/screen") : "";
  }
  std::string Field(int n) { return ReadFile(work() + "QVFDSC01").substr((n - 1) * 10, 10); }
  std::string File(const std::string& name) {
    return fs::exists(work() + name) ? ReadFile(work() + name) : "<missing>";
  }
  // Every record of an entity's tax-data file, as the record-manager tool dumps them.
  std::string TaxData(const std::string& entity) { return Dump(root_, entity); }

  // The same records in a sample whose data says `to` where it said `from` in the entity's
  // first federal screen 1: what the file must hold after the run changed that one value.
  std::string TaxDataWith(const std::string& entity, const std::string& from,
                          const std::string& to) {
    const std::string data = dir_.path() + "/data", other = dir_.path() + "/expected";
    fs::copy(testenv::SrcDir() + "/tools/sample/data", data, fs::copy_options::recursive);
    std::string text = ReadFile(data + "/taxdata.txt");
    const size_t at = text.find("\nE|" + entity + "|");
    const size_t value = at == std::string::npos ? at : text.find("\n" + from + "\n", at);
    const size_t next = at == std::string::npos ? at : text.find("\nE|", at + 1);
    if (value == std::string::npos || value > next) {
      ADD_FAILURE() << "no line \"" << from << "\" in the tax data of " << entity;
      return "";
    }
    text.replace(value + 1, from.size(), to);
    WriteFile(data + "/taxdata.txt", text);
    std::string out;
    EXPECT_EQ(BuildSample(other, data, out), 0) << out;
    return Dump(other, entity);
  }

 private:
  static std::string Dump(const std::string& root, const std::string& entity) {
    std::string out;
    EXPECT_EQ(testenv::Run(testenv::BinDir() + "/rmtool dump " + root + "/f/QVDATA/BE" + entity +
                               "ABC.BTV",
                           &out),
              0)
        << out;
    return out;
  }
  testenv::TempDir dir_;
  std::string root_;
};

// The expected print-file names of one entity of a federal laser request with report code 10:
// the laser form, the report, then the laser-form codes added after the consolidation flag.
std::vector<std::string> LaserNames(const std::string& entity) {
  std::vector<std::string> names;
  for (const char* code : {"__", "10", "31", "3A", "44", "4A", "51", "52", "53", "57", "58", "59",
                           "5A", "5B", "5C", "5D", "5E"})
    names.push_back(entity + "FD" + code + "S.QVP");
  return names;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Case {
  const char* name;
  const char* entity;
  const char* fedId;
  const char* options;
  std::vector<std::string> clc, etp, aff;  // empty aff: no affiliations file
  // The tax data that changes: entity and its federal screen 1 line before and after the run;
  // empty: no laser request, the tax data stays as built.
  const char* flagEntity;
  const char* flagBefore;
  const char* flagAfter;
};

std::vector<Case> Cases() {
  // 480 eliminates inside ECHO's consolidation, two levels below the top: letter "F"; 490
  // directly below the top: "E".
  const std::vector<std::string> aff = {"400    ", "410400 ", "420410 ", "480410F", "490400E"};
  return {
      // Laser forms for all parents: the consolidation flag goes to the top's elimination
      // entity, and every printed parent expects its laser and laser-form files.
      {"LaserConsolidationSetsTheFlag", "400", "527771234", "FYLNAFDNN0XSNNN10",
       {"FYLNAFDNN0XSNNN10", "N S 400 ", "N S 410 ", "N S 420 ", "N S 480 ",
        "Y C S 410 S 420 E 480", "N S 490 ", "Y C S 400 C 410 E 490"},
       Join(Join({"400 C", "410 C", "X"}, LaserNames("400")), LaserNames("410")), aff, "490",
       "V|16| ", "V|16|X"},
      // Only the requested entity is printed; the deeper elimination entity is walked as a
      // member of ECHO's consolidation line.
      {"AffiliationsOfADeeperElimination", "400", "527771234", "FYNNNFDNN0XSNNN10",
       {"FYNNNFDNN0XSNNN10", "N S 400 ", "N S 410 ", "N S 420 ", "N S 480 ",
        "N C S 410 S 420 E 480", "N S 490 ", "Y C S 400 C 410 E 490"},
       {"400 C", "X", "400FD10S.QVP"}, aff, nullptr, nullptr, nullptr},
      // The flattened structure with eliminations at two levels: the top's elimination entity
      // leads the member list and carries the deeper one (480) as its division list; 480 itself
      // is neither walked nor affiliated.
      {"FlattenedWithTwoEliminations", "400", "527771234", "FYNFAFDNN0XSNNN10",
       {"FYNFAFDNN0XSNNN10", "N S 400 ", "N S 490 480", "N S 410 ", "N S 420 ",
        "Y C S 400 E 490 S 410 S 420"},
       {"400 C", "X", "400FD10S.QVP"}, {"400    ", "490400E", "410400 ", "420410 "}, nullptr,
       nullptr, nullptr},
      // A single laser request clears the flag of a company that was last filed inside a
      // consolidated return.
      {"SingleLaserClearsTheFlag", "420", "527779012", "FNLNNFDNN0XSNNN10",
       {"FNLNNFDNN0XSNNN10", "Y S 420 "}, Join({"420 S", "X"}, LaserNames("420")), {}, "420",
       "V|16|X", "V|16| "},
  };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DeltaConsolidationE2E : public ::testing::TestWithParam<Case> {};

TEST_P(DeltaConsolidationE2E, LeavesTheFilesOfTheCalculation) {
  const Case& c = GetParam();
  DeltaGroup group;
  const std::string before = c.flagEntity ? group.TaxData(c.flagEntity) : "";
  group.Prepare(c.entity, c.fedId, c.options);
  std::string out;
  ASSERT_EQ(group.RunTreewalk(out), 0) << out;
  EXPECT_EQ(group.Field(106), " 0        ") << group.Screen();
  EXPECT_EQ(group.File("HNCLC01"), CrLfText(c.clc));
  EXPECT_EQ(group.File("HNETP01"), CrLfText(c.etp));
  EXPECT_EQ(group.File("HN85101"), c.aff.empty() ? "<missing>" : CrLfText(c.aff));
  EXPECT_EQ(group.File("VZRPT" + std::string(c.entity) + ".01"), "<missing>");
  // The entity and federal id switched to the elimination entity for the flag are restored.
  EXPECT_EQ(group.Field(8), (std::string(c.entity) + "       "));
  EXPECT_EQ(group.Field(3), (std::string(c.fedId) + " "));
  EXPECT_EQ(group.Field(107), "0         ");
  EXPECT_EQ(group.Field(112), "0         ");
  if (c.flagEntity) {
    const std::string after = group.TaxData(c.flagEntity);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, group.TaxDataWith(c.flagEntity, c.flagBefore, c.flagAfter));
  }
  // The other companies' tax data is left alone.
  DeltaGroup fresh;
  for (const char* other : {"400", "410", "420", "480", "490"}) {
    if (c.flagEntity && std::string(other) == c.flagEntity) continue;
    EXPECT_EQ(group.TaxData(other), fresh.TaxData(other)) << other;
  }
}

INSTANTIATE_TEST_SUITE_P(Sample, DeltaConsolidationE2E, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
