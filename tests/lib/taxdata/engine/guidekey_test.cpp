/*
 * Checks the guide key from its parts to its packed bytes and back, the checking of parts typed by
 * a user of the library, and the scope that limits which keys are wanted. SetBEKeyParts fills a
 * BEGuide, PackBEKey turns it into 14 bytes, and SetBEKeyBounds gives the lowest and highest guide
 * of the scope last set with SetBEGuideScope. That scope is shared state, so it is switched off
 * again after use. The single-bit helpers are tested here too.
 */
#include "lib/taxdata/guidekey.h"

#include <gtest/gtest.h>

#include "lib/taxdata/bits.h"
#include "tests/lib/taxdata/engine/engine_fixture.h"

namespace {

using taxfix::Hex;

// Leaves kind at its default, so a caller that needs a certain kind has to set it afterwards.
BEGuide Guide(const std::string& entity, const std::string& state, int ap, int sub, int screen,
              const std::string& type, int seq) {
  BEGuide g;
  g.entityNo = entity;
  g.state = state;
  g.apIndex = static_cast<int16_t>(ap);
  g.subNo = static_cast<int16_t>(sub);
  g.screenNo = static_cast<int16_t>(screen);
  g.typeCode = type;
  g.seqNo = static_cast<int16_t>(seq);
  return g;
}

// The key is the letter G, four bytes of entity number, two of state, one of AP index, two of
// sub-number, one of screen, one of type and two of sequence. Numbers go high byte first, so
// comparing keys as bytes orders non-negative numbers by value: 999 is 03E7. An entity of -5 is
// stored as FFFFFFFB and comes back as 1000000000 - 5 = 999999995.
TEST(GuideKey, PackAndUnpack) {
  struct Case {
    BEGuide guide;
    std::string hex;           // the packed key
    std::string entityBack;    // entity number as unpacked
  } cases[] = {
      {Guide("123456789", "FD", 1, 0, 5, " ", 0), "4707" "5BCD15" "4644" "01" "0000" "05" "20" "0000",
       "123456789"},
      {Guide("000000042", "CA", 255, 999, 255, "A", 999),
       "47" "0000002A" "4341" "FF" "03E7" "FF" "41" "03E7", "000000042"},
      {Guide("  -5", "NY", 3, 1, 2, "B", 3), "47" "FFFFFFFB" "4E59" "03" "0001" "02" "42" "0003",
       "999999995"},
      {Guide("999999999", "FD", 2, 0, 0, " ", 9999), "47" "3B9AC9FF" "4644" "02" "0000" "00" "20" "270F",
       "999999999"},
  };
  for (const Case& c : cases) {
    BEGuide g = c.guide;
    g.kind = "X";  // the kind is not used: a packed key is always a guide's
    const std::string key = PackBEKey(g);
    EXPECT_EQ(Hex(key), c.hex) << c.guide.entityNo;
    BEGuide back;
    EXPECT_EQ(UnpackBEKey(key, back), 0);
    EXPECT_EQ(back.kind, "G");
    EXPECT_EQ(back.entityNo, c.entityBack);
    EXPECT_EQ(back.state, c.guide.state);
    EXPECT_EQ(back.apIndex, c.guide.apIndex);
    EXPECT_EQ(back.subNo, c.guide.subNo);
    EXPECT_EQ(back.screenNo, c.guide.screenNo);
    EXPECT_EQ(back.typeCode, c.guide.typeCode);
    EXPECT_EQ(back.seqNo, c.guide.seqNo);
  }
}

// Entity and state are rewritten in place in trimmed form, the entity filled with zeros to nine
// digits. A refused entity does not reach the guide, whereas a number above its limit is stored
// along with the error code. Values below the lowest are raised without an error: AP index 0
// becomes 1, sub-number -3 becomes 0. An empty type becomes a blank.
TEST(GuideKey, SetParts) {
  struct Case {
    std::string entity, state;
    int ap;
    std::string sub;
    int screen;
    std::string type, seq;
    int result;
    std::string entityBack, stateBack;
    std::string guideEntity;  // what the guide holds afterwards
    int apStored, subStored, screenStored, seqStored;
    std::string typeStored;
  } cases[] = {
      {" 12 ", " FD ", 3, "4", 5, "A", "6", 0, "000000012", "FD", "000000012", 3, 4, 5, 6, "A"},
      {"1234567890", "FD", 1, "0", 1, "", "0", -1, "1234567890", "FD", "000000001", 1, 0, 1, 0, " "},
      {"0", "FD", 1, "0", 1, " ", "0", -1, "000000000", "FD", "000000001", 1, 0, 1, 0, " "},
      {"7", "FDX", 1, "0", 1, " ", "0", -2, "000000007", "FDX", "000000007", 1, 0, 1, 0, " "},
      {"7", "FD", 0, "-3", -1, " ", "-9", 0, "000000007", "FD", "000000007", 1, 0, 0, 0, " "},
      {"7", "FD", 256, "0", 1, " ", "0", -3, "000000007", "FD", "000000007", 256, 0, 1, 0, " "},
      {"7", "FD", 1, "1000", 1, " ", "0", -4, "000000007", "FD", "000000007", 1, 1000, 1, 0, " "},
      {"7", "FD", 1, "0", 300, " ", "0", -5, "000000007", "FD", "000000007", 1, 0, 300, 0, " "},
      {"7", "FD", 1, "0", 1, " ", "1000", -6, "000000007", "FD", "000000007", 1, 0, 1, 1000, " "},
      // several parts out of range: the last one found wins
      {"7", "FD", 256, "1000", 1, " ", "1000", -6, "000000007", "FD", "000000007", 256, 1000, 1,
       1000, " "},
  };
  for (const Case& c : cases) {
    BEGuide g;
    // A known entity is put in first, so that the rows with result -1 can show it was left in
    // place.
    g.entityNo = "000000001";
    g.state = "FD";
    std::string entity = c.entity, state = c.state;
    EXPECT_EQ(SetBEKeyParts(entity, state, c.ap, c.sub, c.screen, c.type, c.seq, g), c.result)
        << c.entity << "/" << c.sub << "/" << c.seq;
    EXPECT_EQ(entity, c.entityBack);
    EXPECT_EQ(state, c.stateBack);
    EXPECT_EQ(g.kind, "G");
    EXPECT_EQ(g.entityNo, c.guideEntity);
    EXPECT_EQ(g.apIndex, c.apStored);
    EXPECT_EQ(g.subNo, c.subStored);
    EXPECT_EQ(g.screenNo, c.screenStored);
    EXPECT_EQ(g.seqNo, c.seqStored);
    EXPECT_EQ(g.typeCode, c.typeStored);
  }
  // The result is worked out afresh at every call.
  BEGuide g;
  std::string e = "5", s = "FD";
  EXPECT_EQ(SetBEKeyParts(e, s, 1, "0", 1, " ", "1000", g), -6);
  EXPECT_EQ(SetBEKeyParts(e, s, 1, "0", 1, " ", "1", g), 0);
}

// A part of the scope that is zero or blank leaves that part and the finer ones open, from the
// lowest to the highest value. The exception is a screen, which fixes the sub-number even at 0.
// The type counts only together with a screen, so "A" with screen 0 has no effect.
TEST(GuideKey, ScopeAndBounds) {
  const std::string lo2(2, '\0'), hi2(2, '\xFF');
  struct Case {
    int active;
    std::string entity, state;
    int ap, sub, screen;
    std::string type;
    BEGuide first, last;  // key parts of the bounds (seqNo given 77 by the caller)
  } cases[] = {
      {0, "000000012", "FD", 1, 1, 1, "A",
       Guide("000000001", lo2, 0, 0, 0, std::string(1, '\0'), 77),
       Guide("999999999", hi2, 255, 999, 255, std::string(1, '\xFF'), 77)},
      {1, "000000012", "FD", 0, 0, 0, "",
       Guide("000000012", "FD", 0, 0, 0, std::string(1, '\0'), 77),
       Guide("000000012", "FD", 255, 999, 255, std::string(1, '\xFF'), 77)},
      {1, "000000012", "  ", 4, 1, 1, "A",  // no state: nothing below the entity is scoped
       Guide("000000012", lo2, 0, 0, 0, std::string(1, '\0'), 77),
       Guide("000000012", hi2, 255, 999, 255, std::string(1, '\xFF'), 77)},
      {1, "000000012", "FD", 4, 0, 0, "A",
       Guide("000000012", "FD", 4, 0, 0, std::string(1, '\0'), 77),
       Guide("000000012", "FD", 4, 999, 255, std::string(1, '\xFF'), 77)},
      {1, "000000012", "FD", 4, 0, 9, "",  // a screen scopes the sub-number too
       Guide("000000012", "FD", 4, 0, 9, std::string(1, '\0'), 77),
       Guide("000000012", "FD", 4, 0, 9, std::string(1, '\xFF'), 77)},
      {1, "000000012", "FD", 4, 2, 9, "B",
       Guide("000000012", "FD", 4, 2, 9, "B", 0), Guide("000000012", "FD", 4, 2, 9, "B", 9999)},
  };
  for (const Case& c : cases) {
    SetBEGuideScope(c.active, c.entity, c.state, c.ap, c.sub, c.screen, c.type);
    for (int i = 0; i < 2; ++i) {
      BEGuide g;
      // The caller's sequence number survives unless the scope reaches down to the type; only then
      // do the bounds set it to 0 and 9999.
      g.seqNo = 77;
      EXPECT_EQ(SetBEKeyBounds(i == 0 ? "F" : "L", g), 0);
      const BEGuide& want = i == 0 ? c.first : c.last;
      // Comparing packed keys covers the parts that make up a key in one go, including types of
      // code 0 and FF that would not print.
      EXPECT_EQ(Hex(PackBEKey(g)), Hex(PackBEKey(want))) << c.active << c.state << c.ap << i;
    }
  }
  // A key outside any scoped part is outside the scope.
  SetBEGuideScope(1, "000000012", "FD", 4, 0, 0, "");
  // Sub-number, screen and type are open in this scope, so 7, 7 and Z lie inside. The three guides
  // below differ in entity, state and AP index in turn, each of which is fixed.
  BEGuide g = Guide("000000012", "FD", 4, 7, 7, "Z", 1);
  g.kind = "G";
  EXPECT_TRUE(GuideInScope(g));
  for (BEGuide out : {Guide("000000013", "FD", 4, 0, 0, " ", 0), Guide("000000012", "CA", 4, 0, 0, " ", 0),
                      Guide("000000012", "FD", 5, 0, 0, " ", 0)}) {
    out.kind = "G";
    EXPECT_FALSE(GuideInScope(out)) << out.entityNo << out.state << out.apIndex;
  }
  g.kind = "E";
  EXPECT_FALSE(GuideInScope(g));
  SetBEGuideScope(0, "", "", 0, 0, 0, "");
}

// Bits are numbered from 1 at the low end, so bit 3 has value 4. Numbers outside 1 to 8 act on bit
// 8: 9, 0 and -1 each give 128. Any nonzero on sets the bit, and clearing bit 3 of FF leaves FB.
TEST(Bits, SetAndTest) {
  struct Case {
    int bit;
    int before;
    int on;
    int after;
  } cases[] = {
      {1, 0, -1, 1}, {2, 0, 1, 2}, {3, 0, -1, 4}, {4, 0, -1, 8}, {7, 0, -1, 64},
      {8, 0, -1, 128}, {9, 0, -1, 128}, {0, 0, -1, 128}, {-1, 0, -1, 128},
      {3, 0xFF, 0, 0xFB}, {1, 0x03, 0, 0x02}, {4, 0x08, -1, 0x08},
  };
  for (const Case& c : cases) {
    std::string byte(1, static_cast<char>(c.before));
    const std::string got = SetBit(c.bit, byte, c.on);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>(got[0]), c.after) << c.bit << "/" << c.before;
    std::string result = got;
    int expected = c.on ? -1 : 0;
    EXPECT_EQ(BitIsSet(c.bit, result), expected) << c.bit;
  }
  std::string empty;
  // The changed byte is the return value; the argument is only brought to one character, so it
  // holds code 0 and not 4.
  EXPECT_EQ(SetBit(3, empty, -1), std::string(1, '\x04'));
  EXPECT_EQ(empty, std::string(1, '\0'));  // the caller's empty text became code 0
  std::string top(1, '\x80');
  EXPECT_EQ(BitIsSet(9, top), -1);
  std::string none;
  EXPECT_EQ(BitIsSet(1, none), 0);
  EXPECT_EQ(none, std::string(1, '\0'));
}

}  // namespace
