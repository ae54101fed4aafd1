// MCLISTER on the sample installation: the groups marked in its pick list listed into the
// group's print file, compared line by line with the date masked; no groups, Esc, and requests
// whose entity or state is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Tests call Build first, since root_ is empty until then and the path helpers depend on it.
// Changes to the manager or to files come between Build and Run; the listing and field 106 are
// read after Run.
class Lister : public ::testing::Test {
 protected:
  // extraBatchLines: records added to the sample's batch table (its data copied first).
  void Build(const std::string& extraBatchLines = "") {
    root_ = dir_.path() + "/sample";
    std::string out;
    if (extraBatchLines.empty()) {
      ASSERT_EQ(testenv::BuildSample(root_, &out), 0) << out;
      return;
    }
    const std::string data = dir_.path() + "/data";
    fs::copy(testenv::SrcDir() + "/tools/sample/data", data, fs::copy_options::recursive);
    testenv::WriteFile(data + "/batch.txt",
                       testenv::ReadFile(data + "/batch.txt") + extraBatchLines);
    ASSERT_EQ(testenv::Run(testenv::BinDir() + "/mksample " + root_ + " " + data, &out), 0)
        << out;
  }
  std::string work() const { return root_ + "/c/QV/WORK/"; }
  std::string group() const { return root_ + "/f/QVDATA/ABC/"; }
  void SetManager(const std::string& code) {
    std::string rec = testenv::ReadFile(work() + "QVFDSC01");
    std::string v = code;
    v.resize(10, ' ');
    // Field 18 in fields of ten bytes: (18 - 1) x 10 = 170. The value is padded to ten so that the
    // fields after it stay in place.
    rec.replace(170, 10, v);
    testenv::WriteFile(work() + "QVFDSC01", rec);
  }
  // Field 106 starts at (106 - 1) x 10 = 1050. The tests expect 0 in it after a listing and 1 when
  // none was made.
  std::string Field106() const { return testenv::ReadFile(work() + "QVFDSC01").substr(1050, 10); }

  int Run(const std::string& keys) {
    return testenv::RunInstalled(root_, "MCLISTER.EXE", keys, dir_.path() + "/keys",
                                 dir_.path() + "/screen", &out_);
  }
  std::string Screen() const { return testenv::ReadFile(dir_.path() + "/screen"); }

  // The listing's lines, the date masked.
  Lines Listing(const std::string& name = "___FDMC_.QVP") const {
    // A marker line stands for a missing file, as an empty one gives no lines at all.
    if (!fs::exists(group() + name)) return {"<missing>"};
    // The mask is as long as the date, so columns to its right keep their place; the date of the
    // run would otherwise make the comparison fail.
    std::string text = std::regex_replace(testenv::ReadFile(group() + name),
                                          std::regex("\\d\\d-\\d\\d-\\d\\d\\d\\d"), "MM-DD-YYYY");
    Lines lines;
    // Splits at CR LF. Blank lines are kept, a last line without CR LF counts, and a closing CR LF
    // adds no empty line: "a", CR LF, CR LF, "b" gives "a", "", "b".
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  testenv::TempDir dir_;
  std::string root_;
  std::string out_;
};

const std::string kRule(80, '-');

// The form feed is no line of its own: it stands directly before the first character of the
// heading, so a header is six lines with or without it.
Lines Header(const std::string& code, const std::string& manager, const std::string& description,
             bool formFeed) {
  return {std::string(formFeed ? "\f" : "") +
              "MM-DD-YYYY         Multiple Entity Calculate/Print Listing         GROUP:   ABC",
          "",
          "       Multiple Calculation Reference:  " + code,
          "      Multiple Calculation Manager ID:  " + manager,
          "     Multiple Calculation Description:  " + description,
          kRule};
}

// Begins with the blank line that separates it from what precedes, four lines in all. Entity and
// state are passed as printed, including trailing blanks, because lines are compared whole.
Lines Request(const std::string& seq, const std::string& entity, const std::string& state) {
  return {"", "                  Sequence:  " + seq, "                    Entity:  " + entity,
          "                     State:  " + state};
}

// The default federal request of a new group, after its entity and state lines.
const Lines kDefaultFederal = {"",
                               "       Calculation Options:  Single Return",
                               "                             Federal Filing",
                               "",
                               "            Report Options:  Laser Forms",
                               "",
                               "     Consolidation Options:  N/A",
                               "",
                               "             Print Options:  Direct Output to Print Facility",
                               ""};

Lines Join(const std::vector<Lines>& parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(Lister, ListsEveryMarkedGroupOfTheManager) {
  Build();
  ASSERT_EQ(Run("F6\nF5\n"), 0) << out_;
  EXPECT_EQ(Field106(), "0         ");
  const std::string name100 = "100 - ABC MANUFACTURING INC         ";
  // The groups come in key order, _EX before _YE, and the second one starts a page. Comparing the
  // whole listing also proves that groups of another manager, such as _ST of JR, stay out.
  EXPECT_EQ(Listing(),
            Join({Header("_EX", "HN", "FEDERAL EXTENSIONS", false),
                  Request("001", "**  - All Entities and Divisions", "FD  - Federal"),
                  {"", "       Calculation Options:  Single Extension", "",
                   "            Report Options:  ", "", "     Consolidation Options:  N/A", "",
                   "             Print Options:  Direct Output to Print Facility", "", kRule},
                  Header("_YE", "HN", "YEAR END FEDERAL RETURNS", true),
                  Request("001", name100, "FD  - Federal"),
                  {"", "       Calculation Options:  Consolidated Return",
                   "                             Federal Filing", "",
                   "            Report Options:  Laser Forms",
                   "                             Detail Attachment Schedules", "",
                   "     Consolidation Options:  Multiple Entity Columnar Format",
                   "                             Print Returns For All Parents", "",
                   "             Print Options:  Direct Output to Print Facility", "", kRule},
                  Request("002", "*   - All Entities", "FD  - Federal"), kDefaultFederal, {kRule},
                  // 50 lines on the page: no closing rule.
                  Request("003", "300 - CARTER PLASTICS LLC           ", "FD  - Federal"),
                  {"", "       Calculation Options:  Single Return",
                   "                             Federal Filing", "",
                   "            Report Options:  Laser Forms",
                   "                             Detail Attachment Schedules (Detail)",
                   "                             (No Zero Balances,)", "",
                   "     Consolidation Options:  N/A", "",
                   "             Print Options:  Direct Output to Printer", ""}}));
}

TEST_F(Lister, OneMarkedGroupStartsWithoutAFormFeed) {
  Build();
  ASSERT_EQ(Run("Down\nEnter\nF5\n"), 0) << out_;
  const Lines listing = Listing();
  ASSERT_GE(listing.size(), 6u);
  // The form feed depends on what has been listed before, not on the place in the pick list: _YE
  // comes after _EX there and still starts without one.
  EXPECT_EQ(Lines(listing.begin(), listing.begin() + 6),
            Header("_YE", "HN", "YEAR END FEDERAL RETURNS", false));
  EXPECT_EQ(std::count(listing.begin(), listing.end(), "       Multiple Calculation Reference:  _EX"),
            0);
}

TEST_F(Lister, EscapeLeavesTheListingFileAlone) {
  Build();
  testenv::WriteFile(group() + "___FDMC_.QVP", "an earlier listing\r\n");
  EXPECT_NE(Run("Esc\n"), 0) << out_;
  EXPECT_EQ(Field106(), "1         ");
  EXPECT_EQ(testenv::ReadFile(group() + "___FDMC_.QVP"), "an earlier listing\r\n");
}

TEST_F(Lister, NoGroupOfTheManager) {
  Build();
  SetManager("JW");
  // Keys run out while the message waits, so the screen is left showing it.
  EXPECT_NE(Run(""), 0) << out_;
  EXPECT_NE(Screen().find("There are No Multi/Calc Sets to Print"), std::string::npos) << Screen();
  // Here the message is answered with Enter, and the exit code is still expected to be nonzero,
  // since nothing was listed.
  EXPECT_NE(Run("Enter\n"), 0) << out_;
  EXPECT_EQ(Field106(), "1         ");
  EXPECT_EQ(Listing("___JRMC_.QVP"), Lines{"<missing>"});
}

// The state manager's groups; an entity and a state that are gone are named so, and a long
// group continues on a new page with its header again.
TEST_F(Lister, GoneEntitiesAndStatesAndAPageBreak) {
  // A line holds code, manager, sequence, entity, state and text. The first adds a request to the
  // existing _ST group for an entity and a state the sample lacks; the others make a group of five
  // equal requests, long enough to need a second page.
  Build("_ST|JR|003|777|TX|SNNNNTXNNN SNLN\n"
        "_PG|JR|000|   |  |PAGED\n"
        "_PG|JR|001|200|CA|SNNNNCANNN SNLN\n"
        "_PG|JR|002|200|CA|SNNNNCANNN SNLN\n"
        "_PG|JR|003|200|CA|SNNNNCANNN SNLN\n"
        "_PG|JR|004|200|CA|SNNNNCANNN SNLN\n"
        "_PG|JR|005|200|CA|SNNNNCANNN SNLN\n");
  SetManager("JR");
  ASSERT_EQ(Run("F6\nF5\n"), 0) << out_;
  const Lines listing = Listing("___JRMC_.QVP");
  const std::string gone =
      "                    Entity:  777 - ENTITY NO LONGER EXISTS";
  EXPECT_NE(std::find(listing.begin(), listing.end(), gone), listing.end());
  EXPECT_NE(std::find(listing.begin(), listing.end(),
                      "                     State:  TX  - STATE NO LONGER INSTALLED"),
            listing.end());
  // "**" is a selector for the states and must not be reported as a state that is gone.
  EXPECT_NE(std::find(listing.begin(), listing.end(),
                      "                     State:  **  - All States"),
            listing.end());
  // _PG (first in key order): each request 12 lines and its closing 2; the fourth ends past 48
  // lines without a rule, the fifth opens a new page.
  const Lines state = {"",
                       "       Calculation Options:  Single Return",
                       "",
                       "            Report Options:  ",
                       "",
                       "             Print Options:  Direct Output to Print Facility",
                       "",
                       "              Save Options:  None",
                       ""};
  auto req = [&](const std::string& seq, bool rule) {
    // The requests differ in their sequence number alone: 4 lines from Request and 9 from state
    // make 13, or 14 with the rule.
    Lines r = Join({Request(seq, "200 - BAKER DISTRIBUTION CO         ", "CA  - CALIFORNIA      "),
                    state});
    if (rule) r.push_back(kRule);
    return r;
  };
  const Lines expected = Join({Header("_PG", "JR", "PAGED", false), req("001", true),
                               req("002", true), req("003", true), req("004", false),
                               Header("_PG", "JR", "PAGED", true), req("005", true)});
  ASSERT_GE(listing.size(), expected.size());
  EXPECT_EQ(Lines(listing.begin(), listing.begin() + static_cast<long>(expected.size())), expected);
  // Index 81 (48 + 13 + 6 + 14) is the line right after _PG: the next group starts its own page
  // although the current one is only 20 lines long.
  EXPECT_EQ(listing[expected.size()], "\fMM-DD-YYYY         Multiple Entity Calculate/Print Listing"
                                      "         GROUP:   ABC");
}

}  // namespace
