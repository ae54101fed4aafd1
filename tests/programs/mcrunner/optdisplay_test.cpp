// The runner's reading of a request's options: the texts of each block, the two audit lines,
// and where the screen shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/basicfile.h"
#include "programs/mcrunner/optdisplay.h"
#include "tests/support/testenv.h"
#include "tests/support/ui_fixture.h"

namespace {

using Texts = std::vector<std::string>;

// The texts of the block with that title.
Texts BlockTexts(const OptionSummary& s, const std::string& title) {
  // The title must match exactly, including its four leading blanks.
  for (const OptionBlock& b : s.blocks) {
    if (b.title == title) {
      Texts t;
      for (const OptionText& x : b.texts) t.push_back(x.text);
      return t;
    }
  }
  // A marker that no case expects, so an absent block is not mistaken for one without texts, which
  // gives an empty list.
  return {"<no block>"};
}

// A federal request, the texts of its three option blocks and its two audit lines. The print block
// is not compared here; the screen test below covers it.
struct Case {
  const char* name;
  const char* options;
  Texts calc, report, consolidation;
  // The first audit line joins the calculation texts with commas, and the second gives the report
  // options in a shorter form. The consolidation options appear in neither.
  const char* audit1;
  const char* audit2;
};

class FederalOptions : public ::testing::TestWithParam<Case> {};

TEST_P(FederalOptions, BlocksAndAuditLines) {
  const Case& c = GetParam();
  OptionSummary s = DescribeOptions(c.options, "PRINTER");
  EXPECT_EQ(BlockTexts(s, "    Calculation Options:"), c.calc);
  EXPECT_EQ(BlockTexts(s, "    Report Options:"), c.report);
  EXPECT_EQ(BlockTexts(s, "    Consolidation Options:"), c.consolidation);
  EXPECT_EQ(s.audit1, c.audit1);
  EXPECT_EQ(s.audit2, c.audit2);
}

// Positions count from 1. In FYLYACASY1 KYSY1011, L in 3 gives laser forms, Y in 4 the columnar
// format, S in 8 with S in 14 stacked detail schedules, Y in 9 the affiliations schedule, Y in 15
// the supplementary schedules, and the codes from 16 on the white paper. Its audit line leaves out
// the affiliations schedule and has no comma after the detail part. In a single return, Y in 4
// adds (Divs) to the white paper instead. With no report texts the audit line is a bare star.
INSTANTIATE_TEST_SUITE_P(
    Requests, FederalOptions,
    ::testing::Values(
        Case{"SingleReturnDefault", "FNLNNFDNN0 SN",
             {"Single Return", "Federal Filing"}, {"Laser Forms"}, {"N/A"},
             "  * Single Return, Federal Filing", "  * Laser Forms"},
        // An extension has no filing text and no affiliations schedule even with position 9.
        Case{"ConsolidatedExtension", "FYNNAFDNY0 XN",
             {"Consolidated Extension"}, {}, {"N/A"},
             "  * Consolidated Extension", "  *"},
        Case{"ConsolidatedStateStructureWithSchedules", "FYLYACASY1 KYSY1011",
             {"Consolidated Return (CA Structure)", "State Filing"},
             {"Laser Forms", "Affiliations Schedule (Form 851)", "White Paper Tax Reports",
              "Detail Attachment Schedules", " (Stacked Format)", "Supplementary Schedules"},
             {"Multiple Entity Columnar Format", "Print Returns For All Parents"},
             "  * Consolidated Return (CA Structure), State Filing",
             "  * Laser Forms, White Paper, Detail Attachments (Stacked Format) Supplementary "
             "Schedules"},
        // One report code is no white-paper report.
        Case{"SingleDetailOneCode", "FNNYNFDDN0 SYY11",
             {"Single Return", "Federal Filing"},
             {"Detail Attachment Schedules (Detail)", "(Print Zero Balances, Suppress Divisions)"},
             {"N/A"}, "  * Single Return, Federal Filing",
             "  * Detail Attachments (Detail)"},
        Case{"SingleDivisionsWhitePaper", "FNNYNFDSN0 SNN1011",
             {"Single Return", "Federal Filing"},
             {"White Paper Tax Reports (Divs)", "Detail Attachment Schedules (Summary)",
              "(No Zero Balances, Display Divisions)"},
             {"N/A"}, "  * Single Return, Federal Filing",
             "  * White Paper (Divs), Detail Attachments (Summary)"},
        Case{"FlattenedWithColumnarCodes", "FYNFRFDNN0 CN  1510",
             {"Consolidated Return", "Federal Filing"}, {"White Paper Tax Reports"},
             {"Multiple Entity Columnar Format", "Use Flattened Structure",
              "Print Returns For Recalced Parents"},
             "  * Consolidated Return, Federal Filing", "  * White Paper"},
        Case{"FlattenedOtherCodes", "FYNFNFDNN0 CN  1015",
             {"Consolidated Return", "Federal Filing"}, {"White Paper Tax Reports"},
             {"Use Flattened Structure"}, "  * Consolidated Return, Federal Filing",
             "  * White Paper"},
        // Exactly 15 characters: no report codes.
        Case{"FifteenCharacters", "FYNNNFDNN0 CNNN",
             {"Consolidated Return", "Federal Filing"}, {}, {"Single Entity Format"},
             "  * Consolidated Return, Federal Filing", "  *"}),
    [](const auto& info) { return std::string(info.param.name); });

// Like Case, but for state requests, which have save options where federal ones have consolidation
// options.
struct StateCase {
  const char* name;
  const char* options;
  Texts calc, report, save;
  const char* audit1;
  const char* audit2;
};

class StateOptions : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateOptions, BlocksAndAuditLines) {
  const StateCase& c = GetParam();
  // The printer name is empty here, as the blocks compared do not show it.
  OptionSummary s = DescribeOptions(c.options, "");
  EXPECT_EQ(BlockTexts(s, "    Calculation Options:"), c.calc);
  EXPECT_EQ(BlockTexts(s, "    Report Options:"), c.report);
  EXPECT_EQ(BlockTexts(s, "    Save Options:"), c.save);
  EXPECT_EQ(s.audit1, c.audit1);
  EXPECT_EQ(s.audit2, c.audit2);
}

// Position 2 again tells single from consolidated, and 12 the kind of return: X an extension, N
// nexus, V an ES voucher. In SYLYNNYYNY NYLY, L in 3 gives laser forms and N in 9 leaves out the
// result files, so only the planning data is saved. The audit line drops the word All and shortens
// the tax calculation report; the save options appear in neither line. A save block with nothing
// chosen says None, while an empty report block stays empty.
INSTANTIATE_TEST_SUITE_P(
    Requests, StateOptions,
    ::testing::Values(
        StateCase{"DefaultIsAnExtension", "SNYNN  NYN XNLN", {"Single Extension"},
                  {"Laser Forms"}, {"Save Result Files for Combinations"},
                  "  * Single Extension", "  * Laser Forms"},
        StateCase{"NexusAllReports", "SYLYNNYYNY NYLY", {"Consolidated (Nexus) Return"},
                  {"Laser Forms", "All Detail Reports", "All Filing Reports",
                   "Tax Calculation and Audit Report", "Supplementary Schedules"},
                  {"Save Data for State Planning"}, "  * Consolidated (Nexus) Return",
                  "  * Laser Forms, Detail Reports, Filing Reports, Tax Calc and Audit, "
                  "Supplementary Schedules"},
        StateCase{"ConsolidatedExtension", "SYNNNCANNN XNLN", {"Consolidated Extension"}, {},
                  {"None"}, "  * Consolidated Extension", "  *"},
        StateCase{"EsVoucher", "SNNNNNYNNN VNLN", {"Single ES Voucher"}, {}, {"None"},
                  "  * Single ES Voucher", "  *"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OptionScreen, RowsColumnsAndTheAuditFile) {
  testenv::HeadlessUi ui;
  ui.WriteControlFile({{108, "    T"}});
  const std::string file = ui.drives().c() + "/AUDIT.TXT";
  int no = basic::FreeFile();
  ASSERT_EQ(basic::Open("C:\\AUDIT.TXT", no, basic::Mode::Output), 0);
  // X in position 11 sends the output to the printer, D in 8 with Y in 13 and 14 gives the two
  // detail texts, and no is the file that takes the audit lines.
  ASSERT_EQ(DisplayOptions("100", "FD", "FNNNNFDDN0XSYY", no, "_YE", "YEAR END"), 0);
  ASSERT_EQ(DisplayStatus(3, 8), 0);
  // Closed before the file is read back below, so that both lines are on disk.
  basic::Close(no);

  using testenv::HeadlessUi;
  // Each block's texts start on its title's row; a blank row closes the block.
  EXPECT_EQ(HeadlessUi::Text(3, 1, 41), "    Calculation Options:    Single Return");
  EXPECT_EQ(HeadlessUi::Text(4, 29, 14), "Federal Filing");
  EXPECT_EQ(HeadlessUi::Row(5), std::string(80, ' '));
  EXPECT_EQ(HeadlessUi::Text(6, 1, 64),
            "    Report Options:         Detail Attachment Schedules (Detail)");
  // The second detail text stands three columns further right.
  EXPECT_EQ(HeadlessUi::Text(7, 29, 44), "   (Print Zero Balances, Suppress Divisions)");
  // Report texts fill rows 6 and 7 and row 8 stays blank, so the next title lands on row 9. A
  // different number of texts would shift the rows that follow.
  EXPECT_EQ(HeadlessUi::Text(9, 1, 31), "    Consolidation Options:  N/A");
  EXPECT_EQ(HeadlessUi::Text(11, 1, 52), "    Print Options:          Direct Output to Printer");
  EXPECT_EQ(HeadlessUi::Text(13, 1, 19), "    Active Printer:");
  // Code and name are joined by a slash, and blanks fill the field up to column 57.
  EXPECT_EQ(HeadlessUi::Text(22, 1, 57), " Multi-Calc Code/Name: _YE/YEAR END" + std::string(22, ' '));
  // The label's width reaches the value's column, which overwrites its last blank.
  EXPECT_EQ(HeadlessUi::Text(22, 66, 14), "TimeStamp: On ");
  // Remaining is the total less the completed count: 8 - 3 = 5.
  EXPECT_EQ(HeadlessUi::Text(20, 23, 37), "Completed:3          Remaining:5     ");
  // The zero-balance and division text is shown on the screen but not written to the audit file.
  EXPECT_EQ(testenv::ReadFile(file),
            "  * Single Return, Federal Filing\r\n  * Detail Attachments (Detail)\r\n");
}

TEST(OptionScreen, AFailingAuditWriteIsReported) {
  testenv::HeadlessUi ui("Esc\nEnter\n");
  ui.WriteControlFile({});
  int no = basic::FreeFile();
  // Reading needs an existing file, so this open fails and leaves no file open under that number.
  ASSERT_EQ(basic::Open("C:\\AUDIT.TXT", no, basic::Mode::Input, basic::Access::Default,
                        basic::Share::Default),
            basic::kErrFileNotFound);
  // A file number that is not open: the write fails as a closed audit file would.
  EXPECT_EQ(DisplayOptions("100", "FD", "FNLNNFDNN0 SN", 9, "_YE", ""), basic::kErrBadFileNumber);
  EXPECT_NE(testenv::HeadlessUi::Row(6).find("Error Displaying Multi-Calc Options"),
            std::string::npos);
}

}  // namespace
