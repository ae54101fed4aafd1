// The install tool's argument list: commas only, a run of them counting as one.
#include <gtest/gtest.h>

#include <random>

#include "programs/setupmod/tokenize.h"

namespace {

TEST(SetupTokenize, RunsOfDelimitersCountAsOne) {
  struct Case {
    std::string text;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"I,C:\\HN,HN,FD,R,P,Y", {"I", "C:\\HN", "HN", "FD", "R", "P", "Y"}},
      {"U,,C:\\HN,,,HN,CA", {"U", "C:\\HN", "HN", "CA"}},
      {",,+R,F:\\QV\\*.EXE,", {"+R", "F:\\QV\\*.EXE"}},
      {"+R", {"+R"}},
      {",,,", {}},
      {"", {}},
      {"A B,C", {"A B", "C"}},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    std::vector<std::string> items;
    EXPECT_TRUE(Tokenize(text, ",", items)) << c.text;
    EXPECT_EQ(items, c.items) << c.text;
    EXPECT_TRUE(text.empty());
  }
}

TEST(SetupTokenize, MoreThanTenItemsAreRefused) {
  std::string text = "1,2,3,4,5,6,7,8,9,10";
  std::vector<std::string> items;
  EXPECT_TRUE(Tokenize(text, ",", items));
  EXPECT_EQ(items.size(), 10u);
  text = "1,2,3,4,5,6,7,8,9,10,11";
  EXPECT_FALSE(Tokenize(text, ",", items));
  EXPECT_EQ(items.size(), 10u);
}

// Random lines over the characters that matter: the items never are empty, never hold a comma,
// and are the line's text between its commas, in order.
TEST(SetupTokenize, FuzzedLinesSplitIntoTheirNonEmptyParts) {
  std::mt19937 rng(24);
  const std::string alphabet = ",,,AB\\:+- \x01\xff";
  for (int n = 0; n < 20000; ++n) {
    std::string line;
    const size_t len = rng() % 40;
    for (size_t i = 0; i < len; ++i) line += alphabet[rng() % alphabet.size()];
    std::vector<std::string> want;
    std::string part;
    for (char c : line + ",") {
      if (c != ',') {
        part += c;
      } else if (!part.empty()) {
        want.push_back(part);
        part.clear();
      }
    }
    std::string text = line;
    std::vector<std::string> items;
    const bool fits = Tokenize(text, ",", items);
    ASSERT_EQ(fits, want.size() <= kMaxArguments) << line;
    if (want.size() > kMaxArguments) want.resize(kMaxArguments);
    ASSERT_EQ(items, want) << line;
  }
}

}  // namespace
