// The transfer source of EXPASCII and the screens its record-set digit exports.
#include <gtest/gtest.h>

#include "programs/expascii/export.h"

namespace {

TEST(ExportSource, KindStateOnlyAndDigit) {
  struct Case {
    const char* source;
    const char* kind;
    bool stateOnly;
    int digit;
  };
  // The first character is the kind, a 1 in the second means state only, and the third is the
  // record-set digit. So 114 gives kind 1, state only, digit 4. A missing or non-numeric third
  // character gives digit 0, and an empty source gives a blank kind.
  for (const Case& c : {Case{"114", "1", true, 4}, Case{"202", "2", false, 2}, Case{"3", "3", false, 0},
                        Case{"90X", "9", false, 0}, Case{"", " ", false, 0}}) {
    const ExportSource s = ParseExportSource(c.source);
    EXPECT_EQ(s.kind, c.kind) << c.source;
    EXPECT_EQ(s.stateOnly, c.stateOnly) << c.source;
    EXPECT_EQ(s.recordSet, c.digit) << c.source;
  }
}

TEST(ExportScreens, SelectionByRecordSetDigit) {
  struct Case {
    int digit;
    const char* manager;
    const char* state;
    int screen;
    bool exported;
  };
  // Several rows differ in one input only. With digit 1 and SE, screen 2 goes out for JR but not
  // for HN; with digit 3, screen 3 goes out for SE but not for FD; with digit 2, screen 7 goes out
  // but screen 2 does not.
  const Case cases[] = {
      {1, "JR", "CA", 1, true},   {1, "JR", "CA", 99, true},  {1, "JR", "SE", 2, true},
      {1, "HN", "SE", 2, false},  {1, "JR", "CA", 3, false},  {1, "JR", "CA", 4, false},
      {2, "HN", "FD", 1, true},   {2, "HN", "FD", 7, true},   {2, "HN", "FD", 2, false},
      {3, "HN", "SE", 3, true},   {3, "HN", "FD", 3, false},  {3, "HN", "FD", 98, true},
      {4, "HN", "FD", 4, false},  {4, "HN", "FD", 19, true},  {4, "HN", "FD", 98, true},
      {0, "HN", "FD", 97, false}, {0, "HN", "FD", 12, false}, {0, "JR", "CA", 12, true},
      {9, "HN", "FD", 30, false}, {9, "JR", "FD", 47, true},  {9, "HN", "FD", 48, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExportScreenSelected(c.digit, c.manager, c.state, c.screen), c.exported)
        << c.digit << " " << c.manager << " " << c.state << " " << c.screen;
}

}  // namespace
