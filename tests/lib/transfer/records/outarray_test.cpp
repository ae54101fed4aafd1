// The output array: a key-sorted list over one value buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/transfer/outarray.h"

namespace {

// The values in walk order.
std::vector<std::string> Walk(const OutputArray& a) {
  std::vector<std::string> out;
  // Entries are linked by index and numbered from 1, which leaves 0 free to mark the end of the
  // list and an empty array.
  for (int e = a.head; e != 0; e = a.entries[e].next) out.push_back(OutputValue(a, e));
  return out;
}

// A new entry goes in front of those with the same key, so "2", added later, is walked before "1".
// The bytes compare unsigned: as signed characters, 0x80 would sort before 0x7f.
TEST(OutputArray, WalksInKeyOrderAndTheLastOfEqualKeysFirst) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> inserts;
    std::vector<std::string> walk;
  } cases[] = {
      {"Sorted", {{"B", "b"}, {"A", "a"}, {"C", "c"}}, {"a", "b", "c"}},
      {"EqualKeys", {{"A", "1"}, {"A", "2"}}, {"2", "1"}},
      {"BytesCompareUnsigned", {{"\x80", "high"}, {"\x7f", "low"}}, {"low", "high"}},
      {"Descending", {{"C", "c"}, {"B", "b"}, {"A", "a"}}, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputArray a;
    for (auto& [k, v] : c.inserts) ASSERT_EQ(AddOutputEntry(k, v, a), 0);
    EXPECT_EQ(Walk(a), c.walk);
    EXPECT_EQ(a.count, static_cast<int16_t>(c.inserts.size()));
  }
}

// Screen 2 is stored as 02 00 and screen 256 as 00 01, so the byte comparison puts 256 first. The
// order only has to group the fields of one state, screen and sequence.
TEST(OutputArray, ImportKeysKeepAnOccurrenceTogether) {
  OutputArray a;
  // State, screen, sequence, field; the parts are little-endian, so screen 256 sorts before 2.
  const TransformTarget t[] = {{"FD", 2, 0, 3}, {"CA", 1, 0, 1}, {"FD", 2, 0, 1},
                               {"FD", 256, 0, 1}, {"FD", 2, 1, 1}};
  for (const TransformTarget& k : t) ASSERT_EQ(InsertGuideKey(k, k.state + std::to_string(k.screen) + "." + std::to_string(k.sequence) + "." + std::to_string(k.field), a), 0);
  EXPECT_EQ(Walk(a), (std::vector<std::string>{"CA1.0.1", "FD256.0.1", "FD2.0.1", "FD2.0.3", "FD2.1.1"}));
  const TransformTarget back = TransformTarget::FromBytes(a.entries[a.head].key);
  EXPECT_EQ(back.state, "CA");
  EXPECT_EQ(back.screen, 1);
  EXPECT_EQ(back.field, 1);
}

// Here the number is stored high byte first, 00 02 for 2 and 01 00 for 256, so byte order equals
// numeric order.
TEST(OutputArray, ExportKeysSortTheirNumberNumerically) {
  OutputArray a;
  ASSERT_EQ(InsertOutputField({'D', "FD", 256, "01"}, "256", a), 0);
  ASSERT_EQ(InsertOutputField({'D', "FD", 2, "01"}, "2", a), 0);
  EXPECT_EQ(Walk(a), (std::vector<std::string>{"2", "256"}));
  // The literal is split so that the hex escape does not take in the digits 01, and the length 8
  // keeps the NUL bytes.
  EXPECT_EQ(a.entries[a.head].key, std::string("DFD\x00\x02" "01\x00", 8));
}

TEST(OutputArray, LimitsAreRefused) {
  OutputArray a;
  for (int i = 0; i < kOutputEntries; ++i) {
    ASSERT_EQ(CheckOutputRoom("v", a), 0);
    ASSERT_EQ(AddOutputEntry(std::to_string(i), "v", a), 0);
  }
  // The check only answers whether there is room; adding to a full array is refused too and leaves
  // the count unchanged.
  EXPECT_EQ(CheckOutputRoom("v", a), -1);
  EXPECT_EQ(AddOutputEntry("x", "v", a), -1);
  EXPECT_EQ(a.count, kOutputEntries);

  OutputArray b;
  ASSERT_EQ(AddOutputEntry("A", std::string(32000, 'x'), b), 0);
  // 32000 + 767 = 32767 bytes just fit, one more is refused.
  EXPECT_EQ(CheckOutputRoom(std::string(767, 'x'), b), 0);
  EXPECT_EQ(CheckOutputRoom(std::string(768, 'x'), b), -1);
}

TEST(OutputArray, EmptyValuesAndClearing) {
  OutputArray a;
  ASSERT_EQ(AddOutputEntry("A", "", a), 0);
  EXPECT_EQ(a.entries[1].length, 0);
  EXPECT_TRUE(a.buffer.empty());
  ASSERT_EQ(AddOutputEntry("B", "bb", a), 0);
  // Start positions count from 1, and the empty first value took no space in the buffer.
  EXPECT_EQ(a.entries[2].start, 1);
  ASSERT_EQ(ClearOutputArray(a), 0);
  EXPECT_EQ(a.head, 0);
  EXPECT_EQ(a.count, 0);
  ASSERT_EQ(AddOutputEntry("Z", "z", a), 0);
  EXPECT_EQ(a.head, 1);
  // After clearing, numbering starts at 1 again, and the reused entry must not keep its old link
  // to entry 2.
  EXPECT_EQ(a.entries[1].next, 0);
  EXPECT_EQ(Walk(a), (std::vector<std::string>{"z"}));
}

}  // namespace
