/*
 * Checks FormatField against a table of widths, pictures and raw values, with one generated test
 * for each row so that a bad row is reported by itself. The expected text fills the field's full
 * width, so its blanks count. A value too long for its field is cut when there is no picture, but
 * gives asterisks under a numeric one.
 */
#include <gtest/gtest.h>

#include "lib/ui/screen_output.h"

namespace {

struct FormatCase {
  int width;
  std::string picture;
  std::string value;
  std::string expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.width << " [" << c.picture << "] [" << c.value << "]";
}

class FormatFieldTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFieldTest, FormatsThroughPicture) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatField(c.width, c.picture, c.value), c.expected)
      << "picture [" << c.picture << "] value [" << c.value << "]";
}

// 123456.789 with two decimals needs nine characters, so width 6 shows asterisks. D turns 37 into
// "various" at width 10, while width 6, too narrow for seven letters, keeps the digits.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatFieldTest,
    ::testing::Values(
        // No picture: padded or cut.
        FormatCase{6, "", "abc", "abc   "}, FormatCase{3, "", "abcdef", "abc"},
        // Numeric pictures: checked, rounded or extended, right-justified.
        FormatCase{6, "N", "abc", "******"}, FormatCase{6, "N", "12.5", "  12.5"},
        FormatCase{8, "2", "12.345", "   12.35"}, FormatCase{8, "2", "7", "    7.00"},
        FormatCase{5, "0", "12.5", "   13"}, FormatCase{6, "2", "123456.789", "******"},
        FormatCase{6, "N", "-4.25", " -4.25"},
        // Masks: poured from the right.
        FormatCase{8, "'#,###.##'", "1234.5", "1,234.50"},
        FormatCase{8, "'Z,ZZZ.##'", "5", "    5.00"},
        FormatCase{8, "'#,###.##'", "5", "0 005.00"},
        FormatCase{8, "'#,###.##'", "-123", " -123.00"},
        FormatCase{4, "'Z.##'", "0", "    "},
        FormatCase{8, "'##/##/##'", "010190", "01/01/90"},
        FormatCase{8, "'#,###.##'", "x", "********"},
        // Counts, dates and hidden text.
        FormatCase{10, "D", "37", "various   "}, FormatCase{10, "D", "-1", "none      "},
        FormatCase{10, "D", "0", "0         "}, FormatCase{6, "D", "37", "37    "},
        FormatCase{5, "H", "-1", "none "}, FormatCase{5, "H", "12", "12   "},
        FormatCase{6, "I", "abc", "***   "}, FormatCase{6, "I", "", "      "},
        FormatCase{0, "N", "1", ""}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
      // The index keeps the names unique and alphanumeric, as GoogleTest requires.
      return "Case" + std::to_string(info.index);
    });

}  // namespace
