// FEDSHIFT end to end: through the flow driver over a selection with an entity held by another
// workstation, its audit log printed from the viewer and compared line by line; entry by entry
// the flow list it leaves; and a start that finds its last hand-over's steps still queued.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "lib/system/sysctl.h"
#include "tests/e2e/multientity/multientity_fixture.h"

namespace {

namespace fs = std::filesystem;
using Text = std::vector<std::string>;

const std::string k23(23, ' ');
const std::string kFedId100 = "123456789", kFedId200 = "987654321";

class FedshiftE2E : public MultiEntitySample {
 protected:
  void SetUp() override {
    MultiEntitySample::SetUp();
    SetFields({{18, "JR"}});
  }
  std::string audit() const { return group() + "WRK01HN_.TMP"; }

  // The printed report: the printer's set-up before the form feed dropped, dates and times
  // masked.
  Text Printed() const {
    Text lines = Lines_(testenv::ReadFile(lpt_));
    if (!lines.empty()) {
      size_t ff = lines[0].find('\f');
      lines[0] = ff == std::string::npos ? lines[0] : "\f";
    }
    for (std::string& l : lines) {
      l = std::regex_replace(l, std::regex("^DATE: \\d\\d-\\d\\d-\\d{4}"), "DATE: MM-DD-YYYY");
      l = std::regex_replace(l, std::regex("^TIME: \\d\\d:\\d\\d:\\d\\d"), "TIME: HH:MM:SS");
    }
    return lines;
  }
  static Text Lines_(const std::string& bytes) {
    Text lines;
    for (size_t at = 0; at < bytes.size();) {
      size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) end = bytes.size();
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  static Text Header() {
    return {"\f",
            "DATE: MM-DD-YYYY        MULTIPLE FED MOVE AUDIT REPORT              GROUP: ABC",
            "TIME: HH:MM:SS" + std::string(54, ' ') + "WSID: 01/01",
            std::string(71, ' ') + "PAGE 1", std::string(80, '-')};
  }
};

TEST_F(FedshiftE2E, RunsEntityByEntityAndItsAuditLogIsShownAndPrinted) {
  // 400 is held by another workstation's structure lock; 300 has no fedmove source file.
  ASSERT_EQ(OnOtherStation([] { return LockInAllStates("400", 3); }), 0);
  std::string out;
  // F6 marks every entity with a source file, F5 accepts; at the last start Enter answers the
  // in-use box, F7 prints the log, Home is a key of the viewer that printing does not take.
  ASSERT_EQ(Drive("5110/2", "F6 F5", {{5110, "Enter F7 Home Esc"}}, &out), 0) << out;

  Text expected = Header();
  for (const std::string& l : Text{
        " FedMoving Entity:  100 ******* QAA Transform Warning ******",
        k23 + " ***** Fedmove Complete Except For QAA *****", std::string(),
        " FedMoving Entity:  200 ****** Fedmove  Completed ******",
        " FedMoving Entity:  400" + k23 + " ****** Entity Data in Use ******",
        k23 + " ***** Fedmove Not Complete *****", std::string("* * End of Report * *")})
    expected.push_back(l);
  Text printed = Printed();
  ASSERT_GE(printed.size(), expected.size()) << out;
  printed.resize(expected.size());
  EXPECT_EQ(printed, expected);

  // The log and its view file are gone; the user's entity and state are back.
  EXPECT_FALSE(fs::exists(audit()));
  EXPECT_FALSE(fs::exists(group() + "WRK01HN_.OUT"));
  EXPECT_EQ(Field(8), "100       ");
  EXPECT_EQ(Field(17), "CA        ");
  EXPECT_EQ(Field(3), "123456789 ");
  EXPECT_EQ(Field(218), std::string(10, ' '));
  EXPECT_EQ(Field(106), std::string(10, ' '));
  EXPECT_EQ(Field(234), "100CA     ");
  EXPECT_TRUE(Flow().empty());

  // The fedmove reached the state root of the two entities moved; 400 kept its data.
  EXPECT_EQ(EntityValue("100", kFedId100, "SE", 1, 0, 1), "1300000");
  EXPECT_EQ(EntityValue("200", kFedId200, "SE", 1, 0, 1), "495000");
  // The data-entry locks were released by the steps: a structure lock is possible again.
  EXPECT_EQ(OnOtherStation([] { return LockInAllStates("100", 3); }), 0);
  EXPECT_EQ(OnOtherStation([] { return LockInAllStates("200", 3); }), 0);
}

TEST_F(FedshiftE2E, FlowListAndFieldsAfterEachEntry) {
  const Text steps = {"51102*", "82  4N", "316 3N", "901 4N", "50123N", "50013N"};
  SetFields({{168, "51102*"}});
  std::string out;
  ASSERT_EQ(Step("FEDSHIFT.EXE", "F6 F5", &out), 0) << out;
  EXPECT_EQ(Flow(), steps);
  EXPECT_EQ(Field(8), "100       ");
  EXPECT_EQ(Field(218), "11        ");
  EXPECT_EQ(Field(234), "100CA     ");
  EXPECT_EQ(Lines_(testenv::ReadFile(audit())).size(), 5u);  // the page header alone

  // Started again before its steps ran: the run stands as it was.
  const std::string before = testenv::ReadFile(work() + "QVFDSC01");
  ASSERT_EQ(Step("FEDSHIFT.EXE", "", &out), 0) << out;
  EXPECT_EQ(testenv::ReadFile(work() + "QVFDSC01"), before);

  // The steps of 100 ended with warnings: its block, and the steps of 200 queued.
  SetFields({{168, "51102*"}, {169, ""}, {170, ""}, {171, ""}, {172, ""}, {173, ""}, {106, "1"}});
  ASSERT_EQ(Step("FEDSHIFT.EXE", "", &out), 0) << out;
  EXPECT_EQ(Flow(), steps);
  EXPECT_EQ(Field(8), "200       ");
  EXPECT_EQ(Field(106), std::string(10, ' '));

  // With this system's master control file naming another file suffix, four steps per entity.
  SetFields({{168, "51102*"}, {169, ""}, {170, ""}, {171, ""}, {172, ""}, {173, ""}, {106, "2"}});
  {
    testenv::ScopedSettings settings(testenv::SampleSettings(root()));
    testenv::ScopedCwd cwd(work());
    ResetAllModules();
    SetOtherSysCtlFld("F:\\QV\\", "PN", "TL", 7, "ZZ");
    ResetAllModules();
  }
  ASSERT_EQ(Step("FEDSHIFT.EXE", "", &out), 0) << out;
  EXPECT_EQ(Flow(), Text(steps.begin(), steps.end() - 1));
  EXPECT_EQ(Field(8), "400       ");

  // Nothing left: the log is shown (Esc), the user's entity comes back, the list holds only
  // the running step.
  SetFields({{168, "51102*"}, {169, ""}, {170, ""}, {171, ""}, {172, ""}, {106, ""}});
  ASSERT_EQ(Step("FEDSHIFT.EXE", "Esc", &out), 0) << out;
  EXPECT_EQ(Flow(), Text{"51102*"});
  EXPECT_EQ(Field(8), "100       ");
  EXPECT_EQ(Field(218), std::string(10, ' '));
  EXPECT_FALSE(fs::exists(audit()));
}

TEST_F(FedshiftE2E, CancelledSelectionEndsTheRunAtOnce) {
  SetFields({{168, "51102*"}});
  std::string out;
  ASSERT_EQ(Step("FEDSHIFT.EXE", "Esc", &out), 0) << out;
  EXPECT_EQ(Flow(), Text{"51102*"});
  EXPECT_EQ(Field(218), std::string(10, ' '));
  EXPECT_EQ(Field(8), "100       ");
  EXPECT_FALSE(fs::exists(audit()));
}

}  // namespace
