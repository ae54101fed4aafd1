// uidemo on a fresh sample installation, headless: Alt+E opens the entity list of group ABC,
// Down and Enter pick the second entity, F10 ends the program. The screen dump holds the screen
// at the last key wait, so the list is caught by a run whose script stops in it, and the
// context line after the pick by the run of the whole script.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

using testenv::ReadFile;
using testenv::WriteFile;

// Exit status of a headless program whose key script runs out (platform/keyboard).
constexpr int kScriptRunOut = 86;

std::vector<std::string> Rows(const std::string& dump) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < dump.size()) {
    size_t nl = dump.find('\n', start);
    if (nl == std::string::npos) nl = dump.size();
    rows.push_back(dump.substr(start, nl - start));
    start = nl + 1;
  }
  return rows;
}

class UidemoPick : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/sample";
    std::string out;
    ASSERT_EQ(testenv::BuildSample(root_, &out), 0) << out;
  }
  // Runs uidemo on the sample workstation with this key script; the dump it leaves in *dump.
  int RunUidemo(const std::string& keys, std::string* dump, std::string* out) {
    std::string keyFile = dir_.path() + "/keys";
    std::string screenFile = dir_.path() + "/screen";
    WriteFile(keyFile, keys);
    WriteFile(screenFile, "");
    std::string program = testenv::ShellQuote(testenv::BinDir() + "/uidemo");
    int rc = testenv::Run("sh -c " + testenv::ShellQuote(testenv::OnSample(root_, program)), out,
                          {{"KELBRY_KEYS", keyFile},
                           {"KELBRY_SCREEN", screenFile},
                           {"KELBRY_COMMON", ""},
                           {"TESTFLAG", ""}});
    *dump = ReadFile(screenFile);
    return rc;
  }

  testenv::TempDir dir_;
  std::string root_;
};

TEST_F(UidemoPick, ListShowsTheSampleEntitiesAndThePickBecomesCurrent) {
  std::string dump, out;
  ASSERT_EQ(RunUidemo("Alt-E Down", &dump, &out), kScriptRunOut) << out;
  std::vector<std::string> rows = Rows(dump);
  ASSERT_GE(rows.size(), 25u) << dump;
  EXPECT_NE(rows[3].find("Select Entity"), std::string::npos) << dump;
  // The group's entities by code, ten to a page.
  const char* const entities[] = {
      "100  ABC MANUFACTURING INC",     "200  BAKER DISTRIBUTION CO",
      "300  CARTER PLASTICS LLC",       "310  CARTER PLASTICS - BUFFALO",
      "320  CARTER PLASTICS - ALBANY",  "400  DELTA HOLDINGS CORP",
      "410  ECHO MACHINE WORKS INC",    "420  FOXTROT SUPPLY CO",
      "480  ECHO ELIMINATIONS",         "490  DELTA ELIMINATIONS",
  };
  for (size_t i = 0; i < std::size(entities); ++i)
    EXPECT_NE(rows[4 + i].find(entities[i]), std::string::npos) << i << "\n" << dump;
  // Down moved the choice to the second entity; the sample's current entity is still 100.
  EXPECT_NE(rows[15].find("200  BAKER DISTRIBUTION CO"), std::string::npos) << dump;
  EXPECT_EQ(rows[22].rfind(" Ent:100.ABC", 0), 0u) << dump;

  ASSERT_EQ(RunUidemo("Alt-E Down Enter F10", &dump, &out), 0) << out;
  rows = Rows(dump);
  ASSERT_GE(rows.size(), 25u) << dump;
  EXPECT_EQ(dump.find("Select Entity"), std::string::npos) << dump;
  // The chosen entity with its federal id and status on the context line.
  EXPECT_EQ(rows[22].rfind(" Ent:200.ABC 98-7654321 DRAFT01", 0), 0u) << dump;
  EXPECT_NE(rows[22].find("Tax Year: 1994"), std::string::npos) << dump;
  EXPECT_EQ(rows[23], " CURRENT ENTITY: 200") << dump;
}

// A typed code that names no entity only moves the list to the next code above it (400 for 35
// and for 4); the list stays open until an Enter on the entity the input then shows.
TEST_F(UidemoPick, TypedCodeMovesTheListAndOnlyTheNextEnterChooses) {
  struct Case {
    std::string keys;
    int rc;
    bool listOpen;
    std::string context;  // the start of the context line
  };
  const std::vector<Case> cases = {
      {"Alt-E \"35\" Enter", kScriptRunOut, true, " Ent:100.ABC"},
      {"Alt-E \"4\" Enter", kScriptRunOut, true, " Ent:100.ABC"},
      {"Alt-E \"35\" Enter Enter F10", 0, false, " Ent:400.ABC"},
      {"Alt-E \"400\" Enter F10", 0, false, " Ent:400.ABC"},
  };
  for (const Case& c : cases) {
    std::string dump, out;
    ASSERT_EQ(RunUidemo(c.keys, &dump, &out), c.rc) << c.keys << "\n" << out;
    std::vector<std::string> rows = Rows(dump);
    ASSERT_GE(rows.size(), 25u) << dump;
    EXPECT_EQ(dump.find("Select Entity") != std::string::npos, c.listOpen) << c.keys << "\n" << dump;
    if (c.listOpen) {
      // The input below the list shows the entity the cursor moved to.
      bool shown = false;
      for (size_t r = 15; r < 22; ++r) shown = shown || rows[r].find("400 ") != std::string::npos;
      EXPECT_TRUE(shown) << c.keys << "\n" << dump;
    }
    EXPECT_EQ(rows[22].rfind(c.context, 0), 0u) << c.keys << "\n" << dump;
  }
}

// F1 in the entity list shows the sample's help of single-selection lists; the help of lists
// that mark entries is in the same file.
TEST_F(UidemoPick, ListHelpKeyShowsTheSampleHelp) {
  std::string dump, out;
  ASSERT_EQ(RunUidemo("Alt-E F1", &dump, &out), kScriptRunOut) << out;
  EXPECT_EQ(dump.find("Help is not available"), std::string::npos) << dump;
  EXPECT_NE(dump.find(" HELP "), std::string::npos) << dump;
  EXPECT_NE(dump.find("Choosing from a list"), std::string::npos) << dump;
  EXPECT_NE(dump.find("the next Enter chooses that entry."), std::string::npos) << dump;

  std::string records;
  ASSERT_EQ(testenv::Run(testenv::ShellQuote(testenv::BinDir() + "/rmtool") + " dump " +
                             testenv::ShellQuote(root_ + "/c/QV/HNFSHL"),
                         &records),
            0)
      << records;
  EXPECT_NE(records.find("SEL02"), std::string::npos) << records;
  EXPECT_NE(records.find("Marking entries in a list"), std::string::npos) << records;
}

}  // namespace
