/*
 * Checks the making of a new data record for a screen and the later update of its guide from the
 * key fields typed on that screen. BuildBlankDataRecord needs the guide's key parts, an AP table
 * and the entity selectors in place; it fills both the guide and the shared record buffer.
 * UpdateKeyFields then reads the fields back from that buffer, so the second test builds the
 * record before it puts any values.
 */
#include <gtest/gtest.h>

#include "lib/taxdata/aptables.h"
#include "lib/taxdata/fields.h"
#include "lib/taxdata/guidekey.h"
#include "lib/taxdata/recordbuffer.h"
#include "platform/dos/path.h"
#include "tests/lib/taxdata/engine/engine_fixture.h"
#include "tests/support/testenv.h"
#include "tests/support/workstation.h"

namespace {

FieldDef Def(int type, int length, int offset) {
  FieldDef d;
  d.type = static_cast<int16_t>(type);
  d.length = static_cast<int16_t>(length);
  d.offset = static_cast<int16_t>(offset);
  return d;
}

// A screen with a description, sub-number, sequence, extra key and type field.
class NewGuide : public taxfix::EngineTest {
 protected:
  // Two AP entries share screen 5 and differ only in type, so the type alone decides between AP
  // index 7 and 8. Their texts sit at index less 1, hence the factors 6 and 7.
  void SetUp() override {
    WriteControl();
    ResetRecordBufferState();
    ResetAPTableState();
    std::string ap(kAPFileSize, '\0');
    ap[0] = 7;    // entry 1: AP index 7, screen 5, type "A", value 230
    ap[300] = 5;
    ap[600] = 'A';
    PutLE16(ap, 900, 230);
    ap[1] = 8;    // entry 2: AP index 8, screen 5, type " ", value 240
    ap[301] = 5;
    ap[601] = ' ';
    PutLE16(ap, 902, 240);
    ap.replace(1500 + 30 * 6, 30, Fit("SCHEDULE A", 30));
    ap.replace(1500 + 30 * 7, 30, Fit("SCHEDULE PLAIN", 30));
    Write("FD", ap);

    h_.state = "FD";
    h_.screenNo = 5;
    h_.valueSize = 40;
    h_.fieldCount = 5;
    h_.title = Fit("SCREEN FIVE", 30);
    h_.flag = -1;
    // These numbers are positions in fields_ counted from 1: field 2 holds the sub-number, field 5
    // the type. The list must keep the same order.
    h_.descField = 1;
    h_.subNoField = 2;
    h_.seqField = 3;
    h_.keyField = 4;
    h_.typeField = 5;
    fields_ = {Def(1, 12, 1), Def(27, 0, 13), Def(27, 0, 15), Def(27, 0, 17), Def(1, 1, 19)};
    std::string entity(911, ' ');
    // The format character becomes the guide's char23, which the first test expects to be "2".
    entity[269] = '2';
    entity[400] = '\0';  // AP bit selector 0: every entry counts
    SetEntitySelectors(entity);
  }
  ScreenHeader h_;
  std::vector<FieldDef> fields_;
};

// The AP index 1 given to SetBEKeyParts is replaced by the one found through screen and type: 7
// for "A", 8 for code 0, which is matched like a blank type.
TEST_F(NewGuide, BlankRecordCarriesTheKeyAndAPEntry) {
  struct Case {
    std::string type;
    int apIndex, apValue;
    std::string apText, typeField;
  } cases[] = {{"A", 7, 230, "SCHEDULE A", "A"},
               {std::string(1, '\0'), 8, 240, "SCHEDULE PLAIN", ""}};
  for (const Case& c : cases) {
    BEGuide g;
    std::string e = "42", s = "FD";
    ASSERT_EQ(SetBEKeyParts(e, s, 1, "3", 5, c.type, "2", g), 0);
    // Set directly, so that the build starts from code 0 whatever SetBEKeyParts made of it.
    if (c.type == std::string(1, '\0')) g.typeCode = c.type;
    // A leftover value that the build must clear to 0.
    g.keyValue = 99;
    ASSERT_EQ(BuildBlankDataRecord(g, h_, fields_), 0);
    EXPECT_EQ(g.dataLength, 156);
    EXPECT_EQ(g.keyValue, 0);
    EXPECT_EQ(g.apIndex, c.apIndex);
    EXPECT_EQ(g.apValue, c.apValue);
    EXPECT_EQ(g.apText, Fit(c.apText, 30));
    EXPECT_EQ(g.char23, "2");
    EXPECT_EQ(g.char84, "S");
    EXPECT_EQ(g.description, Fit("SCREEN FIVE", 30));
    const std::string& rec = BERecordBuffer();
    ASSERT_EQ(rec.size(), 156u);
    // The head starts with the 14-byte key, packed after the AP index was replaced, then the
    // record length of 116 + 40 = 156 with its low byte first. The AP text follows at offset 23.
    EXPECT_EQ(rec.substr(0, 14), PackBEKey(g));
    EXPECT_EQ(GetLE16(rec, 14), 156);
    EXPECT_EQ(rec.substr(23, 30), Fit(c.apText, 30));
    std::string v;
    GetFld(h_, fields_, 0, 2, v);
    EXPECT_EQ(v, "3");
    GetFld(h_, fields_, 0, 3, v);
    EXPECT_EQ(v, "2");
    GetFld(h_, fields_, 0, 5, v);
    EXPECT_EQ(v, c.typeField);
  }
}

// The rows share one guide and run in order. The second leaves the description empty, which brings
// back the screen title, and a blank type, which leads to AP index 8. The last two fail, so they
// expect the guide exactly as the second row left it: description "X" is not taken over, and
// sub-number 1000 fits the field but not the key.
TEST_F(NewGuide, KeyFollowsTheKeyFields) {
  BEGuide g;
  std::string e = "42", s = "FD";
  ASSERT_EQ(SetBEKeyParts(e, s, 1, "0", 5, "A", "0", g), 0);
  ASSERT_EQ(BuildBlankDataRecord(g, h_, fields_), 0);
  struct Case {
    std::string desc, sub, seq, key, type;
    int result;
    int subNo, seqNo, keyValue, apIndex;
    std::string typeCode, description;
  } cases[] = {
      {"MY COMPANY", "4", "9", "77", "A", 0, 4, 9, 77, 7, "A", "MY COMPANY"},
      {"", "5", "1", "0", "", 0, 5, 1, 0, 8, " ", "SCREEN FIVE"},
      {"X", "5", "1", "0", "Q", -7, 5, 1, 0, 8, " ", "SCREEN FIVE"},  // no AP entry for "Q"
      {"X", "1000", "1", "0", "A", -4, 5, 1, 0, 8, " ", "SCREEN FIVE"},
  };
  for (const Case& c : cases) {
    PutFld(h_, fields_, 0, 1, c.desc);
    PutFld(h_, fields_, 0, 2, c.sub);
    PutFld(h_, fields_, 0, 3, c.seq);
    PutFld(h_, fields_, 0, 4, c.key);
    PutFld(h_, fields_, 0, 5, c.type);
    std::string entity = "42", state = "FD";
    EXPECT_EQ(UpdateKeyFields(g, entity, 5, state, h_, fields_), c.result) << c.sub << c.type;
    EXPECT_EQ(g.subNo, c.subNo);
    EXPECT_EQ(g.seqNo, c.seqNo);
    EXPECT_EQ(g.apIndex, c.apIndex);
    EXPECT_EQ(g.typeCode, c.typeCode);
    EXPECT_EQ(g.description, Fit(c.description, 30));
    if (c.result == 0) {
      EXPECT_EQ(g.keyValue, c.keyValue);
    }
  }
}

}  // namespace
