/*
 * Drives the line editor with key scripts and compares the returned text, the reported key and the
 * number of beeps. Most cases are rows of one parameterised test, which puts a value on the
 * screen, lets InputField read it from there and edits it. The remaining tests pass the starting
 * value through FormattedText or check how the field is placed and coloured. The screen has to be
 * initialised before any text is put on it.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/ui/keytable.h"
#include "lib/ui/lineedit.h"
#include "lib/ui/screen_output.h"
#include "tests/support/ui_fixture.h"

namespace {

using testenv::HeadlessUi;

// One editing case. The name becomes part of the test name, so it must be unique and made of
// letters and digits. The last two members have defaults, so a plain case can stop after the beep
// count.
struct EditCase {
  std::string name;
  std::string picture;
  int width;
  std::string shown;   // what the screen holds at the field before the edit
  std::string keys;    // the key script
  std::string result;
  int key;
  int beeps;
  int mode = kShowPlain;
  std::string keysLeft = "";  // keys the editor must not have taken ("" = none left)
};

// GoogleTest finds this overload through the namespace of EditCase and prints the name in place of
// raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class LineEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditTest, EditsField) {
  const EditCase& c = GetParam();
  // The keys that must stay unread follow the real script, so an editor that reads too far is
  // caught.
  HeadlessUi ui(c.keys + " " + c.keysLeft);
  InitScreen();
  ResetKeyTable();
  // The nine commas put the label on F10, which makes it a table key with value 68.
  SetFunctionKeys(",,,,,,,,,Done");
  // PutText counts from 0 and InputField from 1, so both address row 5, column 10.
  scr::PutText(4, 9, c.shown, 0x07);
  // An arbitrary start value shows that the editor sets the key itself, also when it reports 0.
  int key = 12345;
  std::string result = InputField(5, 10, c.width, 2, c.mode, c.picture, key);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(key, c.key);
  EXPECT_EQ(scr::BeepCount(), c.beeps);
  EXPECT_EQ(kbd::KeyAvailable(), !c.keysLeft.empty());
}

// Enter reports 0 and F10 reports 68, or -68 in the negating mode while the cursor is at the first
// position. F10 cuts a number at the cursor but keeps a text: 5 typed over 0.00 gives .05, while
// abcdefghij stays whole. In the beep case 12345 would become 123.45, six characters for a width
// of 5, so the field is edited again. In a mask, 12/3 less two characters leaves 1, and typing 99
// gives 19/9, returned as 199.
INSTANTIATE_TEST_SUITE_P(
    Pictures, LineEditTest,
    ::testing::Values(
        // Numeric fields: the last digits become the decimals; right-justified.
        EditCase{"TwoDecimalsDigits", "2", 8, "", "\"12345\" Enter", "  123.45", 0, 0},
        EditCase{"TwoDecimalsPoint", "2", 8, "", "\"1.5\" Enter", "    1.50", 0, 0},
        EditCase{"OverShownValue", "2", 8, "    0.00", "\"12345\" Enter", "  123.45", 0, 0},
        EditCase{"TableKeyCutsNumber", "2", 8, "    0.00", "\"5\" F10", "     .05", 68, 0},
        EditCase{"AnyDecimals", "N", 6, "", "\"-2.50\" Enter", " -2.50", 0, 0},
        EditCase{"TooLongBeepsAndEditsAgain", "2", 5, "", "\"12345\" Enter Home \"1\" Enter",
                 "  .01", 0, 1},
        EditCase{"InvalidBeepsAndEditsAgain", "N", 5, "", "\"1x\" Enter Home \"12\" Enter",
                 "   12", 0, 1},
        // Text fields: Enter cuts at the cursor, except at the first position.
        EditCase{"EnterMidCuts", "", 10, "abcdefghij", "Right Right Right Enter", "abc", 0, 0},
        EditCase{"EnterAtStartKeeps", "", 10, "abcdefghij", "Enter", "abcdefghij", 0, 0},
        EditCase{"TableKeyKeepsText", "", 10, "abcdefghij", "Right F10", "abcdefghij", 68, 0},
        EditCase{"NegatedAtStart", "", 5, "ab", "F10", "ab", -68, 0, kInputNegateAtStart},
        EditCase{"NotNegatedLater", "", 5, "ab", "Right F10", "ab", 68, 0, kInputNegateAtStart},
        // Masks: fixed characters skipped and removed; letters refused.
        EditCase{"MaskSkipsSlashes", "'##/##/##'", 8, "", "\"123456\" Enter", "123456", 0, 0},
        EditCase{"MaskRefusesLetters", "'##/##/##'", 8, "", "\"12ab56\" Enter \"123456\" Enter",
                 "123456", 0, 1},
        EditCase{"MaskBackspaceOverSlash", "'##/##/##'", 8, "",
                 "\"123\" Backspace Backspace \"99\" Enter", "199", 0, 0},
        EditCase{"MaskBackspaceKeepsLayout", "'##/##/##'", 8, "",
                 "\"123456\" Home Right Backspace Enter", "23456", 0, 0},
        // Cursor movement and editing keys.
        EditCase{"Backspace", "", 6, "", "\"abc\" Backspace F10", "ab", 68, 0},
        EditCase{"BackspaceAtStart", "", 6, "abc", "Backspace F10", "abc", -68, 0,
                 kInputNegateAtStart},
        EditCase{"Del", "", 6, "abcdef", "Right Del F10", "acdef", 68, 0},
        EditCase{"Ins", "", 6, "abcde", "Right Ins F10", "a bcde", 68, 0},
        EditCase{"InsFullBeeps", "", 6, "abcdef", "Right Ins F10", "abcdef", 68, 1},
        EditCase{"End", "", 6, "ab", "End \"c\" F10", "abc", 68, 0},
        EditCase{"LeftAtStartStays", "", 6, "ab", "Left \"x\" F10", "xb", 68, 0},
        EditCase{"HomeThenType", "", 6, "abc", "End Home \"z\" F10", "zbc", 68, 0},
        EditCase{"ExtraTypingBeeps", "", 3, "", "\"abcd\" Enter", "abc", 0, 1},
        EditCase{"DelPastEndBeeps", "", 2, "", "\"ab\" Del F10", "ab", 68, 1},
        // Letters of the picture.
        EditCase{"AutoExit", "A", 3, "", "\"abc\"", "abc", 0, 0, kShowPlain, "Enter"},
        EditCase{"Upper", "U", 5, "", "\"abC\" Enter", "ABC", 0, 0},
        EditCase{"NoTyping", "O", 5, "abc", "\"zz\" Enter", "abc", 0, 0},
        EditCase{"KeepBlanks", "C", 5, "", "\"ab\" F10", "ab   ", 68, 0},
        EditCase{"CountVarious", "D", 8, "", "\"v\" Enter", "       1", 0, 0},
        EditCase{"CountNumber", "D", 8, "", "\"37\" Enter", "       1", 0, 0},
        EditCase{"CountNone", "D", 8, "", "\"n\" Enter", "      -1", 0, 0},
        EditCase{"None", "H", 5, "", "\"No\" Enter", "-1", 0, 0}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

TEST(LineEdit, CheckOnlyModeTakesFormattedText) {
  struct Case {
    std::string picture, text, result;
    int key;
  };
  // A refused value returns an empty text and key -1. With two decimals 12345.5 would need eight
  // characters, and the field has six.
  for (const Case& c : {Case{"N", "abc", "", -1}, Case{"2", "12.5", " 12.50", 0},
                        Case{"2", "12345.5", "", -1}, Case{"", "abc", "abc", 0}}) {
    // The script is empty, because this mode must finish without reading a key.
    HeadlessUi ui("");
    InitScreen();
    ScreenOutput().FormattedText = c.text;
    int key = 7;
    EXPECT_EQ(InputField(3, 3, 6, 2, kFormatForEdit, c.picture, key), c.result) << c.text;
    EXPECT_EQ(key, c.key) << c.text;
    EXPECT_EQ(scr::BeepCount(), 0);
    // The text is used up by the call, so it cannot leak into the next field.
    EXPECT_EQ(ScreenOutput().FormattedText, "");
  }
}

TEST(LineEdit, HiddenFieldShowsAsterisks) {
  HeadlessUi ui("\"xyz\" Enter");
  InitScreen();
  ScreenOutput().FormattedText = "pw";
  scr::PutText(2, 2, "secret", 0x07);  // not read back: the value comes from FormattedText
  int key = 0;
  // Typing xyz replaces the preset pw completely, and the true text is returned although only
  // asterisks are shown.
  EXPECT_EQ(InputField(3, 3, 6, 2, kShowPlain, "I", key), "xyz");
  EXPECT_EQ(HeadlessUi::Text(3, 3, 6), "***   ");
}

TEST(LineEdit, FieldPlaceIsCorrected) {
  HeadlessUi ui("\"abcdefghij\" Enter");
  InitScreen();
  int key = 0;
  // Row 0 becomes row 1; from column 75 the width is cut to 5.
  EXPECT_EQ(InputField(0, 75, 20, 2, kShowPlain, "", key), "abcde");
  // Six columns are read to show that nothing was written past the five of the field.
  EXPECT_EQ(HeadlessUi::Text(1, 75, 6), "abcde ");
  // Ten characters are typed into five places, and each of the last five beeps.
  EXPECT_EQ(scr::BeepCount(), 5);
}

TEST(LineEdit, ShowsResultInClass) {
  HeadlessUi ui("\"7.\" Enter");
  InitScreen();
  int key = 0;
  // The fourth argument is the class, 3 here, and it decides the colour of the finished value. A
  // point without digits after it is filled up to 7.00.
  EXPECT_EQ(InputField(5, 10, 6, 3, kShowPlain, "2", key), "  7.00");
  EXPECT_EQ(HeadlessUi::Text(5, 10, 6), "  7.00");
  EXPECT_EQ(HeadlessUi::Attr(5, 10), 0x4F);
}

}  // namespace
