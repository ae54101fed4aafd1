// The tax-history list of an import: the states of its last posting, at most 60.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "programs/impascii/import.h"
#include "tests/support/workstation.h"

namespace {

TEST(HistoryList, StatesAreListedOnceAndAtMostSixty) {
  std::vector<std::string> history;
  EXPECT_EQ(AddHistoryState(history, "FD"), 0);
  EXPECT_EQ(AddHistoryState(history, "CA"), 0);
  EXPECT_EQ(AddHistoryState(history, "FD"), 0);
  EXPECT_EQ(history, (std::vector<std::string>{"FD", "CA"}));
  // Adds 58 states to the two already listed, from Aa up to Cf (i = 57). The lower-case second
  // letter keeps them from matching FD or CA, so each call lengthens the list and the loop ends.
  for (int i = 0; history.size() < 60; ++i)
    ASSERT_EQ(AddHistoryState(history, std::string(1, static_cast<char>('A' + i / 26)) +
                                           static_cast<char>('a' + i % 26)), 0);
  // A 61st state is refused with the negated limit.
  EXPECT_EQ(AddHistoryState(history, "ZZ"), -60);
  // A state already listed still succeeds on a full list, since nothing is added.
  EXPECT_EQ(AddHistoryState(history, "CA"), 0);
  EXPECT_EQ(history.size(), 60u);
}

TEST(HistoryList, TheFileIsWrittenOnlyWithAState) {
  testenv::Workstation ws;
  ws.WriteControl(testenv::ControlRecord({{18, "JR"}, {52, "C"}, {59, "QV"}, {60, "\\WORK"}, {61, "C"}}));
  const std::string file = ws.work() + "/JRHSTLST.01";
  EXPECT_EQ(WriteHistoryList({}), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_EQ(WriteHistoryList({"SE", "CA"}), 0);
  // One state per line, in the order given and not sorted.
  EXPECT_EQ(testenv::ReadFile(file), "SE\r\nCA\r\n");
  // An existing list is replaced.
  ASSERT_EQ(WriteHistoryList({"NY"}), 0);
  EXPECT_EQ(testenv::ReadFile(file), "NY\r\n");
}

}  // namespace
