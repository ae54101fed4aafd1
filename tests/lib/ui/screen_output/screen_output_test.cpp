/*
 * Drives the screen output layer on a headless screen, from display detection through titles,
 * fields, status and entity lines to saved rectangles and the message trace. A test sets up a
 * HeadlessUi, writes the control fields its text depends on, calls InitScreen where the colour
 * table matters, and reads characters and attributes back. HeadlessUi counts rows and columns from
 * 1 while scr::PutText counts from 0. An attribute byte is background times 16 plus foreground.
 * Trace level and filter live in shared objects, so tests set them just before sending the message
 * they should affect.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/system/wiring.h"
#include "lib/ui/screen_output.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "tests/support/ui_fixture.h"

namespace {

using testenv::HeadlessUi;
using testenv::ScopedEnv;

// One display set-up and what InitScreen must make of it. The fourth character of video picks the
// type: "1" or "2" forces that type even on a colour display, while "3" followed by "X" keeps the
// detected one, so "   3X" gives 7 on colour and 5 on ega.
struct SetupCase {
  const char* display;   // KELBRY_DISPLAY
  const char* rows;      // KELBRY_ROWS
  std::string video;     // control field 2
  int displayType;
  int screenRows;
  ColourPair class2;
};

void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.display << " [" << c.video << "]"; }

class InitScreenTest : public ::testing::TestWithParam<SetupCase> {};

TEST_P(InitScreenTest, DetectsDisplayAndFillsColourTable) {
  const SetupCase& c = GetParam();
  // Environment and control field must both be in place before InitScreen, since its result
  // depends on them.
  ScopedEnv display("KELBRY_DISPLAY", c.display);
  ScopedEnv rows("KELBRY_ROWS", c.rows);
  HeadlessUi ui;
  ui.WriteControlFile({{2, c.video}});
  EXPECT_EQ(InitScreen(), c.displayType);
  EXPECT_EQ(ScreenOutput().DisplayType, c.displayType);
  EXPECT_EQ(ScreenOutput().ScreenRows, c.screenRows);
  // Class 2 stands for the whole table because its colours differ between the colour,
  // black-and-white and monochrome set-ups.
  EXPECT_EQ(ScreenOutput().ColourTable[2].fg, c.class2.fg);
  EXPECT_EQ(ScreenOutput().ColourTable[2].bg, c.class2.bg);
}

INSTANTIATE_TEST_SUITE_P(
    Displays, InitScreenTest,
    ::testing::Values(
        // Detected VGA capped at 3 without the "X"; character 4 "9" or blank detects.
        SetupCase{"colour", "43", "   9", 3, 25, {11, 1}},
        SetupCase{"colour", "43", "", 3, 25, {11, 1}},
        // With "X" the detected type stands and EGA/VGA take the DOS row count.
        SetupCase{"colour", "43", "   3X", 7, 43, {11, 1}},
        SetupCase{"ega", "50", "   3X", 5, 50, {11, 1}},
        SetupCase{"cga", "43", "   3X", 3, 25, {11, 1}},
        // Monochrome and black-and-white adapters, detected or set.
        SetupCase{"mono", "25", "", 1, 25, {1, 0}},
        SetupCase{"bw", "25", "", 2, 25, {7, 1}},
        SetupCase{"colour", "25", "   1", 1, 25, {1, 0}},
        SetupCase{"colour", "43", "   2X", 2, 25, {7, 1}}),
    [](const ::testing::TestParamInfo<SetupCase>& info) {
      return "Case" + std::to_string(info.index);
    });

TEST(DisplayQuestions, AnswerAsTheAdapterDid) {
  struct Case {
    const char* display;
    int colour, mode, detected;
  };
  // True is -1. Only mono answers 0 and mode 7; the black-and-white adapter still counts as colour
  // equipment, but in mode 2.
  for (const Case& c : {Case{"colour", -1, 3, 7}, Case{"ega", -1, 3, 5}, Case{"cga", -1, 3, 3},
                        Case{"bw", -1, 2, 2}, Case{"mono", 0, 7, 1}}) {
    ScopedEnv display("KELBRY_DISPLAY", c.display);
    HeadlessUi ui;
    EXPECT_EQ(IsColourEquipment(), c.colour) << c.display;
    EXPECT_EQ(BiosVideoMode(), c.mode) << c.display;
    EXPECT_EQ(DetectDisplayType(), c.detected) << c.display;
  }
}

TEST(TitleLine, JoinsProductAndScreenTitleCentredInShade) {
  HeadlessUi ui;
  ui.WriteControlFile({{151, "Kelbry Tax"}, {152, " Manager"}});
  std::string withTitle = TitleLine("Multi-Calc  ");
  // The trailing blanks of the argument are dropped and one blank is put on either side. The text
  // is then 34 characters long, which leaves 23 shade characters on both sides of the 80 columns.
  std::string text = " Kelbry Tax Manager \xC4\xC4 Multi-Calc ";
  ASSERT_EQ(withTitle.size(), 80u);
  size_t at = (80 - text.size()) / 2;
  EXPECT_EQ(withTitle, std::string(at, '\xB1') + text + std::string(80 - at - text.size(), '\xB1'));

  std::string plain = TitleLine("");
  EXPECT_NE(plain.find(" Kelbry Tax Manager "), std::string::npos);
  EXPECT_EQ(plain.find('\xC4'), std::string::npos);

  std::string longTitle = TitleLine(std::string(100, 'x'));
  // The product part with its separator takes 23 characters, so 55 of the 100 x's fit into the 78
  // inner columns. Columns 1 and 80 keep their shade.
  EXPECT_EQ(longTitle.substr(1, 78), " Kelbry Tax Manager \xC4\xC4 " + std::string(55, 'x'));
  EXPECT_EQ(longTitle[0], '\xB1');
  EXPECT_EQ(longTitle[79], '\xB1');
}

TEST(ShowScreenTitle, ClearsAndDrawsTitleBar) {
  HeadlessUi ui;
  ui.WriteControlFile({{151, "Kelbry"}});
  InitScreen();
  // Zero-based row 5, column 5 is the cell read back below as row 6, column 6, so the junk must be
  // gone in both character and colour.
  scr::PutText(5, 5, "junk", 0x4F);
  ShowScreenTitle("Demo");
  EXPECT_EQ(HeadlessUi::Row(1), TitleLine("Demo"));
  EXPECT_EQ(HeadlessUi::Attr(1, 1), 0x30);  // class 4: black on cyan
  EXPECT_EQ(HeadlessUi::Row(6), std::string(80, ' '));
  EXPECT_EQ(HeadlessUi::Attr(6, 6), 0x70);  // class 1: black on white
  EXPECT_EQ(scr::BorderColour(), 0);        // DisplayType 3: no border change
}

TEST(DisplayField, ModesChooseColoursAndTargets) {
  HeadlessUi ui;
  InitScreen();
  DisplayField(3, 10, 5, 3, kShowPlain, "", "ab");
  EXPECT_EQ(HeadlessUi::Text(3, 10, 6), "ab    ");
  EXPECT_EQ(HeadlessUi::Attr(3, 10), 0x4F);  // class 3: 15 on 4
  EXPECT_EQ(scr::CursorRow(), 0);
  EXPECT_EQ(scr::CursorCol(), 1);
  EXPECT_FALSE(scr::CursorVisible());

  DisplayField(4, 1, 2, 3, kShowBlink, "", "x");
  // Blinking sets the top bit of the attribute, turning 0x4F into 0xCF.
  EXPECT_EQ(HeadlessUi::Attr(4, 1), 0xCF);
  DisplayField(5, 1, 2, 3, kShowHidden, "", "x");
  // Hidden text is written with the foreground equal to the background, here 4 on 4.
  EXPECT_EQ(HeadlessUi::Attr(5, 1), 0x44);
  // Mode 6 with the same class keeps the hidden colours last set; another class sets its own.
  DisplayField(6, 1, 2, 3, kShowKeepColours, "", "x");
  EXPECT_EQ(HeadlessUi::Attr(6, 1), 0x44);
  DisplayField(7, 1, 2, 7, kShowKeepColours, "", "x");
  EXPECT_EQ(HeadlessUi::Attr(7, 1), 0x71);

  std::string value = "12.345";
  // Format-only mode writes the result back into the caller's string and leaves the screen alone,
  // which is why a variable is passed here instead of a literal.
  DisplayField(8, 1, 8, 3, kFormatOnly, "2", value);
  EXPECT_EQ(value, "   12.35");
  EXPECT_EQ(HeadlessUi::Text(8, 1, 8), std::string(8, ' '));
  // The edit mode leaves its result in the shared FormattedText, padded to the width of 4, and
  // draws nothing either.
  DisplayField(8, 1, 4, 3, kFormatForEdit, "", "abc");
  EXPECT_EQ(ScreenOutput().FormattedText, "abc ");
  EXPECT_EQ(HeadlessUi::Text(8, 1, 8), std::string(8, ' '));

  // Off the right edge: clipped, nothing wraps.
  DisplayField(9, 78, 5, 1, kShowPlain, "", "abcde");
  // A field of width 5 starting at column 78 has only columns 78 to 80, so "de" is dropped and row
  // 10 stays blank.
  EXPECT_EQ(HeadlessUi::Text(9, 78, 3), "abc");
  EXPECT_EQ(HeadlessUi::Text(10, 1, 2), "  ");
}

TEST(StatusMessage, WritesCapitalsAndRewritesKeyLine) {
  struct Case {
    std::string message;
    std::string status;
    std::string keys;
  };
  // A leading escape character selects the " Esc=Cancel" key line and does not appear in the
  // status text. Without it the key line is blanked.
  for (const Case& c : {Case{"\x1B" "press esc", "PRESS ESC", " Esc=Cancel"},
                        Case{"saving file", "SAVING FILE", ""}}) {
    HeadlessUi ui;
    InitScreen();
    // Zero-based row 24 is the key line, row 25. Filling it first proves that the whole row is
    // rewritten, even when there are no keys to show.
    scr::PutText(24, 0, std::string(80, 'k'), 0x07);
    StatusMessage(c.message);
    EXPECT_EQ(HeadlessUi::Row(24), " " + c.status + std::string(79 - c.status.size(), ' '));
    EXPECT_EQ(HeadlessUi::Attr(24, 2), 0x71);
    std::string keys = c.keys;
    keys.resize(80, ' ');
    EXPECT_EQ(HeadlessUi::Row(25), keys);
    EXPECT_EQ(HeadlessUi::Attr(25, 1), 0x30);
  }
}

TEST(StatusRightMessage, KeepsWidestTextUntilStatusMessage) {
  HeadlessUi ui;
  InitScreen();
  // The result is the text length plus one: 9 + 1 = 10. The text begins at column 80 - 10 = 70
  // with a blank on either side.
  EXPECT_EQ(StatusRightMessage("Searching"), 10);
  EXPECT_EQ(HeadlessUi::Text(24, 70, 11), " Searching ");
  // The shorter text still uses the remembered width of 10, so the rest of "Searching" is
  // overwritten with blanks.
  EXPECT_EQ(StatusRightMessage("50%"), 10);
  EXPECT_EQ(HeadlessUi::Text(24, 70, 11), " 50%       ");
  EXPECT_EQ(HeadlessUi::Attr(24, 70), 0x70);
  StatusMessage("x");
  // StatusMessage has cleared the remembered width, so two characters give 3 again. The width is
  // capped at 78 however long the text is.
  EXPECT_EQ(StatusRightMessage("ab"), 3);
  EXPECT_EQ(StatusRightMessage(std::string(90, 'y')), 78);
}

TEST(ShowEntityLine, BuildsContextLineForProductAndManager) {
  using Placed = std::vector<std::pair<int, std::string>>;  // screen column, text
  struct Case {
    std::map<int, std::string> fields;
    std::string label1, text1, label2, text2;
    Placed expected;
  };
  const std::string release = "  Release:";
  // In the first case text1 starts at column 14 and is 10 long, so the release label follows at 24
  // and its value at 35, after one blank. In the second, text1 must stop before "State:" at column
  // 57, which leaves 57 - 14 = 43 characters. A federal id of "0" is shown as "APPLIED FOR".
  std::vector<Case> cases = {
      // QV with an entity and a federal id; the release follows text1.
      {{{6, "QV"}, {18, "HN"}, {8, "A01"}, {4, "ABC"}, {9, "96"}},
       "", "12-3456789", release, "4.1",
       {{2, "Ent:"}, {6, "A01.ABC"}, {14, "12-3456789"}, {24, release}, {35, "4.1"},
        {66, "Tax Year:"}, {76, "1996"}}},
      // QV without an entity, manager JR: the state, and the limit at column 57 cuts text1
      // and leaves no room for the release.
      {{{6, "QV"}, {18, "JR"}, {4, "ABC"}, {17, "NY"}, {9, "97"}},
       "", std::string(50, 'z'), release, "4.1",
       {{2, "Grp:"}, {6, "ABC"}, {14, std::string(43, 'z')}, {57, "State:"}, {64, "NY"},
        {66, "Tax Year:"}, {76, "1997"}}},
      // Another product, manager VZ: the federal id from field 3 stands in for text1.
      {{{6, "FX"}, {18, "VZ"}, {55, "G1"}, {8, "E2"}, {3, "123456789"}, {9, "95"}},
       "", "", "", "",
       {{2, "Entity:"}, {9, " G1:E2"}, {19, "12-3456789"}, {66, "Tax Year:"}, {76, "1995"}}},
      {{{6, "FX"}, {18, "VZ"}, {55, "G1"}, {8, "E2"}, {3, "0"}, {9, "95"}},
       "", "", "", "",
       {{2, "Entity:"}, {9, " G1:E2"}, {19, "APPLIED FOR"}, {66, "Tax Year:"}, {76, "1995"}}},
      // KB: no tax year.
      {{{6, "FX"}, {18, "KB"}, {55, "G1"}, {8, "E2"}}, "", "", "", "",
       {{2, "Entity:"}, {9, " G1:E2"}}},
      // Any other manager: "Group:", label1 from column 15.
      {{{6, "FX"}, {18, "HN"}, {55, "G1"}, {8, "E2"}, {9, "95"}}, "Id", "x", "", "",
       {{2, "Group:"}, {8, " G1:E2"}, {15, "Id"}, {18, "x"}, {66, "Tax Year:"}, {76, "1995"}}},
  };
  for (const Case& c : cases) {
    HeadlessUi ui;
    ui.WriteControlFile(c.fields);
    InitScreen();
    ShowEntityLine(c.label1, c.text1, c.label2, c.text2);
    std::string expected(78, ' ');
    // The compared string starts at screen column 2, hence the offset: a year at column 76 lands
    // at index 74. Columns that no entry covers must be blank, so stray text fails the test too.
    for (const auto& [col, text] : c.expected) expected.replace(col - 2, text.size(), text);
    EXPECT_EQ(HeadlessUi::Text(23, 2, 78), expected);
    EXPECT_EQ(HeadlessUi::Attr(23, 2), 0x70);  // labels in class 1
  }
}

TEST(ShowEntityLine, HighlightsValues) {
  HeadlessUi ui;
  ui.WriteControlFile({{6, "QV"}, {18, "HN"}, {4, "ABC"}, {9, "96"}});
  InitScreen();
  ShowEntityLine("", "id", "", "");
  // Values differ from their labels only in the foreground, 1 instead of 0 on the same background
  // 7.
  EXPECT_EQ(HeadlessUi::Attr(23, 6), 0x71);   // group value
  EXPECT_EQ(HeadlessUi::Attr(23, 14), 0x71);  // text1
  EXPECT_EQ(HeadlessUi::Attr(23, 76), 0x71);  // year
  EXPECT_EQ(HeadlessUi::Attr(23, 66), 0x70);  // "Tax Year:"
}

TEST(ScreenRect, SaveRestoreAndAttributes) {
  HeadlessUi ui;
  scr::PutText(1, 2, "abc", 0x1E);
  scr::PutText(2, 2, "def", 0x2F);
  std::string buf;
  SaveScreenArea(2, 3, 3, 5, buf);
  // Two rows of three cells at two bytes each make 12 bytes; the other 4 are a two-byte header and
  // two bytes at the end, which are not compared below.
  EXPECT_EQ(buf.size(), 2u * (2 * 2 + 2) + 4);
  // The header holds the last column offset (2) and the last row offset (1), followed by character
  // and attribute pairs row by row. The literals are split because a hex escape swallows any hex
  // digits after it, so "\x1E" directly followed by b would be read as one number.
  EXPECT_EQ(buf.substr(0, 2 + 12),
            std::string("\x02\x01", 2) + "a\x1E" "b\x1E" "c\x1E" "d\x2F" "e\x2F" "f\x2F");
  RestoreScreenRect(10, 70, buf);
  EXPECT_EQ(HeadlessUi::Text(10, 70, 3), "abc");
  EXPECT_EQ(HeadlessUi::Text(11, 70, 3), "def");
  EXPECT_EQ(HeadlessUi::Attr(11, 72), 0x2F);
  // Restoring near the edge drops what falls outside.
  RestoreScreenRect(25, 79, buf);
  // Only columns 79 and 80 of row 25 exist, so "c" and the whole second row are dropped.
  EXPECT_EQ(HeadlessUi::Text(25, 79, 2), "ab");

  SetScreenAttr(10, 70, 11, 71, 0x08);
  EXPECT_EQ(HeadlessUi::Attr(10, 70), 0x08);
  EXPECT_EQ(HeadlessUi::Attr(11, 71), 0x08);
  // Column 72 lies just outside the rectangle and must keep its colour, and the characters inside
  // must survive the recolouring.
  EXPECT_EQ(HeadlessUi::Attr(11, 72), 0x2F);
  EXPECT_EQ(HeadlessUi::Text(10, 70, 3), "abc");

  // A buffer shorter than the rectangle grows rather than overflows.
  std::string small = "xx";
  SaveScreenRect(2, 3, 3, 5, small);
  // SaveScreenRect needs the header and the cells, 2 + 12 bytes, without the two extra bytes that
  // SaveScreenArea adds.
  EXPECT_EQ(small.size(), 14u);
  // A truncated buffer restores only what it holds.
  RestoreScreenRect(15, 1, buf.substr(0, 6));
  // Six bytes are the header and two cells, so the third column stays blank.
  EXPECT_EQ(HeadlessUi::Text(15, 1, 3), "ab ");
}

// --- The message trace ---

struct TraceCase {
  int level;
  std::string filter;
  std::string keys;      // the script
  std::string message;
  bool prompted;         // the script's keys were taken
};

void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.level << " [" << c.keys << "]"; }

class MessageTraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(MessageTraceTest, PromptsAtTheRightLevels) {
  const TraceCase& c = GetParam();
  HeadlessUi ui(c.keys);
  InitScreen();
  Trace().TraceLevel = c.level;
  ScreenOutput().TraceFilter = c.filter;
  StatusMessage(c.message);
  // An empty key queue means that a prompt consumed the script; a leftover Enter means that no
  // prompt came up.
  EXPECT_EQ(!kbd::KeyAvailable(), c.prompted);
}

// At level 21 a message prompts if the filter is empty or occurs in it, as "ell" does in "hello".
// At level 23 the prompt needs a Ctrl-S first, and the Enter after it answers the prompt.
INSTANTIATE_TEST_SUITE_P(
    Levels, MessageTraceTest,
    ::testing::Values(TraceCase{21, "", "Enter", "hello", true},
                      TraceCase{21, "ell", "Enter", "hello", true},
                      TraceCase{21, "xyz", "Enter", "hello", false},
                      TraceCase{23, "", "Enter", "hello", false},
                      TraceCase{23, "", "Ctrl-S Enter", "hello", true},
                      TraceCase{1, "", "Enter", "hello", false},
                      TraceCase{20, "", "Enter", "hello", false},
                      TraceCase{0, "", "Enter", "hello", false}),
    [](const ::testing::TestParamInfo<TraceCase>& info) {
      return "Level" + std::to_string(info.param.level) + "Case" + std::to_string(info.index);
    });

TEST(MessageTrace, AnswersSetFilterAndLevel) {
  // The filter answer brings the prompt up again, so the second answer can set the level. The
  // blanks between "f" and "abc" do not become part of the filter.
  HeadlessUi ui("\"f  abc\" Enter \"31\" Enter");
  InitScreen();
  ShowScreenTitle("T");
  std::string title = HeadlessUi::Row(1);
  Trace().TraceLevel = 21;
  StatusMessage("one");
  EXPECT_EQ(ScreenOutput().TraceFilter, "abc");
  EXPECT_EQ(Trace().TraceLevel, 31);
  EXPECT_FALSE(kbd::KeyAvailable());
  EXPECT_EQ(HeadlessUi::Row(1), title);  // the prompt leaves the title bar as it was
}

// Kept at namespace scope so that the hook's lambda can count without capturing anything.
int g_diagnosticShown = 0;

TEST(MessageTrace, HelpAnswerShowsDiagnosticScreenAndPromptsAgain) {
  // Each help answer, in either case, shows the diagnostic screen and prompts again; the final
  // bare Enter ends the prompting.
  HeadlessUi ui("\"h\" Enter \"H\" Enter Enter");
  InitScreen();
  g_diagnosticShown = 0;
  Wired<DiagnosticHooks>().showDiagnosticScreen = [] { ++g_diagnosticShown; };
  Trace().TraceLevel = 21;
  StatusMessage("one");
  EXPECT_EQ(g_diagnosticShown, 2);
  EXPECT_FALSE(kbd::KeyAvailable());
  ResetScreenOutput();
  // a link, not state of the run
  EXPECT_NE(Wired<DiagnosticHooks>().showDiagnosticScreen, nullptr);
  // The hook outlives ResetScreenOutput, so it is cleared by hand to keep it from reaching later
  // tests.
  Wired<DiagnosticHooks>().showDiagnosticScreen = nullptr;
}

TEST(MessageTraceDeathTest, QuitAnswerEndsProgram) {
  HeadlessUi ui("\"q\" Enter");
  InitScreen();
  Trace().TraceLevel = 21;
  // EXPECT_EXIT runs the statement in a child process, so the quit ends the child and the test
  // program goes on.
  EXPECT_EXIT(StatusMessage("one"), ::testing::ExitedWithCode(0), "");
}

TEST(MessageTrace, FileModesWriteTraceFile) {
  struct Case {
    int level;
    std::string expectedStart;  // the first line
    int lines;
  };
  // Levels 25 and 26 put an extra line before each message, so the two messages sent below give
  // four lines; level 24 gives two and level 27 none.
  for (const Case& c : {Case{24, "PN:Hello there", 1}, Case{25, "PN( 0):", 2},
                        Case{26, "PNTime since last msg=", 2}, Case{27, "", 0}}) {
    HeadlessUi ui;
    InitScreen();
    Trace().TraceLevel = c.level;
    StatusMessage("Hello there");
    StatusRightMessage("Searching");
    std::string path = ui.drives().c() + "/WKDSPM01.TMP";
    std::string text = testenv::ReadFile(path);
    if (c.lines == 0) {
      EXPECT_EQ(text, "") << c.level;
      continue;
    }
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind(c.expectedStart, 0), 0u) << c.level << ": " << text;
    EXPECT_NE(text.find("PN:Hello there\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DS:Searching\r\n"), std::string::npos) << text;
    size_t lines = 0;
    for (char ch : text) lines += ch == '\n';
    EXPECT_EQ(lines, static_cast<size_t>(2 * c.lines)) << text;
    if (c.level == 25) {
      EXPECT_NE(text.find("|NoEMM\r\n"), std::string::npos) << text;
    }
    if (c.level == 26) {
      EXPECT_NE(text.find(" TIMER= "), std::string::npos) << text;
    }
  }
}

}  // namespace
