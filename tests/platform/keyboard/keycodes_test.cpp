/*
 * Checks the three ways keys come in: terminal byte sequences through Decode, key names through
 * ParseKeyName, and whole scripts through ParseScript. They all end in the same Key, a character
 * with a PC scan code, so the expected values are built with the same two helpers. Decode takes
 * one key at a time from the front of its input and reports how many bytes it used, which the
 * caller removes before calling again. KeyCode goes the other way, from a Key to the string a
 * program reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard/keyboard.h"

namespace {

using kbd::Key;

Key Ch(uint8_t ch, uint8_t scan) { return Key{ch, scan}; }
// Character 0 marks a key that has a scan code but no character, such as an arrow or a function
// key.
Key Ext(uint8_t scan) { return Key{0, scan}; }

// used is the number of bytes the key takes from the front of the input, which may be fewer than
// bytes holds: of two Esc bytes one is used.
struct DecodeCase {
  std::string bytes;
  Key key;
  size_t used;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of DecodeCase.
// Control bytes are written as numbers, so that a failure message does not send escape sequences
// to the terminal.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  for (unsigned char b : c.bytes) *os << (b < 32 || b > 126 ? "\\x" + std::to_string(b) : std::string(1, b));
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, SequenceGivesPcKey) {
  const DecodeCase& c = GetParam();
  Key key;
  bool ok = false;
  // The extra "x" proves that Decode stops at the end of the sequence: ESC [ A x must report 3,
  // not 4. Since final is false, it also proves that a complete sequence is not held back for more
  // input.
  EXPECT_EQ(kbd::Decode(c.bytes + "x", false, key, ok), c.used);
  ASSERT_TRUE(ok);
  EXPECT_EQ(key.ch, c.key.ch);
  EXPECT_EQ(key.scan, c.key.scan);
}

// The number after the semicolon is 1 plus Shift 1, Alt 2 and Ctrl 4, so 2, 3 and 5 are the single
// modifiers. F1 is 59 alone, 84 with Shift, 94 with Ctrl and 104 with Alt; F10 lies nine higher in
// each row, so Shift-F10 is 93. Shift leaves an arrow at its plain code. The literal "\x1B" "5" is
// split because the hex escape would otherwise swallow the 5.
INSTANTIATE_TEST_SUITE_P(
    Terminal, DecodeTest,
    ::testing::Values(
        // Plain characters and control keys.
        DecodeCase{"a", Ch('a', 30), 1}, DecodeCase{"Q", Ch('Q', 16), 1},
        DecodeCase{"\r", Ch(13, 28), 1}, DecodeCase{"\t", Ch(9, 15), 1},
        DecodeCase{"\x7F", Ch(8, 14), 1}, DecodeCase{"\x08", Ch(8, 14), 1},
        DecodeCase{"\x13", Ch(19, 31), 1},  // Ctrl-S
        // CSI and SS3 forms.
        DecodeCase{"\x1B[A", Ext(72), 3}, DecodeCase{"\x1BOB", Ext(80), 3},
        DecodeCase{"\x1B[C", Ext(77), 3}, DecodeCase{"\x1B[D", Ext(75), 3},
        DecodeCase{"\x1B[H", Ext(71), 3}, DecodeCase{"\x1B[F", Ext(79), 3},
        DecodeCase{"\x1BOH", Ext(71), 3}, DecodeCase{"\x1B[1~", Ext(71), 4},
        DecodeCase{"\x1B[4~", Ext(79), 4}, DecodeCase{"\x1B[2~", Ext(82), 4},
        DecodeCase{"\x1B[3~", Ext(83), 4}, DecodeCase{"\x1B[5~", Ext(73), 4},
        DecodeCase{"\x1B[6~", Ext(81), 4}, DecodeCase{"\x1B[Z", Ext(15), 3},
        DecodeCase{"\x1BOP", Ext(59), 3}, DecodeCase{"\x1BOS", Ext(62), 3},
        DecodeCase{"\x1B[15~", Ext(63), 5}, DecodeCase{"\x1B[21~", Ext(68), 5},
        DecodeCase{"\x1B[24~", Ext(134), 5}, DecodeCase{"\x1B[[A", Ext(59), 4},
        DecodeCase{"\x1BOM", Ch(13, 28), 3},
        // Modifiers: Shift, Alt, Ctrl on function and navigation keys.
        DecodeCase{"\x1B[1;2P", Ext(84), 6}, DecodeCase{"\x1B[1;5P", Ext(94), 6},
        DecodeCase{"\x1B[1;3P", Ext(104), 6}, DecodeCase{"\x1B[21;2~", Ext(93), 7},
        DecodeCase{"\x1B[21;5~", Ext(103), 7}, DecodeCase{"\x1B[1;5H", Ext(119), 6},
        DecodeCase{"\x1B[1;5F", Ext(117), 6}, DecodeCase{"\x1B[1;5D", Ext(115), 6},
        DecodeCase{"\x1B[6;5~", Ext(118), 6}, DecodeCase{"\x1B[1;2A", Ext(72), 6},
        DecodeCase{"\x1BO5P", Ext(94), 4},
        // ESC before a character is Alt with it.
        DecodeCase{"\x1Bx", Ext(45), 2}, DecodeCase{"\x1BH", Ext(35), 2},
        DecodeCase{"\x1B" "5", Ext(124), 2}, DecodeCase{"\x1B\x1B", Ch(27, 1), 1},
        // UTF-8 typed characters become their CP437 codes.
        DecodeCase{"\xC3\xA9", Ch(0x82, 0), 2}, DecodeCase{"\xC2\xA3", Ch(0x9C, 0), 2}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) {
      // gtest allows just letters, digits and underscores in these names, so the bytes cannot
      // serve; the index counts from 0 through the list above.
      return "Case" + std::to_string(info.index);
    });

// A used of 0 asks the caller to keep the bytes and read more, and final says that no more will
// come. A lone ESC thus waits at first and becomes the Esc key when final, while the unfinished
// ESC [ 1 ; 5 is dropped whole, 5 bytes without a key. C3 can begin a UTF-8 character and waits;
// FF cannot and is used up at once.
TEST(Decode, WaitsForRestOfSequenceUnlessFinal) {
  struct Case {
    std::string bytes;
    bool final;
    size_t used;
    bool ok;
    Key key;
  };
  for (const Case& c : {Case{"\x1B", false, 0, false, {}}, Case{"\x1B", true, 1, true, Ch(27, 1)},
                        Case{"\x1B[", false, 0, false, {}}, Case{"\x1B[1;5", false, 0, false, {}},
                        Case{"\x1B[1;5", true, 5, false, {}}, Case{"\xC3", false, 0, false, {}},
                        Case{"\x1B[99~", false, 5, false, {}},  // unknown: used up, no key
                        Case{"\xFF", false, 1, false, {}}, Case{"\x1B[?", true, 3, false, {}}}) {
    Key key;
    // ok starts as true, so the cases without a key show that Decode clears it.
    bool ok = true;
    EXPECT_EQ(kbd::Decode(c.bytes, c.final, key, ok), c.used) << c.bytes.size();
    EXPECT_EQ(ok, c.ok);
    if (ok) {
      EXPECT_EQ(key, c.key);
    }
  }
}

TEST(Decode, StreamOfSequencesDecodesInOrder) {
  std::string input = "a\x1B[A\x1BOP\r\x1Bx";
  std::vector<Key> keys;
  while (!input.empty()) {
    Key key;
    bool ok = false;
    size_t used = kbd::Decode(input, true, key, ok);
    // A used of 0 would leave the input as it is and the loop would never end, so the test stops
    // here instead.
    ASSERT_GT(used, 0u);
    // Bytes that make no key are still removed below; they just add nothing to the list.
    if (ok) keys.push_back(key);
    input.erase(0, used);
  }
  EXPECT_EQ(keys, (std::vector<Key>{Ch('a', 30), Ext(72), Ext(59), Ch(13, 28), Ext(45)}));
}

TEST(KeyNames, NamesGiveBiosCodes) {
  struct Case {
    std::string name;
    Key key;
  };
  // Case does not matter, and "+" joins a modifier as "-" does. F11 and F12 are 133 and 134 and do
  // not follow F10 at 68. The Alt digits run from 1 at 120 to 9, with 0 last at 129. Shift-a
  // changes the character to A but keeps scan code 30.
  for (const Case& c : {
           Case{"F1", Ext(59)}, Case{"f10", Ext(68)}, Case{"F11", Ext(133)},
           Case{"F12", Ext(134)}, Case{"Shift-F1", Ext(84)}, Case{"Ctrl-F10", Ext(103)},
           Case{"Alt-F2", Ext(105)}, Case{"Enter", Ch(13, 28)}, Case{"Esc", Ch(27, 1)},
           Case{"Tab", Ch(9, 15)}, Case{"Shift-Tab", Ext(15)}, Case{"Backspace", Ch(8, 14)},
           Case{"Space", Ch(' ', 57)}, Case{"Up", Ext(72)}, Case{"Down", Ext(80)},
           Case{"Left", Ext(75)}, Case{"Right", Ext(77)}, Case{"Home", Ext(71)},
           Case{"End", Ext(79)}, Case{"PgUp", Ext(73)}, Case{"PgDn", Ext(81)},
           Case{"Ins", Ext(82)}, Case{"Del", Ext(83)}, Case{"Ctrl-End", Ext(117)},
           Case{"Ctrl-Home", Ext(119)}, Case{"Ctrl-PgUp", Ext(132)},
           Case{"Ctrl-S", Ch(19, 31)}, Case{"ctrl+s", Ch(19, 31)}, Case{"Alt-X", Ext(45)},
           Case{"Alt-H", Ext(35)}, Case{"Alt-Q", Ext(16)}, Case{"Alt-S", Ext(31)},
           Case{"Alt-1", Ext(120)}, Case{"Alt-0", Ext(129)}, Case{"y", Ch('y', 21)},
           Case{"#", Ch('#', 4)}, Case{"Shift-a", Ch('A', 30)}}) {
    std::vector<Key> out;
    ASSERT_TRUE(kbd::ParseKeyName(c.name, out)) << c.name;
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], c.key) << c.name;
  }
  // Refused are function keys outside F1 to F12, known keys that have no code with that modifier,
  // unknown modifiers or names, and a modifier with no key after it.
  for (const std::string bad : {"F13", "F0", "Ctrl-Esc", "Alt-Tab", "Hyper-X", "Foo", "Ctrl-"}) {
    std::vector<Key> out;
    EXPECT_FALSE(kbd::ParseKeyName(bad, out)) << bad;
  }
}

TEST(KeyScript, ParsesNamesTextAndComments) {
  std::vector<Key> keys;
  std::string error;
  // Blanks, tabs and line ends separate the words, and "#" starts a comment that runs to the end
  // of its line. Quoted text gives one key for each character, with \" for a quote mark, so the
  // "a\"b" in the script becomes three keys.
  ASSERT_TRUE(kbd::ParseScript("# start\nF10  Enter\n\"a\\\"b\" Alt-X # end\n\t\"\xC3\xA9\"", keys,
                               error))
      << error;
  EXPECT_EQ(keys, (std::vector<Key>{Ext(68), Ch(13, 28), Ch('a', 30), Ch('"', 40), Ch('b', 48),
                                    Ext(45), Ch(0x82, 0)}));
}

TEST(KeyScript, ReportsErrorsWithLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  for (const Case& c : {Case{"F1\nBogus", "line 2: unknown key name \"Bogus\""},
                        Case{"\"abc", "line 1: text in quotes is not closed"},
                        Case{"\"ab\ncd\"", "line 1: text in quotes runs past the end of the line"},
                        Case{"\"\xE2\x82\xAC\"", "line 1: character \xE2\x82\xAC has no PC code"}}) {
    std::vector<Key> keys;
    std::string error;
    EXPECT_FALSE(kbd::ParseScript(c.text, keys, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(KeyCode, AsInkeyGaveIt) {
  // A key without a character becomes two bytes, zero and the scan code; 59 is the code of ";".
  // The length 2 is needed because the literal would end at the zero. A key with a character gives
  // that alone and loses its scan code.
  EXPECT_EQ(kbd::KeyCode(Ext(59)), std::string("\0;", 2));
  EXPECT_EQ(kbd::KeyCode(Ch(13, 28)), "\r");
}

}  // namespace

TEST(KeyScript, DisketteChangesStandBetweenTheKeys) {
  std::vector<kbd::Key> keys;
  std::vector<kbd::DisketteChange> changes;
  std::string error;
  // at is the number of keys that stand before the change: one Enter before the first, two before
  // the second. The drive letter is raised to upper case, and nothing after "=" gives an empty
  // folder.
  ASSERT_TRUE(kbd::ParseScript("Enter Disk-A=disk2 Enter disk-b= \"Y\"", keys, changes, error)) << error;
  ASSERT_EQ(keys.size(), 3u);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].at, 1u);
  EXPECT_EQ(changes[0].drive, 'A');
  EXPECT_EQ(changes[0].folder, "disk2");
  EXPECT_EQ(changes[1].at, 2u);
  EXPECT_EQ(changes[1].drive, 'B');
  EXPECT_EQ(changes[1].folder, "");
  // Where no diskette change can happen, the word is refused.
  std::vector<kbd::Key> only;
  // This overload has no list for changes, so it must fail and not drop the word silently.
  EXPECT_FALSE(kbd::ParseScript("Disk-A=x", only, error));
  kbd::DisketteChange c;
  // A diskette word needs "Disk-", exactly one letter and "="; here the letter is absent, doubled
  // or a digit, or the dash is missing.
  for (const char* word : {"Disk-", "Disk-AB=x", "Disk-1=x", "Diskette"}) EXPECT_FALSE(kbd::ParseDisketteWord(word, c)) << word;
}
