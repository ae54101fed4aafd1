/*
 * Builds small AP table files byte by byte, writes them where the library looks them up, and
 * checks the searches and iterators over them. The file has two linked parts: screen entries,
 * which carry an AP index, and per-index data holding text, flags and form. The fixture resets the
 * library's held state before each test, so a table loaded by one test does not answer for the
 * next.
 */
#include "lib/taxdata/aptables.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lib/taxdata/recordbuffer.h"
#include "lib/taxdata/records.h"
#include "lib/taxdata/aptables.h"
#include "lib/taxdata/guidekey.h"
#include "platform/dos/path.h"
#include "tests/lib/taxdata/engine/engine_fixture.h"
#include "tests/support/testenv.h"
#include "tests/support/workstation.h"

namespace {

struct Entry {
  int apIndex, screen;
  char type;
  int apValue;
};
struct Index {
  int apIndex;
  std::string text;
  int flags;
  std::string form;
};

// Entries are stored as parallel columns: AP index from 0, screen from 300, type from 600 and a
// two-byte AP value from 900. The per-index data is addressed by AP index less 1, so index 4 has
// its text at 1590, its flags at 7503 and its form at 7718.
std::string APFile(const std::vector<Entry>& entries, const std::vector<Index>& indexes) {
  std::string f(kAPFileSize, '\0');
  for (size_t i = 0; i < entries.size(); ++i) {
    f[i] = static_cast<char>(entries[i].apIndex);
    f[300 + i] = static_cast<char>(entries[i].screen);
    f[600 + i] = entries[i].type;
    PutLE16(f, 900 + 2 * i, entries[i].apValue);
  }
  for (const Index& x : indexes) {
    f.replace(1500 + 30 * (x.apIndex - 1), 30, Fit(x.text, 30));
    f[7500 + x.apIndex - 1] = static_cast<char>(x.flags);
    f.replace(7700 + 6 * (x.apIndex - 1), 6, Fit(x.form, 6));
  }
  return f;
}

class APTables : public taxfix::EngineTest {
 protected:
  void SetUp() override {
    WriteControl();
    ResetRecordBufferState(); ResetAPTableState(); ResetGuideKeyState();
    Write("FD", APFile({{1, 5, ' ', 0},     // entry 1: screen 5, AP value 0
                        {2, 5, ' ', 210},   // entry 2: same screen, flags lack bit 4
                        {3, 5, ' ', 220},   // entry 3
                        {4, 6, 'A', 230},
                        {4, 7, 'B', 240}},
                       {{1, "FIRST", 0x08, "1120"}, {2, "SECOND", 0x01, "1120S"},
                        {3, "THIRD", 0x08, "4562"}, {4, "FOURTH", 0x00, "k1"}}));
  }
};

// Selector 0 lets entries count whatever their flags, while selector n asks for the bit of value 1
// << n in the flags of the entry's AP index. Selector 3 on screen 5 therefore passes entry 1,
// whose AP value is 0, skips entry 2 with flags 01 and stops at entry 3.
TEST_F(APTables, FindScreenByBitSelector) {
  struct Case {
    int selector;  // code of the entity record's character at offset 400
    int screen;
    std::string type;
    int result, apIndex, apValue;
  } cases[] = {
      {0, 5, "", 0, 2, 210},   // entry 1 counts but its AP value 0 does not end the search
      {3, 5, " ", 0, 3, 220},  // selector 3 needs bit 4 (value 8): entry 2 is skipped
      {0, 6, "A", 0, 4, 230},
      {0, 6, "B", -1, 4, 0},   // no entry for that type code
      {0, 9, "", -1, 0, 0},
      {1, 5, "", -1, 3, 0},    // bit 2 is set nowhere
  };
  for (const Case& c : cases) {
    std::string entity(911, ' ');
    entity[400] = static_cast<char>(c.selector);
    SetEntitySelectors(entity);
    int apIndex = 0, apValue = 0;
    EXPECT_EQ(FindAPScreen("FD", apIndex, c.screen, c.type, apValue), c.result)
        << c.selector << "/" << c.screen;
    if (c.result == 0) {
      EXPECT_EQ(apIndex, c.apIndex);
      EXPECT_EQ(apValue, c.apValue);
    }
  }
}

TEST_F(APTables, EntriesAndIterators) {
  std::string text, formId;
  EXPECT_EQ(GetAPEntry("FD", 2, text, formId), 0);
  EXPECT_EQ(text, "SECOND");
  EXPECT_EQ(formId, "FD1120S");
  EXPECT_EQ(GetAPEntry("FD", 0, text, formId), -1);
  EXPECT_EQ(GetAPEntry("FD", 201, text, formId), -1);

  // pos is the iterator's cursor: it starts at 0 and is carried from call to call. A cursor of 300
  // has used up the 300 entries, so the call returns -1.
  int pos = 0, apIndex = 0;
  std::string type;
  std::vector<int> seen;
  while (NextScreenEntry("FD", 5, pos, type, text, apIndex) == 0) seen.push_back(apIndex);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  pos = 300;
  EXPECT_EQ(NextScreenEntry("FD", 5, pos, type, text, apIndex), -1);

  // Bits count from 0 here, so bit 3 is value 8 and finds indexes 1 and 3. Bit 0 finds 1, 2 and 3
  // but not index 4, whose flags are zero. A valid bit with no match gives -1, a bit outside the
  // byte -2.
  struct Flagged {
    int bit;
    std::vector<int> found;
    int firstResult;
  } flagged[] = {{0, {1, 2, 3}, 0}, {3, {1, 3}, 0}, {0 + 1, {}, -1}, {9, {}, -2}, {-1, {}, -2}};
  for (const Flagged& f : flagged) {
    int index = 0;
    std::vector<int> got;
    int r = NextFlaggedAPEntry("FD", f.bit, index, text, formId);
    EXPECT_EQ(r, f.firstResult) << f.bit;
    while (r == 0) {
      got.push_back(index);
      r = NextFlaggedAPEntry("FD", f.bit, index, text, formId);
    }
    EXPECT_EQ(got, f.found) << f.bit;
  }
  int index = 200;
  EXPECT_EQ(NextFlaggedAPEntry("FD", 0, index, text, formId), -1);

  // screen is both input and output: the call looks for the next screen after the one passed in.
  int screen = 0;
  std::vector<int> screens;
  while (NextAPIndexScreen("FD", 4, type, screen) == 0) screens.push_back(screen);
  EXPECT_EQ(screens, (std::vector<int>{6, 7}));
  EXPECT_EQ(NextAPIndexScreen("FD", 0, type, screen), -2);
  screen = 0;
  EXPECT_EQ(NextAPIndexScreen("FD", 4, type, screen), 0);  // 0 restarts
  EXPECT_EQ(screen, 6);
  EXPECT_EQ(type, "A");

  // The search runs backwards from an AP value to its entry: 240 belongs to the fifth entry, hence
  // AP index 4 as text, screen 7 and type B.
  std::string apText;
  EXPECT_EQ(FindAPValue("FD", 240, apText, screen, type), 0);
  EXPECT_EQ(apText, "4");
  EXPECT_EQ(screen, 7);
  EXPECT_EQ(type, "B");
  EXPECT_EQ(FindAPValue("FD", 250, apText, screen, type), -2);
  EXPECT_EQ(FindAPValue("FD", 100, apText, screen, type), -2);

  // A nonzero index is looked up directly and fills formId. With index 0 the search goes by
  // formId, the state followed by the form, and sets index.
  index = 3;
  EXPECT_EQ(FindAPForm("FD", index, formId, text), 0);
  EXPECT_EQ(formId, "FD4562");
  EXPECT_EQ(text, Fit("THIRD", 30));
  index = 0;
  formId = "FDk1";
  EXPECT_EQ(FindAPForm("FD", index, formId, text), 0);
  EXPECT_EQ(index, 4);
  index = 0;
  formId = "FD9999";
  EXPECT_EQ(FindAPForm("FD", index, formId, text), -1);
  EXPECT_EQ(index, 0);
}

TEST_F(APTables, LoadingIsKeptPerStateAndAFailureIsNotRemembered) {
  std::string text, formId;
  ASSERT_EQ(LoadAPFile("FD"), 0);
  Remove("FD");
  EXPECT_EQ(LoadAPFile("FD"), 0);  // held: not read again
  EXPECT_EQ(GetAPEntry("FD", 1, text, formId), 0);

  EXPECT_NE(LoadAPFile("CA"), 0);  // no such file
  EXPECT_EQ(GetAPEntry("CA", 1, text, formId), -1);
  Write("CA", APFile({{9, 1, ' ', 300}}, {{9, "CALIFORNIA", 0, "100"}}));
  EXPECT_EQ(LoadAPFile("CA"), 0);  // tried again once the file is there
  EXPECT_EQ(GetAPEntry("CA", 9, text, formId), 0);
  EXPECT_EQ(text, "CALIFORNIA");
  // Loading CA took the place of the held FD table, so this call has to go to the disk again.
  EXPECT_NE(LoadAPFile("FD"), 0);  // FD's file is gone now
}

}  // namespace
