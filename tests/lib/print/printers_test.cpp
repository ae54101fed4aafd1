/*
 * Checks the choice of a printer and the lookup of its control strings against files written for
 * each case. Slots are put into a workstation control file, the code under test reads and rewrites
 * that file, and the tests then read the raw fields back. The selection list runs on a key script
 * and leaves a screen dump to compare. The control strings come from small databases built in
 * memory, some of them damaged on purpose. Cached state outlives a single call, so the fixtures
 * reset it whenever the control file or the keys change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lib/print/printerdb.h"
#include "lib/print/printers.h"
#include "lib/system/sysctl.h"
#include "lib/system/strnum.h"
#include "lib/system/trace.h"
#include "lib/system/wiring.h"
#include "lib/ui/codelist.h"
#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "tests/support/trace_lines.h"
#include "tests/support/workstation.h"

namespace {

// A workstation control file with home C:\QV\ (the system directory) and the given fields.
std::map<int, std::string> Fields(std::map<int, std::string> extra) {
  std::map<int, std::string> f = {{18, "HN"}, {21, "01"}, {50, "QV"}, {52, "C"}};
  // Extra fields overwrite the defaults, so a case that passes field 18 replaces the manager "HN".
  for (auto& [n, v] : extra) f[n] = v;
  return f;
}

// Slot n's name fields and slot field.
void PutSlot(std::map<int, std::string>& f, int n, const std::string& name,
             const std::string& slot) {
  // The name is spread over the three fields just before the slot field: slot 1 has its slot text
  // in field 36 and its name in 33, 34 and 35. Padding to 30 first keeps the three cuts in range
  // for a short name.
  int field = PrinterSlotField(n);
  std::string padded = name;
  padded.resize(30, ' ');
  f[field - 3] = padded.substr(0, 10);
  f[field - 2] = padded.substr(10, 10);
  f[field - 1] = padded.substr(20, 10);
  f[field] = slot;
}

// The constructor drops cached control fields and database bytes and wires empty hooks. The
// destructor does the same for the hooks and the database, so no test leaves a font download
// behind for the next.
class PrinterTest : public ::testing::Test {
 protected:
  PrinterTest() {
    ResetSysCtlState();
    ResetPrinterDbState();
    Wire(PrinterSelectHooks{});
  }
  ~PrinterTest() override {
    Wire(PrinterSelectHooks{});
    ResetPrinterDbState();
  }
  void Control(const std::map<int, std::string>& f) {
    ws_.WriteControl(testenv::ControlRecord(f));
    // The cached copy has to go after the file is written, otherwise the code under test would go
    // on using the previous fields.
    ResetSysCtlState();
  }
  // Reads the file and not the cache, so it proves what was saved. Fields are ten bytes wide and
  // count from 1: field 36 is bytes 350 to 359.
  std::string Field(int n) {
    std::string rec = ws_.ReadControl();
    return rec.substr(static_cast<size_t>(n - 1) * 10, 10);
  }
  std::string sysHost() const { return ws_.c() + "/QV"; }
  testenv::Workstation ws_;
};

TEST(PrinterSlots, FieldList) {
  // Entry 0 only makes the index match the slot number. Slots outside 1 to 5 give field 0, which
  // is no field.
  const int fields[] = {0, 36, 40, 117, 121, 125};
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(PrinterSlotField(n), fields[n]);
  EXPECT_EQ(PrinterSlotField(0), 0);
  EXPECT_EQ(PrinterSlotField(6), 0);
}

// In a slot text such as "A 11P1 *11" the first two characters end the description, the next two
// are the printer type, then come the port letter and its digit, and offset 7 holds the active
// mark. P gives LPT, S gives COM, N gives NET and F gives FILE. The unknown letter X leaves the
// port name blank but keeps the digit 7.
TEST_F(PrinterTest, DescriptionLines) {
  auto f = Fields({});
  PutSlot(f, 1, "Laser Jet 4", "A 11P1 *11");
  PutSlot(f, 2, "Serial printer", "  01S3 013");
  PutSlot(f, 3, "Office queue", "Q 05NB 000");
  PutSlot(f, 4, "To a file", "  27F9 015");
  PutSlot(f, 5, "Long name that fills thirty ch", "ZZ01X7 *00");
  Control(f);
  int active = 0;
  std::vector<std::string> lines;
  BuildPrinterList(active, lines);
  ASSERT_EQ(lines.size(), 6u);
  // Each name field is right-trimmed: a blank at a field boundary goes.
  EXPECT_EQ(lines[1], "LPT 1-Laser Jet4A ");
  EXPECT_EQ(lines[2], "COM 1-Serial printer  ");
  EXPECT_EQ(lines[3], "NET B-Office queueQ ");
  EXPECT_EQ(lines[4], "FILE -To a file  ");
  EXPECT_EQ(lines[5], "    7-Long namethat fills thirty chZZ");
  EXPECT_EQ(active, 5);  // two marked: the later one
}

TEST_F(PrinterTest, SerialDigitFourIsCom2AndNoMarkLeavesActive) {
  auto f = Fields({});
  PutSlot(f, 1, "Serial", "  01S4 013");
  Control(f);
  // With no slot marked the caller's value has to stay, and 9 is a value that no slot could give.
  int active = 9;
  std::vector<std::string> lines;
  BuildPrinterList(active, lines);
  EXPECT_EQ(lines[1], "COM 2-Serial  ");
  EXPECT_EQ(lines[2], "     -  ");  // an empty slot
  EXPECT_EQ(active, 9);
}

TEST_F(PrinterTest, SavingTheActivePrinter) {
  struct Case {
    int active;
    const char* field15Before;
    const char* field15After;
  };
  // The cases run through the three outcomes for field 15. Its first two characters follow the
  // printer type, and the last two become "P0" or "FO" according to whether output goes to a
  // printer or a file. The third character differs in each case to show that it is kept.
  const Case cases[] = {
      {1, "00XP0", "01XP0"},  // type 11: PCL laser
      {2, "01YP0", "13YFO"},  // type 27: print to a file
      {3, "13ZFO", "00ZP0"},  // any other type
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.active);
    auto f = Fields({{15, c.field15Before}});
    PutSlot(f, 1, "Laser", "  11P1 *11");
    PutSlot(f, 2, "File", "  27F1 *15");
    PutSlot(f, 3, "Dot matrix", "  05P2 000");
    Control(f);
    SaveActivePrinter(c.active);
    EXPECT_EQ(Field(15), std::string(c.field15After) + "     ");
    for (int n = 1; n <= 5; ++n) {
      std::string slot = Field(PrinterSlotField(n));
      // The mark moves: the chosen slot gets the asterisk and each other slot a "0", including
      // slots 4 and 5, which the case leaves unset.
      EXPECT_EQ(slot[7], n == c.active ? '*' : '0') << n;
    }
    // The seven characters before the mark, among them type and port, have to come through
    // unchanged.
    EXPECT_EQ(Field(36).substr(0, 7), "  11P1 ");
  }
}

TEST_F(PrinterTest, SavingNothingOutOfRange) {
  auto f = Fields({{15, "00XP0"}});
  PutSlot(f, 1, "Laser", "  11P1 *11");
  Control(f);
  std::string before = ws_.ReadControl();
  for (int active : {0, 6, -1}) SaveActivePrinter(active);
  // The whole record is compared, so an out-of-range number may neither clear the old mark nor
  // touch field 15.
  EXPECT_EQ(ws_.ReadControl(), before);
}

// The font download's stand-in: counts its runs.
struct Fonts {
  static inline int downloads = 0;
  // The two results differ so that a 7 from the list proves both that the download ran and that it
  // was asked for with mode 0.
  static int Download(int mode) {
    ++downloads;
    return mode == 0 ? 7 : 99;
  }
};

// The list runs headless on a key script; the screen is dumped at every key it waits for.
class PrinterListTest : public PrinterTest {
 protected:
  // The paths are declared before the environment settings that use them, and members are built in
  // that order. The empty key file exists before Restart resets the keyboard.
  PrinterListTest()
      : keysPath_(ws_.root() + "/keys.txt"),
        dumpPath_(ws_.root() + "/screen.txt"),
        keys_("KELBRY_KEYS", keysPath_),
        screen_("KELBRY_SCREEN", dumpPath_) {
    testenv::WriteFile(keysPath_, "");
    Restart();
  }
  ~PrinterListTest() override {
    scr::Reset();
    kbd::Reset();
  }
  void Restart() {
    scr::Reset();
    kbd::Reset();
    ResetScreenOutput();
    ResetKeyTable();
  }
  // The keyboard is reset after the script is written, so the next key is taken from the start of
  // the new script.
  void Keys(const std::string& script) {
    testenv::WriteFile(keysPath_, script);
    kbd::Reset();
  }
  // The screen as it was when the list waited for its last key.
  std::string LastDump() const { return testenv::ReadFile(dumpPath_); }

  std::string keysPath_, dumpPath_;
  testenv::ScopedEnv keys_, screen_;
};

TEST_F(PrinterListTest, Selection) {
  struct Case {
    const char* name;
    const char* manager;
    const char* mark1;  // slot 1's active mark
    const char* mark2;  // slot 2's
    const char* keys;
    int expectResult;
    const char* expectChoice;
    char mark1After, mark2After;
    int downloads;
  };
  // Enter saves the chosen slot even if it is empty: code 3 gives the bare "     -  " and takes
  // the mark off slots 1 and 2. Esc returns -1 and describes the printer that was active, or gives
  // an empty text if none was. Ctrl+F8 saves like Enter and then returns the result of the
  // download.
  const Case cases[] = {
      {"starts on the active printer", "HN", "0", "*", "Enter", 0, "LPT 2-Second  ", '0', '*', 0},
      {"move down and choose", "HN", "*", "0", "Down Enter", 0, "LPT 2-Second  ", '0', '*', 0},
      {"type the code", "HN", "*", "0", "\"3\" Enter", 0, "     -  ", '0', '0', 0},
      {"Esc keeps slot 1", "HN", "*", "0", "Down Esc", -1, "LPT 1-First  ", '*', '0', 0},
      {"Esc with none active saves nothing", "HN", "0", "0", "Esc", -1, "", '0', '0', 0},
      {"Ctrl+F8 saves the current one and downloads", "HN", "*", "0", "Down Ctrl-F8", 7,
       "LPT 2-Second  ", '0', '*', 1},
      {"no fonts under a W manager", "JW", "*", "0", "Down Ctrl-F8 Enter", 0, "LPT 2-Second  ",
       '0', '*', 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto f = Fields({{18, c.manager}});
    // The seven characters before the mark put it at offset 7, where the saved slots are checked
    // below.
    PutSlot(f, 1, "First", std::string("  05P1 ") + c.mark1 + "00");
    PutSlot(f, 2, "Second", std::string("  05P2 ") + c.mark2 + "00");
    Control(f);
    Restart();
    Keys(c.keys);
    Fonts::downloads = 0;
    Wire(PrinterSelectHooks{Fonts::Download});
    // A text that no case expects, so the empty result of the Esc case has to be written by the
    // call.
    std::string choice = "old";
    EXPECT_EQ(ChoosePrinter(choice), c.expectResult);
    EXPECT_EQ(choice, c.expectChoice);
    EXPECT_FALSE(kbd::KeyAvailable());  // every key was read by the list
    std::string dump = LastDump();
    EXPECT_NE(dump.find("Select Printer"), std::string::npos) << dump;
    EXPECT_NE(dump.find("1  LPT 1-First"), std::string::npos) << dump;
    EXPECT_NE(dump.find("2  LPT 2-Second"), std::string::npos) << dump;
    EXPECT_NE(dump.find("5       -"), std::string::npos) << dump;
    // Afterwards the keys are as before and the list is gone.
    EXPECT_EQ(KeyValue(ExtendedKeyCode(kFontsKey)), 0);
    // The key table and the list slot are shared by the whole program. A key or list left behind
    // would change the next screen.
    EXPECT_EQ(PlainCodeLists().slots[1].state, 0);
    EXPECT_EQ(Field(36)[7], c.mark1After);
    EXPECT_EQ(Field(40)[7], c.mark2After);
    EXPECT_EQ(Fonts::downloads, c.downloads);
  }
}

// Under the managers whose code holds a "W" Ctrl+F8 is no key of the list.
TEST_F(PrinterListTest, FontsKeyOnlyOutsideTheWManagers) {
  struct Case {
    const char* manager;
    bool offered;
  };
  // The letter counts wherever it stands in the code: alone, first or last.
  for (const Case& c : {Case{"HN", true}, Case{"JW", false}, Case{"W", false},
                        Case{"WQ", false}, Case{"QV", true}}) {
    SCOPED_TRACE(c.manager);
    auto f = Fields({{18, c.manager}});
    PutSlot(f, 1, "First", "  05P1 *00");
    Control(f);
    Restart();
    Keys("Ctrl-F8 Esc");
    Fonts::downloads = 0;
    Wire(PrinterSelectHooks{Fonts::Download});
    std::string choice;
    EXPECT_EQ(ChoosePrinter(choice), c.offered ? 7 : -1);
    EXPECT_EQ(Fonts::downloads, c.offered ? 1 : 0);
    // Where the key is offered it closes the list at once and the Esc stays unread. Elsewhere it
    // is passed over, and the Esc is what ends the list with -1.
    EXPECT_EQ(kbd::KeyAvailable(), c.offered);  // the Esc was not needed
    EXPECT_EQ(choice, "LPT 1-First  ");
  }
}

TEST_F(PrinterListTest, WithoutAFontDownloadCtrlF8GivesZero) {
  auto f = Fields({});
  PutSlot(f, 1, "First", "  05P1 *00");
  PutSlot(f, 2, "Second", "  05P2 000");
  Control(f);
  Keys("Down Ctrl-F8");
  std::string choice;
  // No hook was wired here apart from the fixture's empty set. Slot 2 is still chosen, and with no
  // download to run the result is 0.
  EXPECT_EQ(SelectPrinter(choice), 0);
  EXPECT_EQ(choice, "LPT 2-Second  ");
  // The box: from row 7 and column 30, code 1 wide, descriptions 39 wide.
  std::vector<std::string> rows;
  std::string dump = LastDump();
  for (size_t at = 0; at < dump.size();) {
    size_t end = dump.find('\n', at);
    // The last row may lack a line end, in which case it runs to the end of the dump.
    if (end == std::string::npos) end = dump.size();
    rows.push_back(dump.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_GT(rows.size(), 8u);
  // Screen rows and columns count from 1, so row 7 is index 6 and column 30 is offset 29. The
  // offset is in bytes, which works because only blanks stand before the corner.
  EXPECT_EQ(rows[6].find("\u2553"), 29u) << rows[6];  // top-left corner
  std::string desc = "LPT 1-First";
  desc.resize(39, ' ');
  EXPECT_EQ(rows[7], std::string(29, ' ') + "\u2551 1  " + desc + " \u2551");
}

// A database: the 38 bytes before type 1's entry, then one entry per type, then the strings.
std::string Database(const std::vector<std::pair<std::string, std::vector<std::string>>>& types) {
  std::string dir(38, '#');
  std::string strings;
  // Positions in the entries count from 1 and are measured from the start of the file. With two
  // types the directory takes 38 * 3 = 114 bytes, so the first string begins at 115.
  size_t start = 38 * (types.size() + 1) + 1;
  for (const auto& [name, list] : types) {
    std::string n = name;
    n.resize(32, ' ');
    char pos[7];
    // Six digits and the 32 bytes of the name make the 38 bytes of an entry. The seventh byte of
    // the buffer takes the closing zero.
    snprintf(pos, sizeof pos, "%06zu", start + strings.size());
    dir += n + pos;
    // One length byte goes before each string, so an empty string still takes a byte and the
    // reader can step over it.
    for (const auto& s : list) strings += static_cast<char>(s.size()) + s;
  }
  return dir + strings;
}

std::vector<std::string> Twelve(const std::string& tag) {
  std::vector<std::string> v;
  // Each string carries its own number, so the text that comes back shows which of the twelve was
  // read.
  for (int i = 1; i <= 12; ++i) v.push_back("\x1b" + tag + std::to_string(i));
  return v;
}

TEST(PrinterControl, Index) {
  struct Case {
    int pitch, lpi;
    const char* quality;
    int index;
  };
  // Pitch 10, 12 and 15 start at 0, 4 and 8, eight lines per inch add 2, a quality of exactly "Q"
  // or "q" adds 1, and the index counts from 1. For 12, 8 and "q" that is 4 + 2 + 1 + 1 = 8. Other
  // pitches count as 10 and other line spacings as 6, so 17 with 6 gives 1, and "QQ" counts as no
  // quality.
  const Case cases[] = {{10, 6, "D", 1}, {10, 6, "Q", 2}, {10, 8, "", 3},  {10, 8, "q", 4},
                        {12, 6, "x", 5}, {12, 6, "Q", 6}, {12, 8, "d", 7}, {12, 8, "q", 8},
                        {15, 6, "", 9},  {15, 6, "Q", 10}, {15, 8, "", 11}, {15, 8, "Q", 12},
                        {17, 6, "", 1},  {10, 7, "Q", 2}, {12, 8, "QQ", 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(PrinterControlIndex(c.pitch, c.lpi, c.quality), c.index)
        << c.pitch << "/" << c.lpi << c.quality;
  }
}

TEST_F(PrinterTest, ControlStringLookup) {
  Control(Fields({}));
  // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
  // the escape before it.
  std::vector<std::string> shortList = {"\x1b" "E", "", "X"};  // ends after string 3
  testenv::WriteFile(sysHost() + "/EXTRPRNT",
                     Database({{"Epson FX", Twelve("A")}, {"HP LaserJet", Twelve("B")},
                               {"Short", shortList}}));
  struct Case {
    int type, pitch, lpi;
    const char* quality;
    int result;
    const char* name;     // "" = unchanged
    std::string control;  // "keep" = unchanged
  };
  // The entry of type t begins at byte 38 * t. With three types the strings begin at 38 * 4 = 152,
  // exactly where an entry of type 4 would be, so its position digits are string bytes. Type 9
  // would begin at 342, but the file ends at 260.
  const Case cases[] = {
      {2, 12, 8, "q", 0, "HP LaserJet", "\x1b" "B8"},
      {1, 17, 6, "", 0, "Epson FX", "\x1b" "A1"},
      {1, 15, 8, "Q", 0, "Epson FX", "\x1b" "A12"},
      {3, 10, 6, "Q", 0, "Short", ""},       // an empty string
      {3, 10, 8, "", 0, "Short", "X"},
      {3, 12, 6, "", 0, "Short", "keep"},    // the file ends before string 5
      {0, 10, 6, "", 0, "", "keep"},
      {32, 10, 6, "", 0, "", "keep"},
      {4, 10, 6, "", kPrinterDbBadPosition, "", "keep"},  // type 4 reads string bytes
      {9, 10, 6, "", kPrinterDbDamaged, "", "keep"},       // past the end of the file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type * 100 + c.pitch);
    // Both results start with known texts, which tells "left unchanged" from "set to empty". The
    // first row of type 3 needs that difference.
    std::string name = "prev", control = "keep";
    EXPECT_EQ(GetPrinterControl(c.type, c.pitch, c.lpi, c.quality, name, control, 1), c.result);
    std::string wantName = c.name;
    // The name is returned as it stands in the entry, with its padding to 32.
    if (!wantName.empty()) wantName.resize(32, ' ');
    EXPECT_EQ(name, wantName.empty() ? "prev" : wantName);
    EXPECT_EQ(control, c.control);
  }
}

TEST_F(PrinterTest, MissingFilesAndCache) {
  Control(Fields({}));
  std::string name = "prev", control = "keep";
  // Without its file an ordinary type is an error, while type 30 succeeds with a fixed name and no
  // control string.
  EXPECT_EQ(GetPrinterControl(5, 10, 6, "", name, control, 1), kPrinterDbNotFound);
  EXPECT_EQ(name, "prev");
  EXPECT_EQ(GetPrinterControl(30, 10, 6, "", name, control, 1), 0);
  EXPECT_EQ(name, "CUSTOMIZABLE");
  EXPECT_EQ(control, "keep");

  testenv::WriteFile(sysHost() + "/EXTRUNSP", Database({{"Custom one", Twelve("C")}}));
  testenv::WriteFile(sysHost() + "/EXTRPRNT", Database({{"Epson FX", Twelve("A")}}));
  // Type 29 is answered from EXTRUNSP and not from EXTRPRNT, and it is the first entry there.
  // Pitch 10, six lines and "Q" make index 2, hence "C2".
  EXPECT_EQ(GetPrinterControl(29, 10, 6, "Q", name, control, 1), 0);
  EXPECT_EQ(control, "\x1b" "C2");
  // Without release the cache keeps the file read first.
  EXPECT_EQ(GetPrinterControl(1, 10, 6, "", name, control, 0), 0);
  EXPECT_EQ(control, "\x1b" "A1");
  EXPECT_FALSE(PrinterDb().cache.empty());
  testenv::WriteFile(sysHost() + "/EXTRPRNT", Database({{"Changed", Twelve("Z")}}));
  // The file has changed, but the cache left by the call with 0 still answers. The final 1 empties
  // it after the lookup, not before, so only the next call sees "Z1".
  EXPECT_EQ(GetPrinterControl(1, 10, 6, "", name, control, 1), 0);
  EXPECT_EQ(control, "\x1b" "A1");
  EXPECT_TRUE(PrinterDb().cache.empty());
  EXPECT_EQ(GetPrinterControl(1, 10, 6, "", name, control, 1), 0);
  EXPECT_EQ(control, "\x1b" "Z1");
}

TEST_F(PrinterTest, DamagedDatabase) {
  Control(Fields({}));
  std::string good = Database({{"Epson FX", Twelve("A")}});
  struct Case {
    const char* name;
    std::string bytes;
    int result;
  };
  std::string badDigits = good;
  // The position digits of type 1 follow the 38 leading bytes and the 32 of the name.
  badDigits.replace(38 + 32, 6, "00x0AB");
  std::string zero = good;
  zero.replace(38 + 32, 6, "000000");
  std::string beyond = good;
  beyond.replace(38 + 32, 6, "999999");
  // An entry cut short and an unusable position are errors. A valid position past the end and an
  // empty file give 0 without a control string. The cut at 50 falls inside the entry, which runs
  // from byte 38 to 75.
  const Case cases[] = {
      {"cut inside the entry", good.substr(0, 50), kPrinterDbDamaged},
      {"position not a number", badDigits, kPrinterDbBadPosition},
      {"position zero", zero, kPrinterDbBadPosition},
      {"position beyond the file", beyond, 0},
      {"empty file", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::WriteFile(sysHost() + "/EXTRPRNT", c.bytes);
    std::string name = "prev", control = "keep";
    EXPECT_EQ(GetPrinterControl(1, 10, 6, "", name, control, 1), c.result);
    EXPECT_EQ(control, "keep");
  }
}

TEST_F(PrinterTest, ErrorTraceAtLevel1000) {
  Control(Fields({}));
  std::vector<std::string> lines;
  testenv::TraceCapture capture(lines);
  // The level is raised only around the one failing call. No database file was written, so the
  // call ends with 53, and that number has to appear in the last line traced.
  Trace().TraceLevel = 1000;
  std::string name, control;
  EXPECT_EQ(GetPrinterControl(5, 10, 6, "", name, control, 1), 53);
  Trace().TraceLevel = 0;
  capture.Stop();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("Error Trace, proc:LWDBPRIN", 0), 0u) << lines.back();
  EXPECT_NE(lines.back().find(" 53"), std::string::npos);
}

}  // namespace
