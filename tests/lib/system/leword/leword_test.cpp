/*
 * Checks the conversion between numbers and little-endian bytes in strings, including signed reads
 * and values wider than the space they are written to.
 */
#include "lib/system/leword.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(LeWord, WordsReadAndWrittenLowByteFirst) {
  const std::string s = "\x34\x12\xFF\xFF"s;
  EXPECT_EQ(LeWordAt(s, 0), 0x1234);
  EXPECT_EQ(LeWordAt(s, 2), 0xFFFF);
  EXPECT_EQ(LeInt16At(s, 2), -1);
  EXPECT_EQ(LeWord(0x1234), "\x34\x12"s);
  EXPECT_EQ(LeWord(-2), "\xFE\xFF"s);
  std::string t(4, '\0');
  // Only the low 16 bits are stored: 0x10203 is cut to 0x0203 and fills positions 1 and 2, leaving
  // its neighbours alone.
  PutLeWord(t, 1, 0x10203);
  EXPECT_EQ(t, "\0\x03\x02\0"s);
}

TEST(LeWord, UnsignedValuesOfOneToFourBytes) {
  const std::string s = "\x01\x02\x03\x84"s;
  EXPECT_EQ(LeUnsignedAt(s, 0, 1), 0x01u);
  EXPECT_EQ(LeUnsignedAt(s, 0, 3), 0x030201u);
  EXPECT_EQ(LeUnsignedAt(s, 0, 4), 0x84030201u);
  EXPECT_EQ(LeBytes(0x84030201u, 4), s);
  EXPECT_EQ(LeBytes(0x84030201u, 2), "\x01\x02"s);
  EXPECT_EQ(LeBytes(static_cast<uint32_t>(-1), 3), "\xFF\xFF\xFF"s);
}

}  // namespace
