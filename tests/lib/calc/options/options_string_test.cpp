// Option strings of multi-calc requests: what the option screens' choices encode to, what a
// stored string decodes to, and the short description of a string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/calc/mcoptions.h"

namespace {

// Takes the eleven choices as one string in screen order, so a case reads like a filled-in form.
// The string must have all eleven characters, as the indexes are not checked.
FederalChoices Fed(const std::string& c) {
  // calcType, consolidated, filing, laser, whitePaper, detail, supplementary, mecfr, flat,
  // parents, output
  FederalChoices f;
  f.calcType = c[0];
  f.consolidated = c[1];
  f.filing = c[2];
  f.laser = c[3];
  f.whitePaper = c[4];
  f.detail = c[5];
  f.supplementary = c[6];
  f.mecfr = c[7];
  f.flat = c[8];
  f.parents = c[9];
  f.output = c[10];
  return f;
}

// The inverse of Fed: the order must match it exactly, or a decoded form would be compared with
// the wrong fields. The braces build the string from single characters.
std::string FedText(const FederalChoices& f) {
  return {f.calcType, f.consolidated, f.filing,  f.laser,   f.whitePaper, f.detail,
          f.supplementary, f.mecfr,   f.flat,    f.parents, f.output};
}

struct FedCase {
  const char* name;
  const char* choices;
  FederalDialogs dialogs;
  const char* structure;
  // Changes position 9 of a consolidated extension: Y at the top, N below it.
  bool top;
  std::string expected;
};

// Being std::string, these can be joined to the literals in the tables with +.
const std::string kMecfr = kMecfrCodes;
const std::string kWhite = kWhitePaperCodes;

TEST(FederalOptions, ChoicesEncodeByTheOptionRules) {
  const FederalDialogs none;
  // Position 3 is L for laser, 4 the MECFR choice (F when flat), 5 the parents, 6-7 the structure,
  // 8 the detail, 10 is 1 for a state filing, 11 the output and 12 a letter for the kind of
  // return. White-paper codes follow from 16, and a laser return with MECFR adds 11 after them. On
  // a single return position 4 stands for displayed divisions: Y with the MECFR codes, N with the
  // white-paper codes.
  const std::vector<FedCase> cases = {
      {"DefaultAcceptedUnchanged", "RNFYNNNNNNF", none, "FD", true, "FNLNNFDNN0 S  N11"},
      {"SingleReturnNoLaserNoCodes", "RNFNNNYNNNP", none, "FD", true, "FNNNNFDNN0XS  Y"},
      {"SingleStateFiling", "RNSYNNNNNND", none, "FD", true, "FNLNNFDNN1DV  N11"},
      {"ConsolidatedFederalFiling", "RYFYNNNNNAF", none, "FD", true, "FYLNAFDNN0 C  N11"},
      {"ConsolidatedStateFiling", "RYSYNNNNNRF", none, "FD", true, "FYLNRFDNN1 L  N11"},
      {"AllStateStructures", "RYFYNNNNNNF", none, "**", false, "FYLNN**NN0 K  N11"},
      {"OneStateStructure", "RYFNNNNNNNF", none, "CA", false, "FYNNNCANN0 K  N"},
      {"SingleExtension", "ENFYNNNNNNF", none, "FD", true, "FNLNNFDNN0 Y  N"},
      {"ConsolidatedExtensionAtTop", "EYFYNNNNNNF", none, "FD", true, "FYLNNFDNY0 X  N"},
      {"ConsolidatedExtensionBelowTop", "EYFYNNNNNNF", none, "FD", false, "FYLNNFDNN0 X  N"},
      {"WhitePaperWithoutMecfr", "RYFNYNNNNNF", none, "FD", true, "FYNNNFDNN0 C  N" + kWhite},
      {"MecfrLaserReturn", "RYFYYNNYNNF", none, "FD", true, "FYLYNFDNN0 C  N" + kMecfr + "11"},
      {"MecfrWithoutLaser", "RYFNYNNYNNF", none, "FD", true, "FYNYNFDNN0 C  N" + kMecfr},
      {"FlatAfterTheCodes", "RYFNYNNNYNF", none, "FD", true, "FYNFNFDNN0 C  N" + kWhite},
      {"FlatMecfr", "RYFYYNNYYNF", none, "FD", true, "FYLFNFDNN0 C  N" + kMecfr + "11"},
      {"ConsolidatedDetailSchedules", "RYFNNYNNNNF", {'S', 'Y', 'C', 0}, "FD", true,
       "FYNNNFDSN0 CYCN"},
      {"SingleDetailWithDivisions", "RNFYYYNNNNF", {'D', 'N', 'N', 'Y'}, "FD", true,
       "FNLYNFDDN0 SNNN" + kMecfr},
      {"SingleSuppressedDivisions", "RNFYYNNNNNF", {'N', ' ', ' ', 'N'}, "FD", true,
       "FNLNNFDNN0 S  N" + kWhite},
  };
  for (const FedCase& c : cases) {
    EXPECT_EQ(BuildFederalOptions(Fed(c.choices), c.dialogs, c.structure, c.top), c.expected)
        << c.name;
  }
}

TEST(FederalOptions, StoredStringsDecodeIntoTheScreen) {
  // Laser and detail are on unless their position holds N, and the filing is federal only for 0.
  // That is why FN, with blanks everywhere else, decodes to S, Y and Y there. The Y in position 4
  // of a single return does not turn MECFR on.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {kFederalDefaultOptions, "RNFYNNNNNNF"},
      {"FYLYAFDSN0 CN", "RYFYNYNYNAF"},
      {"FNLYNFDDN0XSN", "RNFYNYNNNNP"},
      {"FNNNNFDNN0 YN", "ENFNNNNNNNF"},
      {"FNLNNFDNN1DV  N11", "RNSYNNNNNND"},
      {"FYNFNFDNN0 C  N" + kWhite, "RYFNYNNNYNF"},
      {"FYLFNFDNN0 C  N" + kMecfr + "11", "RYFYYNNYYNF"},
      {"FYLNN**NN0 K  Y", "RYFYNNYNNNF"},
      // A short string: missing positions read as blanks.
      {"FN", "RNSYNYNNNNF"},
  };
  for (const auto& [stored, expected] : cases) {
    EXPECT_EQ(FedText(DecodeFederalOptions(stored)), expected) << stored;
  }
}

TEST(FederalOptions, DivisionalRequests) {
  // A request is divisional when it is single, has Y in position 4 and has something to split off:
  // laser forms in position 3 or detail schedules in position 8. The third string has neither, so
  // it stays one request.
  EXPECT_TRUE(IsDivisionalRequest("FNLYNFDNN0 SN"));
  EXPECT_TRUE(IsDivisionalRequest("FNNYNFDDN0 SN"));
  EXPECT_FALSE(IsDivisionalRequest("FNNYNFDNN0 SN"));
  EXPECT_FALSE(IsDivisionalRequest("FYLYNFDNN0 CN"));
  EXPECT_FALSE(IsDivisionalRequest(kFederalDefaultOptions));
}

// Ten choices in the order of the state screen; StaText below must list them in the same order.
StateChoices Sta(const std::string& c) {
  StateChoices s;
  s.calcType = c[0];
  s.consolidated = c[1];
  s.laser = c[2];
  s.detail = c[3];
  s.filing = c[4];
  s.audit = c[5];
  s.supplementary = c[6];
  s.output = c[7];
  s.saveCombined = c[8];
  s.savePlanning = c[9];
  return s;
}

std::string StaText(const StateChoices& s) {
  return {s.calcType, s.consolidated,  s.laser,  s.detail,       s.filing,
          s.audit,    s.supplementary, s.output, s.saveCombined, s.savePlanning};
}

TEST(StateOptions, ChoicesEncodeByTheOptionRules) {
  struct Case {
    const char* choices;
    const char* state;
    // Comes from the state's entry and is used only for its M: NY gives SYM on a consolidated
    // laser extension, while CA with C gives SYL.
    char column4;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"ENYNNNNFNN", "CA", 'C', "SNLNNCANNN YNLN"},
      {"EYYNNNNFYN", "NY", 'M', "SYMNNNYNYN XNLN"},
      {"EYYNNNNFYN", "CA", 'C', "SYLNNCANYN XNLN"},
      {"EYNNNNNFYN", "NY", 'M', "SYNNNNYNYN XNLN"},
      // Only a consolidated extension takes the state's laser format.
      {"ENYNNNYPNN", "NY", 'M', "SNLNNNYNNNXYNLY"},
      {"VNYNNNNDNN", "CA", 'C', "SNLNNCANNNDVNLN"},
      {"ENYNNNNFNN", "**", ' ', "SNLNN  NNN YNLN"},
      {"ENYYYYNFNY", "AZ", ' ', "SNLYNAZYNY YYLN"},
  };
  for (const Case& c : cases) {
    // The state ** is written as two blanks in positions 6-7, not as asterisks.
    EXPECT_EQ(BuildStateOptions(Sta(c.choices), c.state, c.column4), c.expected) << c.choices;
  }
}

TEST(StateOptions, StoredStringsDecodeIntoTheScreen) {
  // L, Y and M in position 3 all decode to laser on. Encoding again writes L or M, so a stored Y
  // does not come back unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      // The stated default keeps its "Y" in position 3 and "X" in 12: laser forms on, extension.
      {kStateDefaultOptions, "ENYNNNNFYN"},
      {"SNYNNCANYN XNLN", "ENYNNNNFYN"},
      {"SNNNNCANNNXVNLY", "VNNNNNYPNN"},
      {"SNLNNCANNNDVNLN", "VNYNNNNDNN"},
      {"SYMYNNYYYY XYLN", "EYYYYYNFYY"},
  };
  for (const auto& [stored, expected] : cases) {
    EXPECT_EQ(StaText(DecodeStateOptions(stored)), expected) << stored;
  }
}

TEST(DescribeOptions, ShortTexts) {
  // The letter in position 12 picks the first words, and for state strings D, N and T name
  // combined kinds of their own. A Y in position 9 adds 851 to a consolidated return but not to an
  // extension, where the letter is X. Position 11 gives the output: blank is Facility, X is
  // Printer and D is Disk.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {kFederalDefaultOptions, "Sgl Ret Laser to Facility"},
      {kStateDefaultOptions, "Single Ext Laser to Facility"},
      {"FYLNN**NN0 K  N11", "Con Ret (All Structs) Laser to Facility"},
      {"FYNNNCANN0 K  N", "Con Ret (CA Struct) to Facility"},
      {"FNLNNFDNN1DV  N11", "Sgl State Filing Laser to Disk"},
      {"FYLNNFDNY0 X  N", "Con Ext Laser to Facility"},
      {"FYLNNFDNY0 C  N", "Con Ret Laser 851 to Facility"},
      {"FNLYNFDDN0XSYNY" + kMecfr, "Sgl Ret Laser Paper DAS(Dtl) Zero Bal Show Div. MECFR Schds to Printer"},
      {"FNNNNFDSN0 SNYN", "Sgl Ret DAS(Sum) Supp Div. to Facility"},
      {"FYNFNFDSN0 CYCN" + kMecfr, "Con Ret Paper DASZero Bal  Columnar MECFR (Flat) to Facility"},
      {"FYNFNFDSN0 CNSN" + kWhite, "Con Ret Paper DAS Stacked (Flat) to Facility"},
      {"SYNNN  NYN DNLN", "Domestic Combined to Facility"},
      {"SYLNN  NYN NNLN", "NEXUS Laser to Facility"},
      {"SYNNN  NYN TNLN", "Separate Total to Facility"},
      {"SNNYNCANNYDVYLY", "Single ES Voucher Detail Filing Calc & Audit Schds to Disk"},
      {"SYMNNNYNYNXXNLN", "Consolidated Ext Laser to Printer"},
  };
  for (const auto& [options, expected] : cases) {
    std::string text;
    DescribeOptions(options, text);
    EXPECT_EQ(text, expected) << options;
  }
}

TEST(OptionPositions, ShortStringsReadBlanksAndGrowOnWrite) {
  std::string s = "FN";
  // Positions count from 1, and reading past the end gives a blank instead of failing.
  EXPECT_EQ(OptionAt(s, 2), 'N');
  EXPECT_EQ(OptionAt(s, 9), ' ');
  // Writing position 5 of a two-character string first fills 3 and 4 with blanks.
  SetOptionAt(s, 5, 'A');
  EXPECT_EQ(s, "FN  A");
  // The 11 that laser returns carry is not a white-paper report, and neither are the blanks after
  // it.
  EXPECT_FALSE(HasWhitePaperReports("FNLNNFDNN0 S  N11      "));
  EXPECT_TRUE(HasWhitePaperReports("FNLNNFDNN0 S  N1516"));
}

}  // namespace
