// BULKEXPO and BULKIMPO end to end through the flow driver: a selection exported into one file,
// each entity's lines prefixed with its code; a combined file imported entity by entity; the
// export imported into fresh entities and exported again byte for byte; the flow list after
// each entry; and what bad input gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/system/btrieve.h"
#include "tests/e2e/multientity/multientity_fixture.h"

namespace {

namespace fs = std::filesystem;
using Text = std::vector<std::string>;

const std::string kFedId100 = "123456789", kFedId200 = "987654321";

class BulkE2E : public MultiEntitySample {
 protected:
  void SetUp() override {
    MultiEntitySample::SetUp();
    SetFields({{17, "FD"}});
  }
  // Fields 163-167 := name.
  void FileName(std::string name) {
    name.resize(50, ' ');
    SetFields({{163, name.substr(0, 10)}, {164, name.substr(10, 10)}, {165, name.substr(20, 10)},
               {166, name.substr(30, 10)}, {167, name.substr(40, 10)}});
  }
  // 100 (the current entity, proposed) and 200 exported into name through the driver.
  void ExportBoth(const std::string& name) {
    FileName(name);
    std::string out;
    ASSERT_EQ(Drive("5120/2", "\"200\" Enter F5", {}, &out), 0) << out;
  }
  // The single-entity export of an entity, each line prefixed as BULKEXPO prefixes it.
  Text AloneExport(const std::string& entity, const std::string& fedId) {
    SetFields({{8, entity}, {3, fedId}});
    FileName("ALONE.TXT");
    std::string out;
    EXPECT_EQ(RunProgram("EXPASCII.EXE", "1", &out), 0) << out;
    Text lines;
    for (const std::string& l : Lines(work() + "ALONE.TXT")) {
      std::string t = l;
      t.erase(t.find_last_not_of(' ') + 1);
      lines.push_back(entity + " " + t);
    }
    SetFields({{8, "100"}, {3, kFedId100}});
    return lines;
  }
  int Import(const std::string& name, const std::string& keys, std::string* out) {
    FileName(name);
    return Drive("5130/2", keys, {}, out);
  }
};

TEST_F(BulkE2E, ExportOfASelectionIntoOneFile) {
  const Text first = AloneExport("100", kFedId100), second = AloneExport("200", kFedId200);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  ExportBoth("ALL.TXT");
  Text expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(Lines(work() + "ALL.TXT"), expected);
  for (int n = 163; n <= 167; ++n) EXPECT_EQ(Field(n), std::string(10, ' ')) << n;
  EXPECT_EQ(Field(193), "ALL.TXT   ");
  EXPECT_EQ(Field(218), std::string(10, ' '));
  EXPECT_EQ(Field(8), "100       ");
  EXPECT_EQ(Field(17), "FD        ");
  EXPECT_TRUE(Flow().empty());
  EXPECT_FALSE(fs::exists(work() + "WKMEXP01.TMP"));
}

TEST_F(BulkE2E, ExportThenImportIntoFreshEntitiesReproducesTheData) {
  ExportBoth("ALL.TXT");
  const std::string exported = testenv::ReadFile(work() + "ALL.TXT");
  ASSERT_FALSE(exported.empty());
  const std::string city100 = EntityValue("100", kFedId100, "FD", 1, 0, 3);
  WipeGuides("BE100ABC.BTV");
  WipeGuides("BE200ABC.BTV");
  ASSERT_EQ(EntityValue("100", kFedId100, "FD", 1, 0, 3), "<none>");

  std::string out;
  ASSERT_EQ(Import("ALL.TXT", "", &out), 0) << out;
  EXPECT_EQ(EntityValue("100", kFedId100, "FD", 1, 0, 3), city100);
  EXPECT_EQ(Field(218), std::string(10, ' '));
  EXPECT_EQ(Field(234), std::string(10, ' '));
  EXPECT_EQ(Field(8), "100       ");
  EXPECT_FALSE(fs::exists(work() + "WKMLIN01.TMP"));
  EXPECT_FALSE(fs::exists(work() + "WKMLIN01.IMP"));

  ExportBoth("AGAIN.TXT");
  EXPECT_EQ(testenv::ReadFile(work() + "AGAIN.TXT"), exported);
}

TEST_F(BulkE2E, CombinedFileOutOfOrderAndRepeatedIsImportedEntityByEntity) {
  std::string out;
  ASSERT_EQ(Import("MULTIIMP.TXT", "", &out), 0) << out;
  EXPECT_EQ(EntityValue("100", kFedId100, "FD", 1, 0, 3), "FOLSOM");
  EXPECT_EQ(EntityValue("100", kFedId100, "FD", 2, 0, 1), "1300000");
  EXPECT_EQ(EntityValue("200", kFedId200, "FD", 1, 0, 3), "BERKELEY");
  EXPECT_EQ(EntityValue("200", kFedId200, "FD", 2, 0, 1), "495000");
  // Each entity's import ran once: 36 only before the first.
  EXPECT_EQ(out.find("flowdriver: 36 (3)"), out.rfind("flowdriver: 36 (3)")) << out;
  size_t imports = 0;
  for (size_t at = out.find("IMPASCII"); at != std::string::npos; at = out.find("IMPASCII", at + 1))
    ++imports;
  EXPECT_EQ(imports, 2u) << out;
}

TEST_F(BulkE2E, ImportFlowListAfterEachEntryAndABrokenOffStart) {
  testenv::WriteFile(work() + "MIX.TXT", "  b01 first\r\n200 QTD FD 1.3 ALAMEDA\r\n100\r\n"
                                          "\r\n200 QTD FD 2.1 7\r\n");
  // b01 names no entity of the group: nothing is sorted for import, the run ends at once.
  FileName("MIX.TXT");
  SetFields({{168, "51302*"}});
  std::string out;
  ASSERT_EQ(Step("BULKIMPO.EXE", "Esc Enter Esc Enter Esc Enter", &out), 0) << out;
  EXPECT_EQ(Flow(), Text{"51302*"});
  EXPECT_EQ(Field(218), std::string(10, ' '));
  EXPECT_EQ(EntityValue("200", kFedId200, "FD", 1, 0, 3), "OAKLAND");

  testenv::WriteFile(work() + "MIX.TXT", "200 QTD FD 1.3 ALAMEDA\r\n100\r\n\r\n200 QTD FD 2.1 7\r\n");
  FileName("MIX.TXT");
  ASSERT_EQ(Step("BULKIMPO.EXE", "", &out), 0) << out;
  const Text firstSteps = {"51302*", "36  3N", "72  3N", "50043N", "11  3N", "901 3N", "82  3N", "50553N"};
  EXPECT_EQ(Flow(), firstSteps);
  EXPECT_EQ(Field(8), "100       ");
  EXPECT_EQ(Field(218), "1         ");
  EXPECT_EQ(Field(234), "100FD     ");
  EXPECT_EQ(Field(163), "C:\\QV\\WORK");  // the per-run import file
  EXPECT_EQ(Lines(work() + "WKMLIN01.IMP"), Text{""});

  // Started again before the steps ran: nothing moves on.
  const std::string before = testenv::ReadFile(work() + "QVFDSC01");
  ASSERT_EQ(Step("BULKIMPO.EXE", "", &out), 0) << out;
  EXPECT_EQ(testenv::ReadFile(work() + "QVFDSC01"), before);

  // A start broken off after its hand-over and before it removed the entity's records: the next
  // start removes them, so 100 is not queued a second time.
  {
    testenv::ScopedSettings settings(testenv::SampleSettings(root()));
    testenv::ScopedCwd cwd(work());
    ResetAllModules();
    int slot = 0, len = 80;
    std::string key = "C:\\QV\\WORK\\WKMLIN01.TMP", rec = "100" + std::string(77, ' ');
    ASSERT_EQ(BtrieveFar(kOpOpen, slot, nullptr, len, key, 0), 0);
    ASSERT_EQ(BtrieveFar(kOpInsert, slot, rec.data(), len, key, 0), 0);
    BtrieveFar(kOpClose, slot, nullptr, len, key, 0);
    ResetAllModules();
  }
  SetFields({{169, ""}, {170, ""}, {171, ""}, {172, ""}, {173, ""}, {174, ""}, {175, ""}});
  ASSERT_EQ(Step("BULKIMPO.EXE", "", &out), 0) << out;
  EXPECT_EQ(Flow(), (Text{"51302*", "72  3N", "50043N", "11  3N", "901 3N", "82  3N", "50553N"}));
  EXPECT_EQ(Field(8), "200       ");
  EXPECT_EQ(Lines(work() + "WKMLIN01.IMP"), (Text{"QTD FD 1.3 ALAMEDA", "QTD FD 2.1 7"}));

  // Nothing left: the work files go and the user's entity and state come back.
  SetFields({{169, ""}, {170, ""}, {171, ""}, {172, ""}, {173, ""}, {174, ""}, {8, "200"}, {17, "NY"}});
  ASSERT_EQ(Step("BULKIMPO.EXE", "", &out), 0) << out;
  EXPECT_EQ(Flow(), Text{"51302*"});
  EXPECT_EQ(Field(8), "100       ");
  EXPECT_EQ(Field(17), "FD        ");
  EXPECT_EQ(Field(218), std::string(10, ' '));
  EXPECT_EQ(Field(234), std::string(10, ' '));
  EXPECT_FALSE(fs::exists(work() + "WKMLIN01.TMP"));
}

TEST_F(BulkE2E, EmptyCombinedFileOrOneThatCannotBeOpenedQueuesNothing) {
  testenv::WriteFile(work() + "EMPTY.TXT", "");
  SetFields({{168, "51302*"}, {8, "200"}});
  FileName("EMPTY.TXT");
  std::string out;
  ASSERT_EQ(Step("BULKIMPO.EXE", "", &out), 0) << out;
  EXPECT_EQ(Flow(), Text{"51302*"});
  EXPECT_EQ(Field(8), "200       ");
  EXPECT_EQ(Field(218), std::string(10, ' '));

  FileName("NOSUCH.TXT");
  ASSERT_EQ(Step("BULKIMPO.EXE", "Esc Enter Esc Enter Esc Enter", &out), 0) << out;
  EXPECT_EQ(Flow(), Text{"51302*"});
  EXPECT_EQ(Field(218), std::string(10, ' '));
}

TEST_F(BulkE2E, ExportFlowListEntryByEntryAndItsFailures) {
  FileName("OUT.TXT");
  SetFields({{168, "51202*"}, {18, "JR"}, {218, "         0"}});
  std::string out;
  ASSERT_EQ(Step("BULKEXPO.EXE", "\"200\" Enter F5", &out), 0) << out;
  // Manager JR with column 10 "0": the current state's export.
  EXPECT_EQ(Flow(), (Text{"51202*", "50063N"}));
  EXPECT_EQ(Field(218), "11       0");
  EXPECT_EQ(Field(163), "C:\\QV\\WORK");  // the work directory stands for a blank TMP
  EXPECT_EQ(Field(164), "\\WKMEXP01.");
  EXPECT_EQ(Field(165), "TMP       ");
  EXPECT_EQ(testenv::ReadFile(work() + "OUT.TXT"), "");

  // The export of 100 failed: the run ends, nothing of it is appended.
  SetFields({{169, ""}, {106, "2"}});
  ASSERT_EQ(Step("BULKEXPO.EXE", "Enter", &out), 0) << out;
  EXPECT_EQ(Flow(), Text{"51202*"});
  EXPECT_EQ(Field(218), std::string(10, ' '));
  EXPECT_EQ(Field(163), std::string(10, ' '));
  EXPECT_EQ(testenv::ReadFile(work() + "OUT.TXT"), "");

  // A target that cannot be written ends the run before anything is queued.
  FileName("BAD*NAME");
  SetFields({{106, ""}});
  ASSERT_EQ(Step("BULKEXPO.EXE", "F5 Esc Enter", &out), 0) << out;
  EXPECT_EQ(Flow(), Text{"51202*"});
  EXPECT_EQ(Field(218), std::string(10, ' '));

  // No selection: nothing written, nothing queued.
  FileName("NONE.TXT");
  ASSERT_EQ(Step("BULKEXPO.EXE", "Esc", &out), 0) << out;
  EXPECT_EQ(Flow(), Text{"51202*"});
  EXPECT_FALSE(fs::exists(work() + "NONE.TXT"));
}

}  // namespace
