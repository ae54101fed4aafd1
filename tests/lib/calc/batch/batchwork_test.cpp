/*
 * Checks how a batch request of entity, structure and options turns into fixed-column work lines,
 * and how those lines reach the work file. The expansion tests run requests against one shared
 * entity list and state list and compare whole lines, so a character in the wrong column fails.
 * The divisional tests do the same for the pair of lines made from one entity's options. The last
 * test writes header and lines and reads the file back byte for byte.
 */
#include <gtest/gtest.h>

#include "lib/calc/batchwork.h"
#include "tests/support/workstation.h"

namespace {

// Blank, D and E types let each wildcard pick a different set. The two-character P4 must come out
// as _P4, which keeps the structure in columns 4-5.
const std::vector<BatchEntity> kEntities = {
    {"P01", ' '}, {"D02", 'D'}, {"E03", 'E'}, {"P4", ' '}};
const std::vector<std::string> kStates = {"CA", "NY", "TX"};

struct ExpandCase {
  const char* name;
  BatchRequest request;
  std::vector<std::string> lines;
};

TEST(BatchWork, Expansion) {
  // Option positions count from 1, and the state fills 6-7: SNY is padded to five characters
  // before TX is added. A split request gives one line with position 4 set to N and 11 at 16-17,
  // and a second with positions 3 and 8 set to N.
  const ExpandCase cases[] = {
      {"companies only", {"*  ", "FD", "FNLNNFDNN0 SN"},
       {"P01FDFNLNNFDNN0 SN", "_P4FDFNLNNFDNN0 SN"}},
      {"all but eliminations, one state", {"** ", "CA", "SNYNN  NYN XNLN"},
       {"P01CASNYNNCANYN XNLN", "D02CASNYNNCANYN XNLN", "_P4CASNYNNCANYN XNLN"}},
      {"one entity, every state", {"D02", "**", "SNYNN  NYN XNLN"},
       {"D02CASNYNNCANYN XNLN", "D02NYSNYNNNYNYN XNLN", "D02TXSNYNNTXNYN XNLN"}},
      {"federal over every state structure", {"E03", "FD", "FYLYA**SN0 KN"},
       {"E03FDFYLYACASN0 KN", "E03FDFYLYANYSN0 KN", "E03FDFYLYATXSN0 KN"}},
      {"trailing blanks are not part of the options", {"P01", "NY", "SNYNN  NYN XNLN      "},
       {"P01NYSNYNNNYNYN XNLN"}},
      {"a short options string is padded to the state's place", {"P01", "TX", "SNY"},
       {"P01TXSNY  TX"}},
      {"single federal, laser forms, divisions shown: two lines", {"P01", "FD", "FNLYNFDNN0 SN"},
       {"P01FDFNLNNFDNN0 SN  11", "P01FDFNNYNFDNN0 SN N"}},
      {"single federal, detail schedules, divisions shown: two lines",
       {"P01", "FD", "FNNYNFDDN0XSNAB12"},
       {"P01FDFNNNNFDDN0XSNAB11", "P01FDFNNYNFDNN0XSNAN12"}},
      {"no reports to split: one line", {"P01", "FD", "FNNYNFDNN0 SN"},
       {"P01FDFNNYNFDNN0 SN"}},
      {"consolidated: one line", {"P01", "FD", "FYLYAFDSN0 CN"}, {"P01FDFYLYAFDSN0 CN"}},
      {"every entity", {"***", "FD", "FNLNNFDNN0 SN"},
       {"P01FDFNLNNFDNN0 SN", "D02FDFNLNNFDNN0 SN", "E03FDFNLNNFDNN0 SN",
        "_P4FDFNLNNFDNN0 SN"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExpandBatchRequest(c.request, kEntities, kStates), c.lines);
  }
}

TEST(BatchWork, EveryStateTimesEveryEntity) {
  auto lines = ExpandBatchRequest({"***", "**", "SNYNN  NYN XNLN"}, kEntities, kStates);
  ASSERT_EQ(lines.size(), 12u);
  // Entities form the outer loop and states the inner one, so index 3 is the second entity with
  // the first state.
  EXPECT_EQ(lines[3], "D02CASNYNNCANYN XNLN");
  EXPECT_EQ(lines[11], "_P4TXSNYNNTXNYN XNLN");
  EXPECT_TRUE(ExpandBatchRequest({"***", "**", "SNYNN"}, kEntities, {}).empty());
  EXPECT_TRUE(ExpandBatchRequest({"*  ", "CA", "SNYNN"}, {{"D02", 'D'}}, kStates).empty());
}

TEST(BatchWork, DivisionalRun) {
  struct Case {
    const char* entity;
    const char* options;
    std::vector<std::string> lines;
  };
  // The codes from position 16 on, here 33, stay on the second line only; the first line gets 11
  // instead.
  const Case cases[] = {
      {"P01", "FNLYAFDDYXXSNAB", {"P01FDFNLNAFDDYXXSNAB11", "P01FDFNNYAFDNYXxSNNN"}},
      {"P01", "FNLYAFDDYXXSNAB33", {"P01FDFNLNAFDDYXXSNAB11", "P01FDFNNYAFDNYXxSNNN33"}},
      {"P4", "FNLY", {"_P4FDFNLN           11", "_P4FDFNNY FDN    NNN"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    EXPECT_EQ(DivisionalWorkLines(c.entity, c.options), c.lines);
  }
  EXPECT_EQ(DivisionalWorkHeader(), "FDC   Federal Divisional MECFR");
}

TEST(BatchWork, FileIsWrittenAnewWithCrLf) {
  testenv::Workstation ws;
  EXPECT_EQ(BatchWorkFileName(), "wkbtch01.tmp");
  EXPECT_EQ(BatchWorkHeader("_AB", "Year end"), "_AB  Year end");
  ASSERT_EQ(WriteBatchWorkFile(BatchWorkHeader("_AB", "Year end"),
                               {"P01FDFNLNNFDNN0 SN", "P01CASNYNNCANYN XNLN"}),
            0);
  EXPECT_EQ(testenv::ReadFile(ws.work() + "/WKBTCH01.TMP"),
            "_AB  Year end\r\nP01FDFNLNNFDNN0 SN\r\nP01CASNYNNCANYN XNLN\r\n");
  // An empty line list still leaves the header, and nothing of the previous, longer file may
  // remain.
  ASSERT_EQ(WriteBatchWorkFile(DivisionalWorkHeader(), {}), 0);
  EXPECT_EQ(testenv::ReadFile(ws.work() + "/WKBTCH01.TMP"),
            "FDC   Federal Divisional MECFR\r\n");
}

}  // namespace
