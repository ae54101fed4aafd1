/*
 * Table-driven checks of the helpers that trim, pad, replace, parse and round text, and of the
 * date validator. Most tests walk a table of rows in one loop and stream the input or width into
 * the failure message, which is how a failing row is recognised. The tests share no state, so rows
 * and tests can be added in any order. Much of each table pins edge cases: empty text, unknown
 * side letters, short widths and overflow.
 */
#include "lib/system/strnum.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(TrimStr, RemovesBlanksAndZeroCharactersOnOneSide) {
  // The s suffix keeps the embedded zero characters; a plain literal would end at the first one. A
  // side other than L in either case trims the right.
  struct Case { std::string text, side, want; } cases[] = {
      {" \0 ab \0"s, "L", "ab \0"s},
      {" \0 ab \0"s, "l", "ab \0"s},
      {" \0 ab \0 "s, "R", " \0 ab"s},
      {" \0 ab \0 "s, "x", " \0 ab"s},
      {"   ", "L", ""},
      {"", "R", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimStr(c.text, c.side), c.want) << c.side;
}

TEST(PadStr, PadsToWidthWithoutCutting) {
  // Only the first fill character is used, so "*-" gives "**12", and an empty fill means blanks.
  // An unknown side pads on the left here, whereas TrimStr treats it as right.
  struct Case { std::string text, fill, side; int width; std::string want; } cases[] = {
      {"12", "0", "L", 5, "00012"},
      {"12", "0", "R", 5, "12000"},
      {"12", "0", "r", 5, "12000"},
      {"12", "*-", "x", 4, "**12"},
      {"123456", "0", "L", 5, "123456"},
      {"12345", "0", "L", 5, "12345"},
      {"", ".", "R", 3, "..."},
      {"ab", "", "R", 4, "ab  "},
      {"ab", "0", "L", -1, "ab"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PadStr(c.text, c.fill, c.side, c.width), c.want) << c.text << "/" << c.width;
}

TEST(CenterStr, LeadsWithHalfTheSpaceLessOne) {
  // The text is trimmed first and gets no trailing blanks. For "ABC" in 10, the free space is 7,
  // half is 3, less one leaves 2 leading blanks.
  struct Case { std::string text; int width; std::string want; } cases[] = {
      {"ABC", 10, "  ABC"},
      {"ABC", 5, "ABC"},
      {"  ABC  ", 11, "   ABC"},
      {"ABC", 2, "ABC"},
      {"", 6, "  "},
  };
  for (const auto& c : cases) EXPECT_EQ(CenterStr(c.text, c.width), c.want) << c.width;
}

TEST(SmallHelpers, FirstNotInInsertAndMinMax) {
  // Positions count from 1, so 0 is free to mean that no other character was found.
  EXPECT_EQ(FirstNotIn("  x", " "), 3);
  EXPECT_EQ(FirstNotIn("0012", "0"), 3);
  EXPECT_EQ(FirstNotIn("000", "0"), 0);
  EXPECT_EQ(FirstNotIn("", "0"), 0);
  // The number is how many characters stay in front of the insert; one past the end appends.
  EXPECT_EQ(InsertStr("12345", 3, "."), "123.45");
  EXPECT_EQ(InsertStr("12345", 0, "."), ".12345");
  EXPECT_EQ(InsertStr("12", 5, "."), "12.");
  EXPECT_EQ(MaxInt(-3, 2), 2);
  EXPECT_EQ(MinInt(-3, 2), -3);
  EXPECT_EQ(MaxInt(-32768, 32767), 32767);
}

TEST(ReplaceStr, ReplacesFromStartAndSearchesTheJoinAgain) {
  // The start position counts from 1. Four blanks shrink 4, 3, 2, 1 because each join is searched
  // again.
  struct Case { std::string text; int start; std::string find, repl, want; } cases[] = {
      {"a b c", 1, " ", "<Blk>", "a<Blk>b<Blk>c"},
      {"a b c", 3, " ", "<Blk>", "a b<Blk>c"},
      {"a    b", 1, "  ", " ", "a b"},       // the join is searched again
      {"abc", 1, "", "x", "abc"},
      {"abc", 9, "b", "x", "abc"},
      {"aaa", 1, "a", "aa", "aaaaaa"},       // a self-matching replacement ends
      {"x.y.z", 1, ".", "", "xyz"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceStr(c.text, c.start, c.find, c.repl), c.want) << c.text;
}

TEST(FastVal, DigitTextToInteger) {
  // Blanks are skipped even between digits, and any other character ends the number.
  struct Case { std::string text; int32_t want; } cases[] = {
      {"", 0},
      {"    ", 0},
      {" -1 2 3", -123},
      {"12.7", 12},
      {"+45", 45},
      {"  -", 0},
      {"7x8", 7},
      {"abc", 0},
      {"2147483647", 2147483647},
      {"4294967296", 0},   // wraps in 32 bits
      {"2147483648", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(FastVal(c.text), c.want) << c.text;
}

TEST(CheckNumStr, ValidatesAndCounts) {
  // A sign may stand at either end but not at both, and blanks are accepted only around the
  // number. Text without digits is valid with zero counts.
  struct Case { std::string num; int result, intDigits, decDigits, negative; } cases[] = {
      {"-12.50", 0, 2, 2, 1},
      {"  12.50-  ", 0, 2, 2, 1},
      {"+7", 0, 1, 0, 0},
      {".5", 0, 0, 1, 0},
      {"", 0, 0, 0, 0},
      {"-", 0, 0, 0, 0},
      {".", 0, 0, 0, 0},
      {"1.2.3", -1, -1, -1, -1},
      {"12-3", -1, -1, -1, -1},
      {"-12-", -1, -1, -1, -1},
      {"+-", -1, -1, -1, -1},
      {"1 2", -1, -1, -1, -1},
      {"12a", -1, -1, -1, -1},
  };
  for (const auto& c : cases) {
    // No row expects 9, so an output that is left unset fails the comparison.
    int i = 9, d = 9, n = 9;
    EXPECT_EQ(CheckNumStr(c.num, i, d, n), c.result) << c.num;
    // The counts are compared only on success; what they hold after -1 is not fixed here.
    if (c.result == 0) {
      EXPECT_EQ(i, c.intDigits) << c.num;
      EXPECT_EQ(d, c.decDigits) << c.num;
      EXPECT_EQ(n, c.negative) << c.num;
    }
  }
}

TEST(RoundNumStr, RoundsHalfUpAndExtends) {
  // Halves round away from zero, so -1.25 gives -1.3. A zero result loses its sign, and the
  // leading zero goes too when decimals follow: -0.004 gives ".00".
  struct Case { std::string num; int cur, nw; std::string want; } cases[] = {
      {"0.95", 2, 1, "1.0"},
      {"9.995", 3, 2, "10.00"},
      {"-0.004", 3, 2, ".00"},
      {"5", 0, 2, "5.00"},
      {"1.50", 2, 0, "2"},
      {"1.49", 2, 0, "1"},
      {"-1.25", 2, 1, "-1.3"},
      {"1.25-", 2, 1, "-1.3"},
      {"+3.14", 2, 2, "3.14"},
      {"99", 0, 0, "99"},
      {"0", 0, 0, "0"},
      {"0.00", 2, 0, "0"},
      {"-0.00", 2, 0, "0"},
      {"12.", 0, 1, "12.0"},
      {"12.5", 1, 3, "12.500"},
      {"0.5", 1, 0, "1"},
      {"007.25", 2, 2, "7.25"},
      {"", 0, 2, ".00"},
      {"5", 2, 0, "0"},      // fewer characters than the decimals claimed: no crash
      {"  42  ", 0, 0, "42"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoundNumStr(c.num, c.cur, c.nw), c.want) << c.num << " " << c.cur << "->" << c.nw;
}

TEST(ZeroPadNum, PadsDigitsAndPutsSignInFront) {
  // The width counts digits only, so "-42" at width 5 becomes six characters.
  struct Case { std::string num; int width; std::string want; } cases[] = {
      {"42-", 5, "-00042"},
      {"-42", 5, "-00042"},
      {"+42", 3, "+042"},
      {" 42 ", 4, "0042"},
      {"123456", 3, "123456"},
      {"", 2, "00"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZeroPadNum(c.num, c.width), c.want) << c.num;
}

TEST(CheckDate, ChecksAgainstMask) {
  // 0 means valid, -1 a bad month, -2 a zero day and -3 a year before 1583; a positive result is
  // the last day of the month when the day exceeds it. Two-digit years fall in the 1900s. An empty
  // date becomes all zeros, so its day error replaces its month error and gives -2.
  struct Case { std::string date, mask; int want; } cases[] = {
      {"02/29/00", "MM/DD/YY", 28},       // 1900 is not a leap year
      {"02/29/2000", "MM/DD/YYYY", 0},
      {"02/29/1996", "MM/DD/YYYY", 0},
      {"02/29/2100", "MM/DD/YYYY", 28},
      {"13/01/95", "MM/DD/YY", -1},
      {"00/01/95", "MM/DD/YY", -1},
      {"01/00/95", "MM/DD/YY", -2},
      {"13/00/95", "MM/DD/YY", -2},       // the later rule wins
      {"04/31/95", "MM/DD/YY", 30},
      {"12/31/95", "MM/DD/YY", 0},
      {"01/01/1582", "MM/DD/YYYY", -3},
      {"01/00/1582", "MM/DD/YYYY", -3},
      {"01/01/1583", "MM/DD/YYYY", 0},
      {"2/28/95", "MM/DD/YY", 0},         // right-justified in zeros
      {"021/01/1995", "MM/DD/YYYY", -3},  // longer than the mask: all zeros
      {"9512", "YYMM", 0},
      {"1995", "YYYY", 0},
      {"31", "DD", 0},                    // month 1
      {"32", "DD", 31},
      {"", "MM/DD/YY", -2},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckDate(c.date, c.mask), c.want) << c.date << " " << c.mask;
}

}  // namespace
