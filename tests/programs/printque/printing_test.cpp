// Report printing and laser-form filling on the sample, compared byte for byte with what
// reaches the file device; the report tables, file dates and value formatting of the queue.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "lib/print/printdev.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "platform/keyboard/keyboard.h"
#include "programs/printque/laserforms.h"
#include "programs/printque/queue.h"
#include "programs/printque/reportprint.h"
#include "tests/support/headless.h"
#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

// Every fixture test runs the same path: the constructor builds the sample tree under a temporary
// directory and points settings, working directory, keyboard and printer output at it, then Print
// prints one report and closes the printer. The bytes that reached lpt1.out are compared with a
// string put together here from the sample's own source data. Callbacks of the print code land in
// two global lists, which the constructor empties, so a test sees only its own. The plain tests at
// the end need none of this and call the formatting and record functions directly.
const std::string E(1, '\x1b');
const std::string kStamp = "12-31-94  01:05p";
std::vector<std::string> g_exceptions, g_messages;

// Joins the three arguments with bars so that a single string comparison checks text, status and
// procedure together, as in "Exceeded maximum QVC elements: 2400|0|FillQVCTable".
int Exception(const std::string& text, int status, const std::string& proc) {
  g_exceptions.push_back(text + "|" + std::to_string(status) + "|" + proc);
  return 0;
}
// Keeps the text as it came; a bar in a stored message therefore belongs to the message itself,
// unlike those in g_exceptions.
int Message(const std::string& text) {
  g_messages.push_back(text);
  return 1;
}

// Takes off spaces only. A line of nothing but blanks becomes empty, so in the expected output it
// is a bare CR LF.
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The lines of a sample print file as the source holds them.
std::vector<std::string> SourceLines(const std::string& name) {
  std::string text = testenv::ReadFile(testenv::SrcDir() + "/tools/sample/data/print/" + name);
  std::vector<std::string> lines;
  size_t at = 0;
  // Only text ended by a newline becomes a line; whatever follows the last newline is dropped.
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
    lines.push_back(text.substr(at, nl - at));
  }
  return lines;
}

class SamplePrintTest : public ::testing::Test {
 protected:
  SamplePrintTest() {
    std::string out;
    // An ASSERT cannot stand in a constructor, so a failed build is reported with its output and
    // the test still runs on.
    EXPECT_EQ(testenv::BuildSample(root_.path(), &out), 0) << out;
    settings_ = std::make_unique<testenv::ScopedSettings>(testenv::SampleSettings(root_.path()));
    cwd_ = std::make_unique<testenv::ScopedCwd>(testenv::SampleWorkDir(root_.path()));
    keys_ = std::make_unique<testenv::HeadlessKeys>(root_.path() + "/keys");
    lpt_ = std::make_unique<testenv::ScopedEnv>("KELBRY_LPT1", root_.path() + "/lpt1.out");
    // The reset comes after settings, directory and device variable are in force, so what the
    // modules read from here on belongs to this test's sample.
    ResetAllModules();
    kbd::Reset();
    g_exceptions.clear();
    g_messages.clear();
    PrintUiHooks hooks;
    hooks.programException = Exception;
    hooks.showMessage = Message;
    SetPrintUiHooks(hooks);
  }
  // Puts empty hooks back, so that later tests do not call into the lists of this file.
  ~SamplePrintTest() override { SetPrintUiHooks({}); }
  std::string Printed() const { return testenv::ReadFile(root_.path() + "/lpt1.out"); }
  std::string Host(const std::string& rel) const { return root_.path() + "/" + rel; }
  // Prints one report and returns PrintReport's status. The close follows a failed print as well,
  // so Printed reads the file after the printer is closed. The option must come back as 3 whatever
  // the status, which makes this a check in the failing tests too.
  int Print(const std::string& name, const std::string& kind, const std::string& stamp) {
    int opt = 0;
    int st = PrintReport(PrintDir() + name, kind, "", opt, stamp, 11);
    EXPECT_EQ(opt, 3);
    std::string mode = "D", none;
    int pitch = 10, lpi = 6, close = kSetPrinterClose;
    SetPrinter(mode, pitch, lpi, none, close);
    return st;
  }

  // Declared first and so destroyed last: the scoped members below hold paths inside this
  // directory and are undone before it goes.
  testenv::TempDir root_;
  std::unique_ptr<testenv::ScopedSettings> settings_;
  std::unique_ptr<testenv::ScopedCwd> cwd_;
  std::unique_ptr<testenv::HeadlessKeys> keys_;
  std::unique_ptr<testenv::ScopedEnv> lpt_;
};

// The PCL for 10 characters and 6 lines per inch. It goes out before the form is worked on, so
// laser prints that fail still leave exactly these bytes. E has to be defined above it, since
// globals of one file are initialised in order.
const std::string kSetUp10 = E + "(s10H" + E + "&l6D\r";

TEST_F(SamplePrintTest, ReportWithoutFormFeedsIsCutIntoPagesOf66Lines) {
  ASSERT_EQ(Print("100CA01S.QVP", "N", kStamp), 0);
  std::vector<std::string> src = SourceLines("100CA01S.QVP");
  // Must stop the test on a mismatch: a source of more than 132 lines would be copied past the end
  // of page below.
  ASSERT_EQ(src.size(), 130u);
  // Two pages of 66. The 130 source lines leave the last two entries empty, and these are expected
  // as blank lines that fill the second page.
  std::vector<std::string> page(132);
  for (size_t i = 0; i < src.size(); ++i) page[i] = src[i];
  // The stamp stands at column 10 of the last line of each page.
  for (size_t last : {65u, 131u}) {
    // Entry 131 is empty, and replace at offset 9 throws on a string shorter than that. Thirty
    // characters hold the 16 of the stamp, which end at offset 25; spare blanks go again in
    // TrimRight.
    if (page[last].size() < 30) page[last].resize(30, ' ');
    page[last].replace(9, kStamp.size(), kStamp);
  }
  std::string expected = kSetUp10;
  // The cut at column 80 comes before the trim, so blanks that stood just before the cut do not
  // stay at the line's end.
  for (const auto& l : page) expected += TrimRight(l.substr(0, std::min<size_t>(l.size(), 80))) + "\r\n";
  EXPECT_EQ(Printed(), expected);
}

TEST_F(SamplePrintTest, CondensedReportWithFormFeeds) {
  ASSERT_EQ(Print("100CA02C.QVP", "C", ""), 0);
  std::vector<std::string> src = SourceLines("100CA02C.QVP");
  std::string expected = E + "(s16.66H" + E + "&l6D\r";
  size_t n = 0;
  for (const auto& l : src) {
    // A form feed on a line of its own is not copied but replaced by blank lines up to 66: after
    // 60 printed lines it adds 6, after a full page none. The count then starts again for the next
    // page.
    if (l == "\f") {
      for (; n < 66; ++n) expected += "\r\n";
      n = 0;
      continue;
    }
    expected += TrimRight(l.substr(0, std::min<size_t>(l.size(), 132))) + "\r\n";
    ++n;
  }
  // Two pages: the form feed that ends the file makes no blank page after them.
  EXPECT_EQ(Printed(), expected);
  // Checks the expected text itself, 2 pages of 66 lines, so a changed sample cannot quietly turn
  // this into a test of something else.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 132);
}

TEST_F(SamplePrintTest, MissingPrintFileIsReportedAndNotPrinted) {
  EXPECT_EQ(Print("999CA01S.QVP", "N", ""), 53);
  ASSERT_EQ(g_exceptions.size(), 1u);
  EXPECT_EQ(g_exceptions[0], "Cannot Open Print File F:\\QVDATA\\ABC\\999CA01S.QVP|53|PrintReport");
}

// The sample's laser form: two page records of physical page 3 on one sheet over its overlay.
std::string LaserSheet(const std::string& overlayData, const std::string& stamp) {
  std::vector<std::string> image(66, std::string(132, ' '));
  image[9].replace(5, 30, std::string("ACME HOLDINGS INC") + std::string(13, ' '));
  image[11].replace(5, 8, "12/31/94");
  image[13].replace(59, 10, "   1234567");
  image[19].replace(5, 11, "Applied For");
  image[64].replace(9, stamp.size(), stamp);
  std::string out = overlayData;
  out += E + "&l66f8c0e0L" + E + "&l1X" + E + "&l0O" + E + "(8U" + E + "(s0p10h12v0s0b3T\r\n";
  // The cursor goes to row 2, counted from 0, which is the third line; so the loop below starts at
  // 3.
  out += E + "&a2r0c-45V" + E + "&a0L";
  size_t last = stamp.empty() ? 20 : 65;  // the last line that is not blank
  // Column 1 is dropped from each line, so a value at offset 5 goes out after four blanks. Blank
  // lines between fields are still sent, as they move the paper position down.
  for (size_t n = 3; n <= last; ++n) out += TrimRight(image[n - 1].substr(1)) + "\r\n";
  out += "\f" + E + "9" + E + "&l1X";
  return out;
}

// Turns an overlay file into the bytes expected at the printer: the first 128 bytes are left out
// and the last one is exchanged for CR LF, so 1000 bytes become 873. The file must be longer than
// 128 bytes, or there is no last byte to take off.
std::string OverlayData(const std::string& file) {
  std::string o = file.substr(128);
  o.pop_back();  // the Ctrl-Z at its end goes as CR LF
  return o + "\r\n";
}

TEST_F(SamplePrintTest, LaserFormOverItsOverlay) {
  ASSERT_EQ(Print("100CA0AS.QVP", "L", kStamp), 0) << (g_exceptions.empty() ? "" : g_exceptions[0]);
  std::string overlay = OverlayData(testenv::ReadFile(Host("f/QV/FORMS/LWCA4003.HP")));
  EXPECT_EQ(Printed(), kSetUp10 + LaserSheet(overlay, kStamp));
}

TEST_F(SamplePrintTest, FontsDownloadedOnceAndRemembered) {
  SetSysCtlFld(235, " 1", "");
  std::string fonts;
  // The order of the names is the order in which the 14 files must arrive, since their contents
  // are joined and compared as one string.
  for (const char* f : {"BZKQ06NN", "BZKQ06BN", "BZKQ07NN", "BZKQ07BN", "BZKQ08NN", "BZKQ08BN",
                        "BZKQ10NN", "BZKQ10BN", "BZKQ12NN", "BZKQ12BN", "BZKQ14NN", "BZKQ14BN",
                        "BZKQ18BN", "BZKQSYMB"}) {
    fonts += testenv::ReadFile(Host(std::string("f/QV/") + f + ".HPF"));
  }
  std::string overlay = OverlayData(testenv::ReadFile(Host("f/QV/FORMS/LWCA4003.HP")));
  ASSERT_EQ(Print("100CA0AS.QVP", "L", ""), 0);
  EXPECT_EQ(SysCtlFld(235), " 1     10");  // character 8 remembers; the close resets 9
  ASSERT_EQ(Print("100CA0AS.QVP", "L", ""), 0);
  std::string sheet = LaserSheet(overlay, "");
  // Both prints add to the same device file. The fonts stand once, between the first set-up and
  // its sheet, because the second print finds the mark left in field 235.
  EXPECT_EQ(Printed(), kSetUp10 + fonts + sheet + kSetUp10 + sheet);
}

TEST_F(SamplePrintTest, MissingFontFileSendsNoFontAtAll) {
  SetSysCtlFld(235, "1", "");
  // The thirteenth of the 14 files. That the twelve before it are not sent either shows that all
  // are looked for before the first goes out.
  std::remove(Host("f/QV/BZKQ18BN.HPF").c_str());
  EXPECT_EQ(Print("100CA0AS.QVP", "L", ""), 53);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "One or More Font Files Are Missing");
  EXPECT_EQ(Printed(), kSetUp10);
}

TEST_F(SamplePrintTest, NonPclPrinterRefusesTheDownload) {
  SetSysCtlFld(235, "1", "");
  // With this value in field 15 the printer no longer counts as HP compatible; the download asked
  // for by field 235 then ends the print with -3 before any font or sheet.
  SetSysCtlFld(15, "00 P0", "");
  EXPECT_EQ(Print("100CA0AS.QVP", "L", ""), -3);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "Font downloading halted.|Selected printer is not HP compatible.");
  EXPECT_EQ(Printed(), kSetUp10);
}

TEST_F(SamplePrintTest, MissingOverlayPrintsTheSheetWithoutIt) {
  std::remove(Host("f/QV/FORMS/LWCA4003.HP").c_str());
  // A missing overlay is no error, unlike a missing font: the status stays 0 and the sheet keeps
  // its own set-up and text.
  ASSERT_EQ(Print("100CA0AS.QVP", "L", ""), 0);
  EXPECT_EQ(Printed(), kSetUp10 + LaserSheet("", ""));
}

TEST_F(SamplePrintTest, ShortPageFileStopsBeforeTheSheet) {
  std::string p5 = testenv::ReadFile(Host("c/QV/HNCAP5"));
  // The cut file makes the read fail while the form is being filled. Nothing of a sheet is sent
  // before the filling succeeds, so only the set-up is in the output.
  testenv::WriteFile(Host("c/QV/HNCAP5"), p5.substr(0, 1040));
  EXPECT_EQ(Print("100CA0AS.QVP", "L", ""), 63);
  ASSERT_FALSE(g_exceptions.empty());
  EXPECT_EQ(g_exceptions[0], "Error reading Page File ( 2)|63|GetPagePXT");
  EXPECT_EQ(Printed(), kSetUp10);
}

TEST_F(SamplePrintTest, TooManyValues) {
  std::string dis;
  // 2401 values are one more than the table takes, so the last one alone brings the failure.
  for (int i = 1; i <= 2401; ++i) dis += std::to_string(i) + ".0 V\r\n";
  testenv::WriteFile(Host("f/QVDATA/ABC/100CA__S.DIS"), dis);
  EXPECT_NE(Print("100CA0AS.QVP", "L", ""), 0);
  ASSERT_FALSE(g_exceptions.empty());
  EXPECT_EQ(g_exceptions[0], "Exceeded maximum QVC elements: 2400|0|FillQVCTable");
  EXPECT_EQ(Printed(), kSetUp10);
}

TEST_F(SamplePrintTest, ReportTablesDescribeTheSampleReports) {
  ASSERT_EQ(LoadReportTables("CA"), 0);
  QueueEntry e;
  ASSERT_TRUE(DescribeReport(1, 'S', "CA", "NnCcOoEe", e));
  EXPECT_EQ(e.description, "CALIFORNIA FRANCHISE TAX (Single)");
  EXPECT_EQ(e.sequence, " 10");
  EXPECT_EQ(e.kind, 'N');
  EXPECT_FALSE(DescribeReport(2, 'S', "CA", "NnCcOoEe", e));  // no flag 1
  EXPECT_FALSE(DescribeReport(10, 'S', "CA", "NnCcOoEe", e));  // class L not allowed
  // The same report as above is accepted once its class letter is in the list, so the refusal came
  // from the list and not from the tables.
  ASSERT_TRUE(DescribeReport(10, 'S', "CA", "L", e));
  // The key must be waiting before the load, which shows the box and takes it from there.
  keys_->SetKeys("Enter\n");  // the message box of the missing tables
  EXPECT_EQ(LoadReportTables("ZZ"), 53);
}

// Takes two digits, high one first: FF is 15 * 16 + 15 = 255. A wrong digit or a single one gives
// -1, which keeps failure apart from the valid 00.
TEST(ReportPrint, HexToInt) {
  struct Case { std::string text; int value; };
  for (const Case& c : {Case{"0A", 10}, Case{"FF", 255}, Case{"G0", -1}, Case{"1", -1}, Case{"00", 0}}) {
    EXPECT_EQ(HexToInt(c.text), c.value) << c.text;
  }
}

// Where a kind has a line count it is 11 times the lines per inch: 8 gives 88 and 6 gives 66. L
// has 0. The wide flag does not change N, which stays at pitch 10 and 80 columns.
TEST(ReportPrint, Layouts) {
  struct Case { std::string kind; bool wide; int pitch, lpi, lines, width; };
  for (const Case& c : {Case{"e", false, 15, 8, 88, 132}, Case{"E", true, 10, 8, 88, 132},
                        Case{"C", false, 15, 6, 66, 132}, Case{"8", false, 10, 8, 88, 80},
                        Case{"N", true, 10, 6, 66, 80}, Case{"L", false, 10, 6, 0, 80}}) {
    ReportLayout l = LayoutOfKind(c.kind, c.wide);
    EXPECT_EQ(l.pitch, c.pitch) << c.kind;
    EXPECT_EQ(l.lpi, c.lpi) << c.kind;
    EXPECT_EQ(l.lines, c.lines) << c.kind;
    EXPECT_EQ(l.width, c.width) << c.kind;
  }
}

// The type chooses the rule and the result is always filled or cut to the width. Type 4 makes
// 123194 a date but 50 VARIOUS, -1 NONE and 0 blanks; a zero is NONE under type 5 and blank under
// type 6. A number too long for its width, 1234567 in 5, gives *ERR* and is the one case that sets
// the error flag.
TEST(LaserForms, FieldFormats) {
  struct Case { std::string value; int width, type; std::string out; bool error; };
  const Case cases[] = {
      {"123194", 8, 4, "12/31/94", false},   {"50", 8, 4, "VARIOUS ", false},
      {"-1", 8, 4, "NONE    ", false},       {"0", 4, 4, "    ", false},
      {"00-0000000", 11, 21, "Applied For", false},
      {"1234567", 5, 2, "*ERR*", true},      {"1,234 extra", 8, 2, "   1,234", false},
      {"0.00", 6, 5, "  NONE", false},       {"0", 6, 6, "      ", false},
      {"12", 4, 24, " 12.", false},          {"1231", 5, 16, "12/31", false},
      {"1231", 5, 17, "12 31", false},       {"LONG TEXT", 4, 0, "LONG", false},
  };
  for (const auto& c : cases) {
    bool error = false;
    EXPECT_EQ(FormatFieldValue(c.value, c.width, c.type, " ", error), c.out) << c.value << " " << c.type;
    EXPECT_EQ(error, c.error) << c.value;
  }
}

// The hours at the turn of the 12-hour clock: 12 stays 12 with p, 0 becomes 12 with a, and 13
// becomes 01 with p.
TEST(Queue, FileDates) {
  EXPECT_EQ(FileDateText(1994, 12, 31, 12, 30), "12-31-94  12:30p");
  EXPECT_EQ(FileDateText(2026, 1, 2, 0, 5), "01-02-26  12:05a");
  EXPECT_EQ(FileDateText(2026, 1, 2, 13, 0), "01-02-26  01:00p");
}

TEST(Queue, RecordsAndListLines) {
  QueueEntry e;
  e.name = "100CA01S.QVP";
  e.sequence = " 10";
  e.description = "CALIFORNIA FRANCHISE TAX (Single)";
  e.print = 'X';
  e.kind = 'N';
  e.date = kStamp;
  std::string rec = e.Record();
  ASSERT_EQ(rec.size(), 75u);
  // The 1 at offset 57 is never set in this test, so it is the default of a new entry; the list
  // line shows it again at offset 60.
  EXPECT_EQ(rec.substr(55, 4), "X 1N");
  QueueEntry back = QueueEntry::FromRecord(rec);
  EXPECT_EQ(back.Record(), rec);
  std::string line = e.ListLine();
  ASSERT_EQ(line.size(), 65u);
  EXPECT_EQ(line.substr(41, 3), " 10");
  EXPECT_EQ(line[47], 'X');
  EXPECT_EQ(line[60], '1');
  QueueEntry laser = e;
  laser.name = "100CA0AS.QVP";
  laser.kind = 'L';
  // The two characters after the state code become underscores, which gives the pages of one laser
  // form a common name; the .DIS file written in TooManyValues has the same shape.
  EXPECT_EQ(LaserFileName(laser), "100CA__S.QVP");
}

}  // namespace
