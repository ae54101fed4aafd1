/*
 * Checks how field values travel between text and the bytes of the shared record buffer. A test
 * describes a screen with a header and field definitions, fills BERecordBuffer, then calls PutFld,
 * GetFld or GetScreenValues and compares status, bytes and text. The record is a 116-byte guide
 * head followed by the header's valueSize bytes, so a value size of 40 makes 156 bytes. Field
 * offsets count from 1 within the value part.
 */
#include "lib/taxdata/fields.h"

#include <gtest/gtest.h>

#include <cstring>

#include "lib/taxdata/recordbuffer.h"
#include "lib/taxdata/aptables.h"
#include "lib/taxdata/guidekey.h"
#include "tests/lib/taxdata/engine/engine_fixture.h"

namespace {

using taxfix::Hex;

// With flag3 the amount takes its number of decimals from a format character instead of from the
// definition.
FieldDef Def(int type, int length, int decimals, int offset, bool flag3 = false) {
  FieldDef d;
  d.type = static_cast<int16_t>(type);
  d.length = static_cast<int16_t>(length);
  d.decimals = static_cast<int16_t>(decimals);
  d.offset = static_cast<int16_t>(offset);
  if (flag3) d.flags[2] = -1;
  return d;
}

ScreenHeader Header(int valueSize, int own, int extra) {
  ScreenHeader h;
  h.valueSize = static_cast<int16_t>(valueSize);
  h.fieldCount = static_cast<int16_t>(own);
  h.extraCount = static_cast<int16_t>(extra);
  h.title = "TEST SCREEN";
  return h;
}

// Offset 1 is the first byte after the 116-byte head, which is index 116; hence the 115.
// LocateField supplies the field's length in bytes.
std::string Bytes(const FieldDef& d) {
  return BERecordBuffer().substr(d.offset + 115, LocateField(d));
}

class Fields : public ::testing::Test {
 protected:
  void SetUp() override { ResetRecordBufferState(); ResetAPTableState(); ResetGuideKeyState(); }
};

TEST_F(Fields, PutConvertsByTypeAndGetReadsBack) {
  // The format selector is the entity record's character at offset 269; '2' makes a flagged 1.5 be
  // stored as 150, which is 96 hex.
  const std::string fmt2 = std::string(269, ' ') + "2";
  struct Case {
    FieldDef def;
    std::string format;  // entity record giving the value-format selector ("" = none)
    std::string text;
    int status;
    std::string storedHex;  // "" = the field keeps its bytes
    std::string readBack;
  } cases[] = {
      // 4-byte integers, scaled and rounded half to even
      {Def(14, 0, 2, 0), "", "123.45", 0, "39300000", "123.45"},
      {Def(14, 0, 2, 0), "", "0.125", -109, "0C000000", ".12"},
      {Def(14, 0, 2, 0), "", "0.375", -109, "26000000", ".38"},
      {Def(14, 0, 2, 0), "", "0.1250001", -109, "0D000000", ".13"},
      {Def(14, 0, 2, 0), "", "1", 0, "64000000", "1"},
      {Def(33, 0, 0, 0), "", " -5 ", 0, "FBFFFFFF", "-5"},
      {Def(25, 0, 0, 0), "", "12-", 0, "F4FFFFFF", "-12"},
      {Def(14, 0, 0, 0), "", "2147483647", 0, "FFFFFF7F", "2147483647"},
      {Def(14, 0, 0, 0), "", "-2147483648", 0, "00000080", "-2147483648"},
      {Def(14, 0, 0, 0), "", "2147483647.4", -102, "", "0"},
      {Def(14, 0, 0, 0), "", "-2147483648.2", -102, "", "0"},
      {Def(14, 0, 2, 0), "", "99999999999999999999999", -102, "", "0"},
      {Def(14, 0, 0, 0), "", "12a", -101, "", "0"},
      {Def(14, 0, 0, 0), "", "1.2.3", -101, "", "0"},
      {Def(14, 0, 0, 0), "", "", 0, "00000000", "0"},
      // flag 3: decimals follow the entity's format when writing
      {Def(22, 0, 0, 0, true), fmt2, "1.5", 0, "96000000", "150"},
      // 2-byte integers: the fraction is dropped
      {Def(21, 0, 1, 0), "", "1.5", 0, "0A00", "1"},
      {Def(21, 0, 1, 0), "", "1.25", -109, "0A00", "1"},
      {Def(27, 0, 0, 0), "", "99999", -102, "", "0"},
      {Def(27, 0, 0, 0), "", "-32768", 0, "0080", "-32768"},
      {Def(27, 0, 0, 0), "", "32768", -102, "", "0"},
      {Def(32, 0, 0, 0), "", "7-", 0, "F9FF", "-7"},
      {Def(21, 0, 0, 0), "", "99999999999", -102, "", "0"},
      {Def(23, 0, 0, 0), "", "abc", -101, "", "0"},
      // 8-byte floating point, unscaled
      {Def(24, 0, 2, 0), "", "2.5", 0, "0000000000000440", "2.5"},
      {Def(24, 0, 0, 0), "", "2.5", -109, "0000000000000440", "2.5"},
      {Def(24, 0, 0, 0), "", "-0.25", -109, "000000000000D0BF", "-.25"},
      {Def(24, 0, 0, 0), "", "x", -101, "", "0"},
      // texts, padded with code 0
      {Def(1, 10, 0, 0), "", "ABC  ", 0, "41424300000000000000", "ABC"},
      {Def(1, 10, 0, 0), "", "ABCDEFGHIJKL", -108, "4142434445464748494A", "ABCDEFGHIJ"},
      {Def(13, 3, 0, 0), "", "X", 0, "580000", "X"},
  };
  for (const Case& c : cases) {
    ResetRecordBufferState(); ResetAPTableState(); ResetGuideKeyState();
    if (!c.format.empty()) SetEntitySelectors(c.format);
    const ScreenHeader h = Header(40, 1, 0);
    std::vector<FieldDef> fields{c.def};
    // The offset 0 in the table is only a filler. Left at 0, the field would start on the last
    // byte of the guide head.
    fields[0].offset = 1;
    BERecordBuffer().assign(156, '\0');
    // The buffer was just zeroed, so a refused value leaves zero bytes and the rows with an error
    // read back as "0".
    const std::string before = Bytes(fields[0]);
    EXPECT_EQ(PutFld(h, fields, 0, 1, c.text), c.status) << c.def.type << " " << c.text;
    EXPECT_EQ(Hex(Bytes(fields[0])), c.storedHex.empty() ? Hex(before) : c.storedHex)
        << c.def.type << " " << c.text;
    std::string value = "?";
    EXPECT_EQ(GetFld(h, fields, 0, 1, value), 0);
    EXPECT_EQ(value, c.readBack) << c.def.type << " " << c.text;
  }
}

// Writing takes the decimals from the entity record, but reading takes them from character 23 of
// the record itself. The same stored 150 therefore reads as 1.5 under '2' and as 150 under '0'.
TEST_F(Fields, FlaggedAmountsReadWithTheGuidesFormat) {
  const ScreenHeader h = Header(20, 1, 0);
  std::vector<FieldDef> fields{Def(14, 0, 0, 1, true)};
  for (const auto& [char23, text] : {std::pair<char, std::string>{'2', "1.5"}, {'0', "150"}}) {
    BERecordBuffer().assign(136, '\0');
    BERecordBuffer()[22] = char23;
    // The explicit length keeps the zero bytes. Built from the bare literal, the string would stop
    // after one byte and the record would shrink.
    BERecordBuffer().replace(116, 4, std::string("\x96\0\0\0", 4));
    std::string v;
    EXPECT_EQ(GetFld(h, fields, 0, 1, v), 0);
    EXPECT_EQ(v, text) << char23;
  }
}

// Mode 0 numbers the screen's own fields from 1, and a nonzero mode numbers the extra fields that
// follow them in the list. With two own fields and one extra, number 3 in mode 0 is refused rather
// than running on into the extra field.
TEST_F(Fields, FieldNumbersAndDamagedDefinitions) {
  const ScreenHeader h = Header(20, 2, 1);
  std::vector<FieldDef> fields{Def(1, 4, 0, 1), Def(1, 4, 0, 5), Def(1, 4, 0, 9)};
  struct Case {
    int mode, fieldNo, status;
  } cases[] = {
      {0, 1, 0}, {0, 2, 0}, {0, 3, -100}, {0, 0, -100}, {0, -1, -100},
      {1, 1, 0}, {1, 2, -100}, {7, 1, 0},
  };
  for (const Case& c : cases) {
    BERecordBuffer().assign(136, '\0');
    std::string v;
    EXPECT_EQ(GetFld(h, fields, c.mode, c.fieldNo, v), c.status) << c.mode << "/" << c.fieldNo;
    EXPECT_EQ(PutFld(h, fields, c.mode, c.fieldNo, "AB"), c.status) << c.mode << "/" << c.fieldNo;
  }
  BERecordBuffer().assign(136, '\0');
  ASSERT_EQ(PutFld(h, fields, 1, 1, "XY"), 0);  // the extra field is entry 3
  // Entry 3 has offset 9, so its first byte is at 115 + 9 = 124.
  EXPECT_EQ(BERecordBuffer().substr(124, 2), "XY");

  // A definition that leaves the record, or reaches into the guide head, is refused whole.
  struct Bad {
    // The value part has 20 bytes. A 4-byte integer at offset 19 would end at 22 and an 8-byte
    // number at 14 would end at 21, so both are refused.
    FieldDef def;
  } bad[] = {{Def(1, 30, 0, 1)}, {Def(14, 0, 0, 19)}, {Def(24, 0, 0, 14)}, {Def(1, 4, 0, -40)},
             {Def(1, -3, 0, 1)}, {Def(1, 4, 0, 32767)}};
  for (const Bad& b : bad) {
    std::vector<FieldDef> one{b.def};
    const ScreenHeader h1 = Header(20, 1, 0);
    // Filling with 'z' makes a stray write visible, even one of zero bytes.
    BERecordBuffer().assign(136, 'z');
    const std::string before = BERecordBuffer();
    std::string v;
    EXPECT_EQ(GetFld(h1, one, 0, 1, v), -100) << b.def.offset << "/" << b.def.length;
    EXPECT_EQ(PutFld(h1, one, 0, 1, "1"), -100) << b.def.offset << "/" << b.def.length;
    EXPECT_EQ(BERecordBuffer(), before);
  }
}

// The record holds 90 bytes while both fields lie beyond byte 134. The read extends it to the full
// 116 + 30 = 146, and the added bytes read as zero or empty text.
TEST_F(Fields, ShortRecordIsPaddedBeforeARead) {
  const ScreenHeader h = Header(30, 2, 0);
  std::vector<FieldDef> fields{Def(14, 0, 2, 20), Def(1, 8, 0, 22)};
  BERecordBuffer().assign(90, '\0');
  std::string v = "?";
  EXPECT_EQ(GetFld(h, fields, 0, 1, v), 0);
  EXPECT_EQ(v, "0");
  EXPECT_EQ(GetFld(h, fields, 0, 2, v), 0);
  EXPECT_EQ(v, "");
  EXPECT_EQ(BERecordBuffer().size(), 146u);
}

TEST_F(Fields, ScreenValuesAndTotal) {
  const ScreenHeader h = Header(40, 4, 1);
  std::vector<FieldDef> fields{Def(14, 0, 2, 1), Def(1, 6, 0, 5), Def(13, 2, 0, 11),
                               Def(21, 0, 0, 13), Def(14, 0, 0, 15)};
  // The second flag marks a field for the screen total: 10.25 and -3 give 7.25.
  fields[0].flags[1] = -1;
  fields[3].flags[1] = -1;
  BERecordBuffer().assign(156, '\0');
  ASSERT_EQ(PutFld(h, fields, 0, 1, "10.25"), 0);
  ASSERT_EQ(PutFld(h, fields, 0, 2, "NAME"), 0);
  ASSERT_EQ(PutFld(h, fields, 0, 3, "Q"), 0);
  ASSERT_EQ(PutFld(h, fields, 0, 4, "-3"), 0);
  ASSERT_EQ(PutFld(h, fields, 1, 1, "99"), 0);
  std::vector<std::string> values;
  double total = -1;
  EXPECT_EQ(GetScreenValues(h, fields, 0, values, total), 0);
  // The type 13 field holding "Q" is returned as the character of code 10 hex, not as its text.
  EXPECT_EQ(values, (std::vector<std::string>{"10.25", "NAME", "\x10", "-3"}));
  EXPECT_DOUBLE_EQ(total, 7.25);
  EXPECT_EQ(GetScreenValues(h, fields, 1, values, total), 0);
  EXPECT_EQ(values, (std::vector<std::string>{"99"}));
  // The extra field's 99 is not flagged, and the total starts from zero at each call instead of
  // keeping 7.25.
  EXPECT_DOUBLE_EQ(total, 0);
}

}  // namespace
