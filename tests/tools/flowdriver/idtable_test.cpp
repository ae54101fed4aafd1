/*
 * Checks the program-id table parser on text held in memory, with no file involved. One test reads
 * a good table and looks at the entries it yields; a parameterized test feeds in faulty tables and
 * compares the message word for word. Both rely on ParseIdTable returning 0 or -1 and replacing
 * the caller's table only on success.
 */
#include "tools/flowdriver/idtable.h"

#include <gtest/gtest.h>

namespace {

using flow::IdEntry;

TEST(IdTable, ReadsProgramsWithArgumentsAndKeywordsWithTheirText) {
  flow::IdTable t;
  std::string message;
  ASSERT_EQ(flow::ParseIdTable("; comment\r\n# another\r\n\r\n6550\tF:\\QV\\CALCSTEP.EXE  /CALC /FAIL\r\n"
                               "85 *noop\r\n7000 *NOOP  stands for the print queue  \r\n"
                               "1 *LAUNCHER the menu\r\n",
                               t, message),
            0)
      << message;
  // Seven lines give four entries: the two comment lines and the blank one are skipped.
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[6550].kind, IdEntry::Kind::Program);
  EXPECT_EQ(t[6550].program, "F:\\QV\\CALCSTEP.EXE");
  EXPECT_EQ(t[6550].args, (std::vector<std::string>{"/CALC", "/FAIL"}));
  EXPECT_EQ(t[85].kind, IdEntry::Kind::NoOp);
  EXPECT_EQ(t[85].text, "");
  EXPECT_EQ(t[7000].text, "stands for the print queue");
  EXPECT_EQ(t[1].kind, IdEntry::Kind::Launcher);
}

struct Bad {
  const char* text;
  const char* message;
};

class IdTableBad : public ::testing::TestWithParam<Bad> {};

TEST_P(IdTableBad, NamesTheLineAndLeavesTheTableAsItWas) {
  flow::IdTable t = {{75, IdEntry{}}};
  std::string message;
  EXPECT_EQ(flow::ParseIdTable(GetParam().text, t, message), -1);
  EXPECT_EQ(message, GetParam().message);
  EXPECT_EQ(t.size(), 1u);
}

// 075 clashes with 75 because ids are compared as numbers; the message then shows the number, not
// the spelling on the line.
INSTANTIATE_TEST_SUITE_P(
    Lines, IdTableBad,
    ::testing::Values(
        Bad{"75 A:\\X.EXE\n0 A:\\Y.EXE\n",
            "line 2 of the program-id table: \"0\" is not a program id (1 to 9999)"},
        Bad{"12345 A:\\X.EXE\n", "line 1 of the program-id table: \"12345\" is not a program id (1 to 9999)"},
        Bad{"7x A:\\X.EXE\n", "line 1 of the program-id table: \"7x\" is not a program id (1 to 9999)"},
        Bad{"75\n", "line 1 of the program-id table: id 75 names no program"},
        Bad{"75 A:\\X.EXE\n075 A:\\Y.EXE\n", "line 2 of the program-id table: id 75 is given twice"},
        Bad{"75 *SKIP\n", "line 1 of the program-id table: unknown keyword *SKIP (*NOOP or *LAUNCHER)"}));

}  // namespace
