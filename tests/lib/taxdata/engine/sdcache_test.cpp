/*
 * Checks the cache that keeps screen definitions in expanded memory pages, called stores, so that
 * a later program of the same workstation finds them again. OpenSdfCache comes first;
 * StoreSDFToEMS then places a definition and reports store and offset, SdfCacheEnter records that
 * place under the screen number, and SdfCacheLookup with GetSDFFromEMS brings it back. The number
 * of stores is limited by control field 99. The last tests check the byte forms from which
 * definitions are expanded and in which they are stored.
 */
#include "lib/taxdata/sdcache.h"

#include <gtest/gtest.h>

#include "lib/system/sysctl.h"
#include "platform/ems/handles.h"
#include "tests/support/testenv.h"
#include "tests/support/workstation.h"

namespace {

ScreenHeader Header(int screen, int own, int extra) {
  ScreenHeader h;
  h.state = "FD";
  h.screenNo = static_cast<int16_t>(screen);
  h.recKind = 'F';
  h.fieldCount = static_cast<int16_t>(own);
  h.extraCount = static_cast<int16_t>(extra);
  h.valueSize = 64;
  h.title = Fit("SCREEN " + std::to_string(screen), 30);
  h.layoutCode = 'F';
  h.descField = 1;
  h.subNoField = 2;
  h.typeField = 3;
  h.flags[4] = -1;
  return h;
}

// Values vary with the position in the list, so a definition restored from the wrong place would
// differ from the expected one.
std::vector<FieldDef> Defs(int n) {
  std::vector<FieldDef> v(n);
  for (int i = 0; i < n; ++i) {
    v[i].type = static_cast<int16_t>(14 + i % 3);
    v[i].length = static_cast<int16_t>(i);
    v[i].offset = static_cast<int16_t>(4 * i + 1);
    v[i].char22 = 'c';
    v[i].word23 = static_cast<int16_t>(300 + i);
    v[i].flags[1] = -1;
  }
  return v;
}

// A new program of the same workstation: its own handle table and cache state.
void NextProgram() {
  // Only what a program remembers is reset. The pages and their names stay, which is what lets the
  // next program find the stores.
  ResetEmsHandles();
  ResetSdfCacheState();
  ResetSysCtlState();
}

class SdfCache : public ::testing::Test {
 protected:
  void SetUp() override { Control("4"); }
  // Pages outlive NextProgram, so without this the next test would start with the stores of the
  // last.
  void TearDown() override { ReleaseAllEmsPages(); }
  void Control(const std::string& pages) {
    // The record is written before the reset, so that the new limit is the one read afterwards.
    ws_.WriteControl(testenv::ControlRecord({{99, pages}}));
    NextProgram();
  }
  testenv::Workstation ws_;
  testenv::ScopedEnv ems_{"KELBRY_EMS_PAGES", "8"};
};

int NamedPage(const std::string& name) {
  int h = -1, status = -1;
  AllocateStorePage(h);
  SetHandleName(h, name, status);
  return status;
}

// A name is a fixed prefix, the workstation id filled with blanks to at least two characters, and
// the store number as a single character code. Store 0 thus ends in code 0, which is why its
// expected names are built with an explicit length of 8.
TEST_F(SdfCache, StoreNames) {
  struct Case {
    std::string wsid;
    int n;
    std::string sdf, bew;
  } cases[] = {
      {"01", 0, std::string("LWSDF01\0", 8), std::string("LWBEW01\0", 8)},
      {"01", 2, "LWSDF01\x02", "LWBEW01\x02"},
      {"7", 1, "LWSDF7 \x01", "LWBEW7 \x01"},
      {"0123", 1, "LWSDF0123\x01", "LWBEW0123\x01"},  // the whole id: 0123 never meets 0199
  };
  for (const Case& c : cases) {
    testenv::ScopedEnv w("WSID", c.wsid);
    EXPECT_EQ(EmsHandleName(c.n), c.sdf);
    EXPECT_EQ(BEStoreName(c.n), c.bew);
  }
}

TEST_F(SdfCache, ScreenStoredIsRestoredByTheNextProgram) {
  ASSERT_TRUE(OpenSdfCache("SD:one"));
  const int frame = PageFrameSegment();
  EXPECT_EQ(ReadFarWord(frame, 0), kSdfDirectoryFree);
  int store = -1, offset = -1;
  const ScreenHeader h = Header(12, 3, 2);
  EXPECT_EQ(StoreSDFToEMS(h, Defs(5), store, offset), 0);
  EXPECT_EQ(store, 0);
  // The first store begins with a two-byte count of free bytes and keeps room for the directory,
  // so its first entry lies at 802. In later stores entries start at 2.
  EXPECT_EQ(offset, 802);
  // Storing alone does not make the screen findable; this enters its place in the directory.
  SdfCacheEnter(12, store, offset);

  NextProgram();
  ASSERT_TRUE(OpenSdfCache("SD:one"));
  ASSERT_TRUE(SdfCacheLookup(12, store, offset));
  EXPECT_FALSE(SdfCacheLookup(13, store, offset));
  // Looked up again because the failed search for 13 may have changed store and offset, which the
  // reads below depend on.
  ASSERT_TRUE(SdfCacheLookup(12, store, offset));
  struct Kind {
    // Kind 1 restores the header alone; 2 and 3 also restore the five field definitions.
    int kind;
    size_t fields;
  } kinds[] = {{1, 0}, {2, 5}, {3, 5}};
  for (const Kind& k : kinds) {
    ScreenHeader got;
    std::vector<FieldDef> fields;
    EXPECT_EQ(GetSDFFromEMS(got, fields, store, offset, k.kind), 0);
    EXPECT_EQ(ScreenHeaderBytes(got), ScreenHeaderBytes(h));
    ASSERT_EQ(fields.size(), k.fields) << k.kind;
    for (size_t i = 0; i < fields.size(); ++i)
      EXPECT_EQ(FieldDefBytes(fields[i]), FieldDefBytes(Defs(5)[i]));
  }
  // Free bytes went down by the entry's size.
  EXPECT_EQ(ReadFarWord(PageFrameSegment(), 0), kSdfDirectoryFree - (106 + 5 * 27));
}

// The text given to OpenSdfCache identifies the screen definition file. When it differs from the
// one the stores were made with, their contents are dropped and the first store has its full free
// space again.
TEST_F(SdfCache, ChangedScreenDefinitionFileDropsTheStores) {
  ASSERT_TRUE(OpenSdfCache("SD:one"));
  int store, offset;
  StoreSDFToEMS(Header(5, 1, 0), Defs(1), store, offset);
  SdfCacheEnter(5, store, offset);
  NextProgram();
  ASSERT_TRUE(OpenSdfCache("SD:two"));
  EXPECT_FALSE(SdfCacheLookup(5, store, offset));
  EXPECT_EQ(ReadFarWord(PageFrameSegment(), 0), kSdfDirectoryFree);
}

// A page has 16384 bytes. After two entries the first store is used up to 802 + 11012 = 11814,
// which leaves 4570 and sends the third entry to store 1.
TEST_F(SdfCache, FullStoreMovesOnAndTheLimitStops) {
  ASSERT_TRUE(OpenSdfCache("SD:x"));
  // Entries of 106 + 27 x 200 = 5506 bytes: two fit into each store.
  std::vector<std::pair<int, int>> placed;
  for (int i = 0; i < 6; ++i) {
    int store = -1, offset = -1;
    StoreSDFToEMS(Header(i + 1, 200, 0), Defs(200), store, offset);
    placed.push_back({store, offset});
  }
  EXPECT_EQ(placed[0], (std::pair<int, int>{0, 802}));
  EXPECT_EQ(placed[1], (std::pair<int, int>{0, 802 + 5506}));
  EXPECT_EQ(placed[2], (std::pair<int, int>{1, 2}));
  EXPECT_EQ(placed[3], (std::pair<int, int>{1, 2 + 5506}));
  EXPECT_EQ(placed[4], (std::pair<int, int>{2, 2}));
  EXPECT_EQ(placed[5], (std::pair<int, int>{2, 2 + 5506}));
  EXPECT_EQ(CountEmsStores(), 3);
  // Too large for any page: not stored.
  int store = -1, offset = -1;
  // 106 + 27 x 604 = 16414 bytes exceed a page. The return value is still 0; offset 0 is what
  // tells the caller that nothing was stored.
  EXPECT_EQ(StoreSDFToEMS(Header(9, 604, 0), Defs(604), store, offset), 0);
  EXPECT_EQ(offset, 0);
  // Field 99 = 4 stores: one more, then none.
  for (int i = 0; i < 3; ++i) StoreSDFToEMS(Header(20 + i, 200, 0), Defs(200), store, offset);
  EXPECT_EQ(CountEmsStores(), 4);
  StoreSDFToEMS(Header(30, 200, 0), Defs(200), store, offset);
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(CountEmsStores(), 4);
}

// The limit covers both kinds of store. Two pages named as BE stores use up a field 99 of 2, so
// the cache cannot open and creates no store of its own.
TEST_F(SdfCache, OtherStoresCountAgainstTheLimit) {
  Control("2");
  ASSERT_EQ(NamedPage(BEStoreName(0)), 0);
  ASSERT_EQ(NamedPage(BEStoreName(1)), 0);
  EXPECT_FALSE(OpenSdfCache("SD:x"));
  EXPECT_EQ(FindNamedHandle(EmsHandleName(0)), -1);
  EXPECT_EQ(CountEmsStores(), 2);
}

TEST_F(SdfCache, NoStoresWithoutField99) {
  for (const std::string pages : {"0", "-3", ""}) {
    Control(pages);
    EXPECT_FALSE(OpenSdfCache("SD:x")) << pages;
    EXPECT_EQ(FindNamedHandle(EmsHandleName(0)), -1);
  }
}

// A store that does not exist gives 20005 and an unusable offset 20006. Offset 16300 lies inside
// the page, but the 106-byte header would end at 16406, past 16384.
TEST_F(SdfCache, RestoreFailures) {
  ASSERT_TRUE(OpenSdfCache("SD:x"));
  ScreenHeader h;
  std::vector<FieldDef> f;
  struct Case {
    int store, offset, result;
  } cases[] = {{0, 0, 20006}, {0, 16369, 20006}, {0, -1, 20006}, {7, 802, 20005},
               {0, 16300, 20006}};  // a header that would run past the page
  for (const Case& c : cases)
    EXPECT_EQ(GetSDFFromEMS(h, f, c.store, c.offset, 2), c.result) << c.store << "/" << c.offset;
}

TEST(ExpandFieldDefs, EightByteDefinitions) {
  // Definitions start after 80 bytes, eight bytes each: flag bits, type, length, decimals, a
  // character, an unsigned byte for word23 and a two-byte offset with the low byte first. The flag
  // byte 05 sets flags 0 and 2, and 10 01 is offset 0110 hex. Two definitions make 96 bytes, so
  // asking for three, which need 104, fails.
  std::string rec(80, 'h');
  rec += std::string("\x05\x0E\x00\x02\x41\x07\x10\x01", 8);
  rec += std::string("\x80\x01\x0A\x00\x20\xFF\x00\x00", 8);
  std::vector<FieldDef> fields(2);
  ASSERT_TRUE(ExpandFieldDefs(2, rec, fields));
  const int16_t flags0[8] = {-1, 0, -1, 0, 0, 0, 0, 0};
  for (int b = 0; b < 8; ++b) EXPECT_EQ(fields[0].flags[b], flags0[b]) << b;
  EXPECT_EQ(fields[0].type, 14);
  EXPECT_EQ(fields[0].length, 0);
  EXPECT_EQ(fields[0].decimals, 2);
  EXPECT_EQ(fields[0].char22, 'A');
  EXPECT_EQ(fields[0].word23, 7);
  EXPECT_EQ(fields[0].offset, 0x0110);
  EXPECT_EQ(fields[1].flags[7], -1);
  EXPECT_EQ(fields[1].length, 10);
  EXPECT_EQ(fields[1].word23, 255);
  // A clear bit leaves the word as it was.
  std::vector<FieldDef> preset(1);
  // The value 5 is neither 0 nor -1, so it shows whether the word was written at all.
  preset[0].flags[1] = 5;
  ASSERT_TRUE(ExpandFieldDefs(1, rec, preset));
  EXPECT_EQ(preset[0].flags[1], 5);
  // A record too short for its definitions.
  EXPECT_FALSE(ExpandFieldDefs(3, rec, fields));
}

}  // namespace

namespace {

// The store forms of a header and a field definition: every part at its place, and back.
TEST(StoreForms, HeaderAndFieldDefinition) {
  // With the fields set below, the key field numbers differ from one another, so two swapped
  // places would show up.
  ScreenHeader h = Header(7, 3, 1);
  h.char96 = 'a';
  h.char97 = 'b';
  h.seqField = 4;
  h.keyField = 5;
  const std::string b = ScreenHeaderBytes(h);
  ASSERT_EQ(b.size(), 106u);
  // Flags take two bytes each from offset 60, so flag index 4 is at 68. The description field
  // number stands apart at 58, while sub-number, sequence, key and type follow one another from
  // 98.
  struct Part {
    size_t at;
    std::string bytes;
  } parts[] = {{0, "FD"}, {2, std::string("\x07\x00", 2)}, {4, "F"},
               {9, std::string("\x03\x00\x01\x00", 4)}, {19, Fit("SCREEN 7", 30)},
               {49, "F"}, {58, std::string("\x01\x00", 2)}, {68, std::string("\xFF\xFF", 2)},
               {76, std::string(20, '\0')}, {96, "ab"},
               {98, std::string("\x02\x00\x04\x00\x05\x00\x03\x00", 8)}};
  for (const Part& p : parts) EXPECT_EQ(b.substr(p.at, p.bytes.size()), p.bytes) << p.at;
  EXPECT_EQ(ScreenHeaderBytes(ScreenHeaderFromBytes(b, 0)), b);

  // The second definition has type 15, length 1, word23 301 (2D 01) and offset 5. Eight two-byte
  // flags fill the first 16 bytes, and the single character at 22 puts the last two words on odd
  // offsets.
  FieldDef d = Defs(2)[1];
  const std::string f = FieldDefBytes(d);
  ASSERT_EQ(f.size(), 27u);
  EXPECT_EQ(f.substr(2, 2), std::string("\xFF\xFF", 2));  // flag 2
  EXPECT_EQ(f.substr(16, 6), std::string("\x0F\x00\x01\x00\x00\x00", 6));
  EXPECT_EQ(f[22], 'c');
  EXPECT_EQ(f.substr(23, 4), std::string("\x2D\x01\x05\x00", 4));
  EXPECT_EQ(FieldDefBytes(FieldDefFromBytes(f, 0)), f);
}

}  // namespace
