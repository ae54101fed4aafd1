// The rollup's rules on their own: model lines, QVC numbers, columns, the single-column QVC
// numbers, amounts and totals, the calculation file's lines and the audit report's layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/rolldivs/rollup.h"
#include "programs/rolldivs/rules.h"

namespace {

// Calls the rollup's rules directly with literal input and compares the results, without any
// files. Model lines go through a ModelReader, which remembers something from one line to the
// next; the other rules depend on their arguments alone. Columns are placed in groups of four, and
// the same group, line and position numbers are stored in the 33-byte record and lay out the audit
// report in the last test.
TEST(RollupModelLines, EachLineByTheRules) {
  struct Case {
    const char* line;
    bool counts, deletion;
    const char* qvc;
    const char* description;
  };
  // A line counts if it has an L as a word of its own, a number and a text in apostrophes that is
  // neither empty nor holds an equals sign. The number is brought to three digits, a point and one
  // digit: 1.2 gives 001.2, 100 gives 100.0, and 1234.5 loses its first digit and gives 234.5. Of
  // several texts the first is taken.
  const Case cases[] = {
      {"L 1.2  'GROSS RECEIPTS'", true, false, "001.2", "GROSS RECEIPTS"},
      {"   L 100  'TOTAL INCOME'   ", true, false, "100.0", "TOTAL INCOME"},
      {"CH L 2.2 'CHANGED'", true, false, "002.2", "CHANGED"},
      {"DEL L 1.2  'GONE'", true, true, "001.2", "GONE"},
      {"L 45.8 'A' 'B'", true, false, "045.8", "A"},
      {"L 1234.5 'LONG'", true, false, "234.5", "LONG"},
      {"L 1.2  'NO SECOND APOSTROPHE", false, false, "", ""},
      {"L 1.2  'SUM = TOTAL'", false, false, "", ""},
      {"L 1.2  ''", false, false, "", ""},
      {"L 'NO NUMBER'", false, false, "", ""},
      {"X 1.2  'NOT AN L LINE'", false, false, "", ""},
      {"DELL 1.2 'NOT A DELETION'", false, false, "", ""},
      {"", false, false, "", ""},
  };
  for (const Case& c : cases) {
    // A new reader for each case, since a reader carries state between lines and one case could
    // hide the next.
    ModelReader reader;
    const ModelLine m = reader.Next(c.line);
    EXPECT_EQ(m.counts, c.counts) << c.line;
    // For a line that does not count the other fields are not compared, so nothing here promises
    // their contents.
    if (!c.counts) continue;
    EXPECT_EQ(m.deletion, c.deletion) << c.line;
    EXPECT_EQ(m.qvc, c.qvc) << c.line;
    EXPECT_EQ(m.description, c.description) << c.line;
  }
}

// One reader for all three lines, because the effect lies between them. The line with the arrow
// does not count itself, the one after it is swallowed, and the third counts again.
TEST(RollupModelLines, ALineEndingInAnArrowHidesTheNext) {
  ModelReader reader;
  EXPECT_FALSE(reader.Next("L 1.1 'CONTINUED' >").counts);
  EXPECT_FALSE(reader.Next("L 1.2 'HIDDEN'").counts);
  EXPECT_TRUE(reader.Next("L 1.3 'SHOWN'").counts);
}

// Both results count from 1: column 5 gives group (5 - 1) / 4 + 1 = 2 and position (5 - 1) % 4 + 1
// = 1.
TEST(RollupColumns, GroupsOfFourWithTheTotalAfterTheDivisions) {
  struct Case {
    int column, group, position;
  };
  for (const Case& c : {Case{1, 1, 1}, Case{3, 1, 3}, Case{4, 1, 4}, Case{5, 2, 1}, Case{8, 2, 4},
                        Case{9, 3, 1}}) {
    int group = 0, position = 0;
    ColumnPlace(c.column, group, position);
    EXPECT_EQ(group, c.group) << c.column;
    EXPECT_EQ(position, c.position) << c.column;
  }
}

// The answer needs the manager and the full number with its decimal: 045.8 is single for JR but
// not for HN, and for HN 002.2 is while 002.3 is not.
TEST(RollupSingleColumn, ByManager) {
  struct Case {
    const char* manager;
    const char* qvc;
    bool single;
  };
  const Case cases[] = {
      {"JR", "045.8", true},  {"JR", "100.0", false}, {"JR", "001.0", true},  {"JR", "002.5", true},
      {"JR", "003.1", false}, {"JR", "199.9", true},  {"JR", "223.5", false}, {"JR", "397.6", true},
      {"HN", "001.5", true},  {"HN", "045.8", false}, {"HN", "002.2", true},  {"HN", "002.3", false},
      {"HN", "805.5", true},  {"HN", "810.1", false}, {"KB", "001.1", true},  {"KB", "001.0", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SingleColumnQvc(c.manager, c.qvc), c.single) << c.manager << " " << c.qvc;
}

// Blanks are skipped even inside a number, so "1 200.5" is 1200.5. Reading stops at the first
// character that does not fit, which makes 12AB 12 and a lone * 0.
TEST(RollupAmounts, ValuesAndShortestTotals) {
  EXPECT_DOUBLE_EQ(AmountValue("  -27500     "), -27500);
  EXPECT_DOUBLE_EQ(AmountValue("12AB"), 12);
  EXPECT_DOUBLE_EQ(AmountValue("*"), 0);
  EXPECT_DOUBLE_EQ(AmountValue(""), 0);
  EXPECT_DOUBLE_EQ(AmountValue("1 200.5"), 1200.5);
  struct Case {
    double value;
    const char* text;
  };
  // Totals must not show binary rounding: 0.1 + 0.2 is stored as slightly more than 0.3 and still
  // gives "0.3". Negative zero loses its sign, and 1e16 is written out without an exponent.
  for (const Case& c : {Case{0, "0"}, Case{-0.0, "0"}, Case{590000.85, "590000.85"}, Case{1300, "1300"},
                        Case{0.1 + 0.2, "0.3"}, Case{-1200.5, "-1200.5"},
                        Case{350000.55 + 240000.3, "590000.85"}, Case{1e16, "10000000000000000"}})
    EXPECT_EQ(ShortestDecimal(c.value), c.text) << c.value;
}

// The kind in front may be one word or two, "L" or "CH L", so the number cannot be found by a
// fixed offset. The amount stays text.
TEST(RollupTotalLines, NumberAndAmountByKind) {
  struct Case {
    const char* line;
    const char* qvc;
    const char* amount;
  };
  for (const Case& c : {Case{"CH L 002.3 590000.85", "002.3", "590000.85"}, Case{"L 045.8 -12", "045.8", "-12"},
                        Case{"QTD 002.1 1300", "002.1", "1300"}}) {
    std::string qvc, amount;
    ParseTotalLine(c.line, qvc, amount);
    EXPECT_EQ(qvc, c.qvc) << c.line;
    EXPECT_EQ(amount, c.amount) << c.line;
  }
}

TEST(RollupDivisionFile, HeadAndLines) {
  bool extension = false;
  int count = 0;
  ParseDivisionHead("E12", extension, count);
  EXPECT_TRUE(extension);
  EXPECT_EQ(count, 12);
  // Uses the same variables again to show that N sets extension back to false and does not merely
  // leave it alone.
  ParseDivisionHead("N3", extension, count);
  EXPECT_FALSE(extension);
  EXPECT_EQ(count, 3);
  const DivisionLine d = ParseDivisionLine("310 31-4159265 BUFFALO");
  EXPECT_EQ(d.entity, "310");
  EXPECT_EQ(d.FedIdDigits(), "314159265");
  // The text is padded to 13 characters, here with six blanks; the report's heading relies on that
  // width.
  EXPECT_EQ(d.text, "BUFFALO      ");
}

TEST(RollupRecords, ThirtyThreeBytesBothWays) {
  RollupRecord r;
  r.kind = "CH L";
  r.qvc = "002.3";
  r.stateIndex = "01";
  r.column = "002";
  r.amount = "350000.55    ";
  r.group = 1;
  r.line = 7;
  r.position = 2;
  const std::string b = r.Bytes();
  ASSERT_EQ(b.size(), 33u);
  // The text part is 4 + 5 + 2 + 3 + 13 = 27 characters, and three two-byte numbers make it 33.
  EXPECT_EQ(b.substr(0, 27), "CH L002.301002350000.55    ");
  EXPECT_EQ(b.substr(27), std::string("\x01\x00\x07\x00\x02\x00", 6));
  const RollupRecord back = RollupRecord::FromBytes(b);
  EXPECT_EQ(back.Bytes(), b);
  EXPECT_EQ(back.line, 7);
}

// Four divisions: the report's second group holds the total alone at position 1.
TEST(RollupReport, GroupsOnPagesOfTheirOwn) {
  // The order of the divisions fixes their positions on the page, and the first one's name also
  // stands in the heading next to the state.
  ReportContext ctx{"01-02-1994", "10:11:12", "300", "FD", "ABC", "01",
                    {ParseDivisionLine("300 31-4159265 PARENT"), ParseDivisionLine("310 31-4159265 ONE"),
                     ParseDivisionLine("320 31-4159265 TWO"), ParseDivisionLine("330 31-4159265 THREE")}};
  auto rec = [](int group, int line, int position, const std::string& qvc, const std::string& amount) {
    RollupRecord r;
    r.qvc = qvc;
    r.amount = amount;
    r.group = group;
    r.line = line;
    r.position = position;
    return r;
  };
  // The records stand in order of group, line and position. The step from group 1 to 2 starts a
  // new page with its heading repeated and the page number raised.
  const std::vector<RollupRecord> byKey1 = {rec(1, 1, 1, "002.3", "1"), rec(1, 1, 2, "002.3", "2"),
                                            rec(1, 1, 3, "002.3", "*"), rec(1, 1, 4, "002.3", ""),
                                            rec(2, 1, 1, "002.3", "3")};
  const std::vector<std::string> lines = AuditReportLines(ctx, byKey1, {{"002.3", "COST OF GOODS SOLD"}});
  const std::string pad54(54, ' ');
  // Column headings are 15 apart and start at offset 54. An amount is set to the right in 13
  // characters under its heading, so the "1" ends up at offset 66. The * is printed as it is, and
  // the empty fourth amount leaves no trailing blanks.
  const std::vector<std::string> want = {
      "\f",
      "Date: 01-02-1994" + std::string(22, ' ') + "Corvane Divisional Rollup Audit Report" +
          std::string(27, ' ') + "ENT: 300",
      "Time: 10:11:12" + std::string(30, ' ') + "STATE: FD  PARENT       " + std::string(35, ' ') + "GRP: ABC",
      "WSID: 01" + std::string(95, ' ') + "Page: 1",
      "",
      "     QVC#      Description" + std::string(28, ' ') + "PARENT         ONE            TWO            THREE",
      "     002.3     COST OF GOODS SOLD" + std::string(33, ' ') + "1" + std::string(14, ' ') + "2" +
          std::string(14, ' ') + "*",
      "\f",
      "Date: 01-02-1994" + std::string(22, ' ') + "Corvane Divisional Rollup Audit Report" +
          std::string(27, ' ') + "ENT: 300",
      "Time: 10:11:12" + std::string(30, ' ') + "STATE: FD  PARENT       " + std::string(35, ' ') + "GRP: ABC",
      "WSID: 01" + std::string(95, ' ') + "Page: 2",
      "",
      "     QVC#      Description" + std::string(28, ' ') + "Entity Total",
      "     002.3     COST OF GOODS SOLD" + std::string(33, ' ') + "3",
  };
  EXPECT_EQ(lines, want);
}

}  // namespace
