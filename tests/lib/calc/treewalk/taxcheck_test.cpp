#include "lib/calc/formtype.h"
#include "lib/calc/reqcheck.h"
#include "lib/system/sysctl.h"
#include "tests/lib/calc/treewalk/sample_fixture.h"

namespace {

class TaxCheckTest : public SampleTest {
 protected:
  void Current(const std::string& entity, const std::string& fedId, const std::string& state) {
    SetSysCtlFld(8, entity, "");
    SetSysCtlFld(3, fedId, "");
    SetSysCtlFld(17, state, "");
  }
};

TEST_F(TaxCheckTest, DataForTheCalculation) {
  struct Case {
    const char* entity;
    const char* fedId;
    const char* state;
    const char* kind;
    const char* status;
  };
  // Sample tax data: 100 has federal screens 1-4 and California screen 1, 200 federal screens
  // 1-2 only, 320 federal screen 2 only; no state has screen 99.
  const Case cases[] = {{"100", "123456789", "FD", "S", "N"}, {"320", "314159265", "FD", "S", "N"},
                        {"100", "123456789", "CA", "S", "N"}, {"200", "987654321", "CA", "S", "D"},
                        {"100", "123456789", "FD", "Y", "D"}};
  for (const Case& c : cases) {
    Current(c.entity, c.fedId, c.state);
    std::string status = "?";
    EXPECT_EQ(CheckForData(status, c.kind), 0) << c.entity << c.state << c.kind;
    EXPECT_EQ(status, c.status) << c.entity << c.state << c.kind;
  }
  Current("900", "123456789", "FD");  // no tax-data file
  std::string status = "N";
  EXPECT_NE(CheckForData(status, "S"), 0);
  EXPECT_EQ(status, "D");
  EXPECT_EQ(CalcErrors().message.substr(0, 24), "Error Checking Tax Data ");
}

// The alternate form applies when the field of the state's screen holds one of the values.
TEST_F(TaxCheckTest, AlternateFormFromTheStateTaxData) {
  struct Case {
    const char* line;
    const char* laser;
  };
  Current("100", "123456789", "CA");
  for (const Case& c : {Case{"CA        C,1,1,9|3400", "A"}, Case{"CA        C,1,1,9|3401", "L"},
                        Case{"CA        S,1,1,9|3400", "L"}, Case{"CA        C,1,1,3400", "A"}}) {
    testenv::WriteFile(home() + "JRSTALST", std::string(c.line) + "\r\n");
    std::string laser = "L";
    GetFormType("100", "CA", laser, "C");
    EXPECT_EQ(laser, c.laser) << c.line;
  }
}

}  // namespace
