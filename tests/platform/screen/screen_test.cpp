/*
 * Checks the code page 437 tables and the headless text screen: the adapter answers and row counts
 * that the settings give, how writes clip at the edges, and what a dump contains. The screen is
 * shared state set up from environment variables, so a test first puts these in place and then
 * calls scr::Reset, mostly through Headless. Rows and columns count from 0 in the calls, but the
 * cursor line of a dump counts them from 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/screen/cp437.h"
#include "platform/screen/screen.h"
#include "tests/support/testenv.h"

namespace {

using testenv::ScopedEnv;

// A headless screen with the given settings, reset before and after.
class Headless {
 public:
  Headless(const std::string& display = "colour", const std::string& rows = "25",
           const std::string& dump = "\x01")
      : keys_("KELBRY_KEYS", "/nonexistent-keys"), display_("KELBRY_DISPLAY", display),
        rows_("KELBRY_ROWS", rows), dump_("KELBRY_SCREEN", dump),
        attrs_("KELBRY_SCREEN_ATTRS", "\x01") {
    // The members are built before this body runs, so the reset finds the new settings in place.
    scr::Reset();
  }
  // Members are destroyed after this body, so the reset still runs under the test's own settings.
  ~Headless() { scr::Reset(); }

 private:
  ScopedEnv keys_, display_, rows_, dump_, attrs_;
};

TEST(Cp437, GlyphsRoundTrip) {
  struct Case {
    uint8_t code;
    char32_t glyph;
  };
  for (const Case& c : {Case{0xB1, U'\u2592'}, Case{0xC4, U'\u2500'}, Case{0xCD, U'\u2550'},
                        Case{0xC9, U'\u2554'}, Case{0xDB, U'\u2588'}, Case{0xB0, U'\u2591'},
                        Case{0x82, U'\u00E9'}, Case{0xE1, U'\u00DF'}, Case{0xFA, U'\u00B7'},
                        Case{0x10, U'\u25BA'}, Case{0x7F, U'\u2302'}, Case{'A', U'A'}}) {
    EXPECT_EQ(scr::Cp437ToUnicode(c.code), c.glyph) << int(c.code);
    EXPECT_EQ(scr::UnicodeToCp437(c.glyph), c.code) << int(c.code);
  }
  // Every code but the blanks (0, 32, 255) has its own glyph.
  for (int i = 1; i < 255; ++i) {
    if (i == 32) continue;
    auto back = scr::UnicodeToCp437(scr::Cp437ToUnicode(static_cast<uint8_t>(i)));
    ASSERT_TRUE(back.has_value()) << i;
    EXPECT_EQ(*back, i);
  }
  // The euro sign has no code in the page, so the result is empty rather than a substitute
  // character.
  EXPECT_FALSE(scr::UnicodeToCp437(U'\u20AC').has_value());
  EXPECT_EQ(scr::Cp437ToUtf8("a\xC4\xB1"), "a\xE2\x94\x80\xE2\x96\x92");
}

TEST(Screen, SettingsGiveAdapterAnswersAndRows) {
  struct Case {
    std::string display, rows;
    int videoMode;
    int equipmentVideoBits;
    bool dcc, ega;
    int bufferRows;
  };
  for (const Case& c : {Case{"colour", "25", 3, 2, true, true, 25},
                        Case{"VGA", "50", 3, 2, true, true, 50},
                        Case{"ega", "43", 3, 2, false, true, 43},
                        Case{"cga", "25", 3, 2, false, false, 25},
                        Case{"bw", "25", 2, 2, false, false, 25},
                        Case{"mono", "25", 7, 3, false, false, 25},
                        Case{"colour", "7", 3, 2, true, true, 25},     // out of range
                        Case{"colour", "abc", 3, 2, true, true, 25}}) {
    Headless h(c.display, c.rows);
    EXPECT_TRUE(scr::Headless());
    EXPECT_EQ(scr::VideoMode(), c.videoMode) << c.display;
    // Bits 4 and 5 of the word: 3 stands for monochrome (mode 7), 2 for 80 columns on a colour
    // adapter, which covers modes 2 and 3 alike.
    EXPECT_EQ((scr::EquipmentWord() >> 4) & 3, c.equipmentVideoBits) << c.display;
    EXPECT_EQ(scr::DisplayCombinationAnswered(), c.dcc) << c.display;
    EXPECT_EQ(scr::EgaInfoAnswered(), c.ega) << c.display;
    EXPECT_EQ(scr::Rows(), c.bufferRows) << c.rows;
    EXPECT_EQ(scr::DosConsoleRows(), c.bufferRows);
  }
}

TEST(Screen, CellsClipAtEdges) {
  Headless h("colour", "25");
  // Columns 77 to 79 take a, b and c; the rest is dropped and does not wrap to row 1.
  scr::PutText(0, 77, "abcdef", 0x1F);
  EXPECT_EQ(scr::GetText(0, 76, 4), " abc");
  EXPECT_EQ(scr::GetText(1, 0, 3), "   ");
  EXPECT_EQ(scr::GetCell(0, 79).attr, 0x1F);
  scr::PutCell(25, 0, {'x', 0x70});  // below the last row
  scr::PutCell(-1, 0, {'x', 0x70});
  // Reading outside the screen gives a blank with attribute 07, not the x written there.
  EXPECT_EQ(scr::GetCell(25, 0).ch, ' ');
  EXPECT_EQ(scr::GetCell(25, 0).attr, 0x07);
  // The range runs past column 79 and is cut there; only attributes change, so the c stays.
  scr::SetAttr(0, 78, 2, 85, 0x40);
  EXPECT_EQ(scr::GetCell(0, 79).attr, 0x40);
  EXPECT_EQ(scr::GetCell(0, 79).ch, 'c');
  EXPECT_EQ(scr::GetCell(0, 77).attr, 0x1F);
  scr::Clear(0x17);
  EXPECT_EQ(scr::GetCell(24, 79).attr, 0x17);
  EXPECT_EQ(scr::GetText(0, 76, 4), "    ");
}

TEST(Screen, DumpShowsTextCursorBeepsAndAttributes) {
  testenv::TempDir dir;
  std::string path = dir.path() + "/screen.txt";
  Headless h("colour", "25", path);
  scr::PutText(0, 0, "\xC9\xCD Title", 0x1F);
  scr::PutText(2, 3, "x", 0x70);
  scr::PutCell(3, 0, {0, 0x07});
  scr::SetCursor(4, 9);
  scr::ShowCursor(false);
  scr::Beep();
  scr::Beep();
  scr::BeforeKeyWait();
  std::string dump = testenv::ReadFile(path);
  // Trailing blanks are cut from each row, so the untouched row 1 is an empty line.
  std::string expected = "\xE2\x95\x94\xE2\x95\x90 Title\n\n   x\n";
  // Rows 3 to 24 are empty too: the character 0 put in row 3 shows as a blank.
  for (int i = 3; i < 25; ++i) expected += "\n";
  expected += "cursor: 5,10 hidden\nbeeps: 2\n";
  EXPECT_EQ(dump, expected);

  std::string withAttrs = scr::DumpText(true);
  ASSERT_EQ(withAttrs.rfind(expected, 0), 0u);
  std::string attrs = withAttrs.substr(expected.size());
  EXPECT_EQ(attrs.substr(0, 12), "attributes:\n");
  // Two hex digits per cell: eight cells of 1F for the frame and title, then untouched cells of
  // 07.
  EXPECT_EQ(attrs.substr(12, 20), "1F1F1F1F1F1F1F1F0707");
  // A row takes 160 digits and a newline, so this skips the heading, two rows and three cells to
  // reach the x at row 2, column 3.
  EXPECT_EQ(attrs.substr(12 + 161 * 2 + 6, 2), "70");
  EXPECT_EQ(attrs.size(), 12u + 25 * 161);
}

TEST(Screen, DumpWithAttributesSetting) {
  testenv::TempDir dir;
  std::string path = dir.path() + "/screen.txt";
  // Headless sets this variable itself, so the test builds its own settings instead.
  ScopedEnv attrs("KELBRY_SCREEN_ATTRS", "1");
  ScopedEnv keys("KELBRY_KEYS", "/nonexistent-keys");
  ScopedEnv dump("KELBRY_SCREEN", path);
  scr::Reset();
  scr::PutText(0, 0, "a", 0x4E);
  scr::Close();  // the final screen is dumped too
  std::string text = testenv::ReadFile(path);
  EXPECT_NE(text.find("attributes:\n4E07"), std::string::npos);
  scr::Reset();
}

}  // namespace
