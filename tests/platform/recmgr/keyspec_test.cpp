// The create buffer built from a readable description.
#include <gtest/gtest.h>

#include "platform/recmgr/keyspec.h"
#include "platform/recmgr/recmgr.h"

using namespace recmgr;

namespace {

TEST(EncodeSpec, FileSpecificationAndPageSize) {
  struct Row {
    FileDesc desc;
    int page;
  };
  const KeyDesc oneSeg{{{1, 2}}};
  // With a page size of 0, EncodeSpec picks one. The variable record of 1002 bytes needs 16 + 1002
  // + 6 + 4 = 1028 and so moves on to 1536, while 9000 bytes end at 4096. The 2048 in the last row
  // is given and is kept.
  std::vector<Row> rows = {
      {{102, 0, 8, {KeyDesc{{{1, 2}, {3, 2}, {5, 2}}}}}, 512},   // 3 x 8 + 102 + 6 = 132
      {{1002, 0, 0, {KeyDesc{{{1, 2}, {3, 2}}}}}, 1024},         // 16 + 1002 + 6: exactly 1024
      {{998, 0, kFileVariable, {KeyDesc{{{1, 2}, {3, 2}}}}}, 1024},
      {{1002, 0, kFileVariable, {KeyDesc{{{1, 2}, {3, 2}}}}}, 1536},  // the variable part's 4
      {{9000, 0, 0, {oneSeg}}, 4096},
      {{10, 2048, 0, {oneSeg}}, 2048},
  };
  for (const Row& r : rows) {
    std::string b = EncodeSpec(r.desc);
    SCOPED_TRACE(r.desc.recordLength);
    // One block for the file and one for each segment of the single key: three segments make 4 x
    // 16 = 64 bytes.
    ASSERT_EQ(b.size(), static_cast<size_t>(kSpecSize * (1 + r.desc.keys[0].segments.size())));
    EXPECT_EQ(GetU16(b, 0), r.desc.recordLength);
    EXPECT_EQ(GetU16(b, 2), r.page);
    EXPECT_EQ(GetU16(b, 4), 1);
    EXPECT_EQ(GetU32(b, 6), 0u);
    EXPECT_EQ(GetU16(b, 10), r.desc.fileFlags);
  }
}

TEST(EncodeSpec, KeysSegmentsFlagsAndTypes) {
  FileDesc d{20, 1024, 0,
             {KeyDesc{{{1, 4, 0, kTypeInteger}, {5, 2, kKeyDescending}, {9, 3}}, kKeyDuplicates},
              KeyDesc{{{12, 4, 0, kTypeAutoInc}}}}};
  std::string b = EncodeSpec(d);
  ASSERT_EQ(b.size(), 5u * kSpecSize);
  EXPECT_EQ(GetU16(b, 4), 2);
  struct Seg {
    int pos, len, flags, type;
  };
  // Flags of the key are repeated on its segments, the segmented flag is set on all but the last
  // one, and the extended flag appears where a type is given.
  const Seg want[] = {{1, 4, kKeyDuplicates | kKeySegmented | kKeyExtended, kTypeInteger},
                      {5, 2, kKeyDuplicates | kKeySegmented | kKeyDescending, 0},
                      {9, 3, kKeyDuplicates, 0},
                      {12, 4, kKeyExtended, kTypeAutoInc}};
  for (int i = 0; i < 4; ++i) {
    size_t at = kSpecSize * (i + 1);
    SCOPED_TRACE(i);
    EXPECT_EQ(GetU16(b, at), want[i].pos);
    EXPECT_EQ(GetU16(b, at + 2), want[i].len);
    EXPECT_EQ(GetU16(b, at + 4), want[i].flags);
    EXPECT_EQ(static_cast<unsigned char>(b[at + 10]), want[i].type);
    // The bytes around the type, offsets 6 to 9 and 11 to 15 of the block, must stay zero.
    EXPECT_EQ(b.substr(at + 6, 4) + b.substr(at + 11, 5), std::string(9, '\0'));
  }
  // What the parser reads back of it.
  FileDef def;
  ASSERT_EQ(ParseSpec(b, def), 0);
  ASSERT_EQ(def.keys.size(), 2u);
  EXPECT_EQ(def.keys[0].segs.size(), 3u);
  EXPECT_TRUE(def.keys[0].duplicates);
  // The key length is the sum of its segments: 4 + 2 + 3.
  EXPECT_EQ(def.keys[0].length, 9);
  EXPECT_TRUE(def.keys[1].autoInc);
}

}  // namespace
