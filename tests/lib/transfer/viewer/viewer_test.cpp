// The report viewer headless: the view file's records, paging and scrolling keys, the edges
// that only beep, wide reports shown in two halves, the page separator, and a report that
// cannot be opened.
#include "lib/transfer/viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/ui/keytable.h"
#include "platform/dos/basicfile.h"
#include "platform/screen/screen.h"
#include "tests/support/ui_start.h"

namespace {

namespace fs = std::filesystem;

std::string Numbered(int n, int width = 0) {
  std::string s = "LINE " + std::to_string(n);
  if (width > 0) {
    while (static_cast<int>(s.size()) < width) s += static_cast<char>('A' + s.size() % 26);
    s.back() = '|';
  }
  return s;
}

// Runs the viewer on scripted keys and reads the screen back. Each call of View writes its own
// report, starts over and takes a new beep count, so a test may call it several times, and Beeps()
// then speaks of the latest run.
class ViewerTest : public testenv::UiStartTest {
 protected:
  // Views a report of these lines at width with the keys (Esc is added); the rows of the last
  // key wait.
  std::vector<std::string> View(const std::vector<std::string>& lines, const std::string& keys,
                                int width = 80) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    testenv::WriteFile(report(), text);
    Begin(keys + " Esc", {{18, "HN"}});
    OpenScreen();
    ShowExitKey();
    // Taken after the screen is set up, so that beeps are counted from the viewer's start.
    beeps_ = scr::BeepCount();
    std::string rep = "C:\\REPORT.TXT", view = "C:\\REPORT.OUT", title = "View Test Report";
    int mode = 0;
    width_ = width;
    // The width is passed as a member because the viewer writes back the one it used: 200 goes in
    // and 160 comes out.
    ViewFile(rep, view, width_, mode, title);
    return Dump();
  }
  int Beeps() const { return scr::BeepCount() - beeps_; }
  std::string report() { return ui_.drives().c() + "/REPORT.TXT"; }
  std::string viewFile() { return ui_.drives().c() + "/REPORT.OUT"; }

  int beeps_ = 0;
  int width_ = 0;
};

TEST_F(ViewerTest, ShortReportIsOnePageAndTheEdgesOnlyBeep) {
  auto rows = View({"FIRST", "SECOND", "THIRD"}, "PgDn Down End");
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_NE(rows[0].find("View Test Report"), std::string::npos) << rows[0];
  EXPECT_EQ(rows[1], "FIRST");
  EXPECT_EQ(rows[2], "SECOND");
  EXPECT_EQ(rows[3], "THIRD");
  EXPECT_EQ(rows[4], "* * End of Report * *");
  EXPECT_EQ(rows[5], "");
  // One beep for each of the three keys, since nothing lies below the only page.
  EXPECT_EQ(Beeps(), 3);
  EXPECT_NE(rows[24].find("Esc=Cancel"), std::string::npos) << rows[24];
  EXPECT_NE(rows[24].find("PgDn"), std::string::npos) << rows[24];
  // The view file is a temporary copy and is gone once the viewer returns.
  EXPECT_FALSE(fs::exists(viewFile()));
}

TEST_F(ViewerTest, ScrollingAndPaging) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 50; ++i) lines.push_back(Numbered(i));  // 51 records with the end line
  struct Case {
    std::string keys;
    std::string top;  // the first line shown (row 2)
    int beeps;
  };
  const std::vector<Case> cases = {
      {"", "LINE 1", 0},
      {"Up", "LINE 1", 1},
      {"PgUp", "LINE 1", 1},
      {"Down", "LINE 2", 0},
      {"Down Up", "LINE 1", 0},
      {"PgDn", "LINE 23", 0},
      {"PgDn PgDn", "LINE 45", 0},
      {"PgDn PgDn PgDn", "LINE 45", 1},
      {"PgDn PgUp", "LINE 1", 0},
      {"PgDn PgDn PgUp", "LINE 23", 0},
      {"End", "LINE 30", 0},
      {"End Down", "LINE 30", 1},
      {"End Up", "LINE 29", 0},
      {"End Home", "LINE 1", 0},
      {"Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down "
       "Down Down Down Down Down Down Down Down Down Down Down Down Down",
       "LINE 30", 1},
  };
  for (const Case& c : cases) {
    auto rows = View(lines, c.keys);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[1], c.top) << c.keys;
    EXPECT_EQ(Beeps(), c.beeps) << c.keys;
    if (c.top == "LINE 30") {
      EXPECT_EQ(rows[22], "* * End of Report * *") << c.keys;
    }
  }
}

TEST_F(ViewerTest, FormFeedLineShowsThePageSeparator) {
  auto rows = View({"PAGE ONE", "", "\f", "PAGE TWO"}, "");
  EXPECT_EQ(rows[2], "");
  // The separator takes the place of the form feed line and fills the row: 36 + 8 + 36 = 80
  // columns.
  EXPECT_EQ(rows[3], std::string(36, '-') + " (Page) " + std::string(36, '-'));
  EXPECT_EQ(rows[4], "PAGE TWO");
}

TEST_F(ViewerTest, WideReportShowsItsSecondHalfOnRight) {
  const std::vector<std::string> lines = {Numbered(1, 132), Numbered(2, 132)};
  auto left = View(lines, "", 132);
  EXPECT_EQ(left[1], lines[0].substr(0, 80));
  auto right = View(lines, "Right", 132);
  EXPECT_EQ(right[1], lines[0].substr(80));
  EXPECT_EQ(Beeps(), 0);
  // The second Right and the second Left each find no further half and beep, which makes two.
  auto back = View(lines, "Right Right Left Left", 132);
  EXPECT_EQ(back[1], lines[0].substr(0, 80));
  EXPECT_EQ(Beeps(), 2);
  // An 80-column report has no second half.
  View({"NARROW"}, "Right");
  EXPECT_EQ(Beeps(), 0);  // Right is not a key of the viewer then
}

TEST_F(ViewerTest, WidthAbove160IsCutAndLongLinesAreCutToTheWidth) {
  auto rows = View({Numbered(1, 200)}, "Right", 200);
  EXPECT_EQ(width_, 160);
  // With the width cut to 160 the right half is columns 81 to 160, so the bar in column 200 is not
  // seen.
  EXPECT_EQ(rows[1], Numbered(1, 200).substr(80, 80));
}

TEST_F(ViewerTest, ViewFileRecordsHoldTheLinesPaddedToTheWidth) {
  testenv::WriteFile(report(), "AB\r\n" + std::string(90, 'X') + "\r\n");
  ui_.ResetAll();
  int in = 0, view = 0;
  long records = 0;
  ASSERT_EQ(CreateViewFile("C:\\REPORT.TXT", "C:\\REPORT.OUT", 80, in, view, records), 0);
  // Closed before the file is read back below.
  basic::Close(view);
  // Two report lines and the end line. Each record is 80 characters and a line end: "AB" gets 78
  // blanks, the 90 X are cut to 80, and the 21 characters of the end line get 59 blanks.
  EXPECT_EQ(records, 3);
  EXPECT_EQ(testenv::ReadFile(viewFile()),
            "AB" + std::string(78, ' ') + "\r\n" + std::string(80, 'X') + "\r\n" +
                "* * End of Report * *" + std::string(59, ' ') + "\r\n");
}

TEST_F(ViewerTest, ReportThatCannotBeOpenedShowsTheErrorAndOnlyTheTitle) {
  // One key answers the error and the other is left for the viewer.
  Begin("Enter Esc", {{18, "HN"}});
  OpenScreen();
  std::string rep = "C:\\MISSING.TXT", view = "C:\\MISSING.OUT", title = "Nothing Here";
  int width = 80, mode = 0;
  ViewFile(rep, view, width, mode, title);
  auto rows = Dump();
  EXPECT_NE(rows[0].find("Nothing Here"), std::string::npos);
  // Rows 1 to 22 are the list area and stay blank below the title.
  for (int r = 1; r < 23; ++r) EXPECT_EQ(rows[static_cast<size_t>(r)].find_first_not_of(' '), std::string::npos) << r;
  EXPECT_FALSE(fs::exists(ui_.drives().c() + "/MISSING.OUT"));
}

}  // namespace
