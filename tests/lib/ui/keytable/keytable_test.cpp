/*
 * Checks the table that maps key codes to values and labels, and the key bar built from it. Keys
 * enter through SetFunctionKeys or SetKey, are looked up with KeyValue and are drawn in slot order
 * by KeyBarText. The table is shared by the whole program, so the fixture empties it before and
 * after each test. The last test moves the table through a byte area and back, which fixes the
 * layout of a saved key.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "tests/support/ui_fixture.h"

namespace {

using testenv::HeadlessUi;

class KeyTableTest : public ::testing::Test {
 protected:
  // The screen is set up here and not in a constructor, because ui_ must exist first.
  void SetUp() override {
    ResetKeyTable();
    InitScreen();
  }
  void TearDown() override { ResetKeyTable(); }
  HeadlessUi ui_;
};

TEST_F(KeyTableTest, FunctionKeysFromLabelList) {
  SetFunctionKeys("Help,,,,Accept,Select");
  // F-key n has the value 58 + n, so F1 is 59, F5 is 63 and F6 is 64. A slot without a label holds
  // value 0 and a code of two zero bytes.
  for (int n = 1; n <= 10; ++n) {
    bool defined = n == 1 || n == 5 || n == 6;
    EXPECT_EQ(KeySlot(n).value, defined ? 58 + n : 0) << n;
    EXPECT_EQ(KeySlot(n).code, defined ? ExtendedKeyCode(58 + n) : std::string(2, '\0')) << n;
  }
  EXPECT_EQ(KeyBarText(), " F1=Help F5=Accept F6=Select");
  EXPECT_EQ(KeyValue(ExtendedKeyCode(63)), 63);
  EXPECT_EQ(KeyValue(ExtendedKeyCode(60)), 0);
  // A shorter list later leaves the keys it no longer names inactive.
  SetFunctionKeys("Help");
  EXPECT_EQ(KeyBarText(), " F1=Help");
  // Labels hold 12 characters, so this one of 13 loses its final s. The seven commas before it
  // place it on F8.
  SetFunctionKeys(",,,,,,,Ctrl+F8=Fonts");
  EXPECT_EQ(KeySlot(8).label, "Ctrl+F8=Font");
  EXPECT_EQ(KeyBarText(), " F8=Ctrl+F8=Font");
}

TEST_F(KeyTableTest, SetKeyChoosesSlotsAndBarOrder) {
  SetFunctionKeys("Help");
  SetKey(CharKeyCode('\r'), 13, "Enter=Go");
  SetKey(CharKeyCode('\x1B'), 27, "Esc=Back");
  // Code 60 belongs to F2, so the key lands in slot 2 whatever value it is given.
  SetKey(ExtendedKeyCode(60), 5, "Two");
  SetKey(ExtendedKeyCode(73), 73, "PgUp");
  SetKey("x", 120, "x=Mark");
  EXPECT_EQ(KeySlot(kSlotEnter).value, 13);
  EXPECT_EQ(KeySlot(kSlotEsc).value, 27);
  EXPECT_EQ(KeySlot(2).value, 5);
  EXPECT_EQ(KeySlot(13).code, ExtendedKeyCode(73));
  // A one-character code is stored with a blank behind it, and the lookup accepts both forms.
  EXPECT_EQ(KeySlot(14).code, "x ");
  EXPECT_EQ(KeyValue("x"), 120);
  EXPECT_EQ(KeyValue("x "), 120);
  EXPECT_EQ(KeyBarText(), " Enter=Go Esc=Back F1=Help F2=Two PgUp x=Mark");
  // Relabelling a key keeps its slot.
  SetKey(ExtendedKeyCode(73), 74, "Prev");
  EXPECT_EQ(KeySlot(13).value, 74);
  EXPECT_EQ(KeySlot(13).label, "Prev        ");
  EXPECT_EQ(KeySlot(15).value, 0);
}

TEST_F(KeyTableTest, RemovingKeepsOtherKeysWithoutGaps) {
  // The five keys fill slots 13 to 17, the first ones after the fixed keys.
  for (int i = 0; i < 5; ++i) {
    SetKey(std::string(1, static_cast<char>('a' + i)), 100 + i, std::string("K") + char('a' + i));
  }
  // Value 0 removes the key. Those behind it move down one slot with their values, so e still
  // answers 104 from slot 16.
  SetKey("b", 0, "");
  EXPECT_EQ(KeySlot(13).code, "a ");
  EXPECT_EQ(KeySlot(14).code, "c ");
  EXPECT_EQ(KeySlot(15).code, "d ");
  EXPECT_EQ(KeySlot(16).code, "e ");
  EXPECT_EQ(KeySlot(17).value, 0);
  EXPECT_EQ(KeySlot(17).code, std::string(2, '\0'));
  EXPECT_EQ(KeyValue("b"), 0);
  EXPECT_EQ(KeyValue("e"), 104);
  EXPECT_EQ(KeyBarText(), " Ka Kc Kd Ke");
  // Removing an F-key or Enter empties its own slot only.
  SetFunctionKeys("Help,Two");
  SetKey(ExtendedKeyCode(59), 0, "");
  EXPECT_EQ(KeySlot(1).value, 0);
  EXPECT_EQ(KeySlot(2).value, 60);
}

TEST_F(KeyTableTest, BlankLabelHidesActiveKey) {
  SetKey("a", 1, "A");
  SetKey("q", 2, " quiet");
  SetKey("z", 3, "Z");
  EXPECT_EQ(KeyBarText(), " A Z");
  EXPECT_EQ(KeyValue("q"), 2);
}

TEST_F(KeyTableTest, FullRangeOverwritesLastSlot) {
  // Slots 13 to 35 take 23 keys, A to W. A further key replaces the last one, so W is no longer
  // found.
  for (int i = 0; i < 23; ++i) SetKey(std::string(1, static_cast<char>('A' + i)), i + 1, "L");
  EXPECT_EQ(KeySlot(35).code, "W ");
  SetKey("z", 99, "Z");
  EXPECT_EQ(KeySlot(35).code, "z ");
  EXPECT_EQ(KeySlot(35).value, 99);
  EXPECT_EQ(KeyValue("W"), 0);
}

TEST_F(KeyTableTest, BarIsCutTo80) {
  // Each label takes 12 columns with its blank, so ten would need 120.
  for (int i = 0; i < 10; ++i) SetKey(std::string(1, static_cast<char>('a' + i)), i + 1, "Label123456");
  EXPECT_EQ(KeyBarText().size(), 80u);
}

TEST_F(KeyTableTest, SaveClearRestoreAndShow) {
  SetFunctionKeys("Help,,,,,,,,,Quit");
  SetKey("x", -2, "Mark");
  std::string area;
  // With 0 the table is copied and stays active, while the 1 used further down also empties it.
  SaveKeys(area, 0);
  ASSERT_EQ(area.size(), static_cast<size_t>(kKeySaveAreaBytes));
  // A saved key takes 16 bytes: two of code, twelve of label and two of value, low byte first. For
  // F1 both code and value show 59 as a semicolon. The explicit length is needed because the
  // literal contains zero bytes.
  EXPECT_EQ(area.substr(0, 16), std::string("\0;Help        ;\0", 16));
  // Slot 13 starts after twelve entries of 16 bytes, and -2 is stored as FE FF.
  EXPECT_EQ(area.substr(12 * 16, 16), std::string("x Mark        \xFE\xFF", 16));
  EXPECT_EQ(KeyValue("x"), -2);

  SaveKeys(area, 1);
  EXPECT_EQ(KeyValue(ExtendedKeyCode(59)), 0);
  EXPECT_EQ(KeyBarText(), "");
  // PutText counts from 0, so this fills screen row 24, which RestoreKeys must blank while it
  // redraws the bar on row 25.
  scr::PutText(23, 0, "status text", 0x71);
  RestoreKeys(area);
  EXPECT_EQ(KeyValue("x"), -2);
  std::string bar = " F1=Help F10=Quit Mark";
  EXPECT_EQ(HeadlessUi::Row(25), bar + std::string(80 - bar.size(), ' '));
  EXPECT_EQ(HeadlessUi::Attr(25, 1), 0x30);
  EXPECT_EQ(HeadlessUi::Row(24), std::string(80, ' '));
  EXPECT_EQ(HeadlessUi::Attr(24, 1), 0x70);
}

}  // namespace
