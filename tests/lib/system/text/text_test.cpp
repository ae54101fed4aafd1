/*
 * Checks the helpers that trim, upper-case and read environment text, using inputs that tell
 * blanks from zero bytes.
 */
#include "lib/system/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace std::string_literals;

TEST(Text, RightTrimsDifferOnZeroBytes) {
  EXPECT_EQ(RTrimBlanks("ab \0  "s), "ab \0"s);
  // Blanks and zero bytes are mixed at the end, so both must be trimmed as one set to reach "ab".
  EXPECT_EQ(RTrimBlanksAndZeros("ab \0  "s), "ab");
  EXPECT_EQ(RTrimBlanks(" a b "), " a b");
  EXPECT_EQ(RTrimBlanks("   "), "");
  EXPECT_EQ(RTrimBlanksAndZeros(""), "");
}

TEST(Text, TrimBlanksTakesBlanksOffBothSidesOnly) {
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("\0 a \0"s), "\0 a \0"s);
  EXPECT_EQ(TrimBlanks("    "), "");
  EXPECT_EQ(TrimBlanks(""), "");
}

TEST(Text, UpperAsciiChangesOnlyAToZ) {
  EXPECT_EQ(UpperAscii("abz AZ 09_*"), "ABZ AZ 09_*");
  // Bytes above 127 must pass through unchanged.
  EXPECT_EQ(UpperAscii("\x84\xE4\x81"), "\x84\xE4\x81");
}

TEST(Text, EnvTextIsEmptyWhenNotSet) {
  unsetenv("KELBRY_TEXT_TEST");
  EXPECT_EQ(EnvText("KELBRY_TEXT_TEST"), "");
  setenv("KELBRY_TEXT_TEST", "A B ", 1);
  EXPECT_EQ(EnvText("KELBRY_TEXT_TEST"), "A B ");
  unsetenv("KELBRY_TEXT_TEST");
}

}  // namespace
