// The listing's reading of a request's options: the texts of each block and how a block is
// printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/mclister/listing.h"

namespace {

using Texts = std::vector<std::string>;

// One request and the texts it must produce. An empty inner list stands for a block that is
// present but has no texts, which differs from a block that is absent. The name becomes part of
// the test's name, so it may hold only letters and digits.
struct Case {
  const char* name;
  const char* options;
  std::vector<Texts> blocks;  // the texts of each block, in order
};

// A federal request (F in position 1) yields calculation, report, consolidation and print blocks.
// A state request (S) yields calculation, report, print and save blocks, so the third and fourth
// entries of a case mean different things for the two kinds.
class ListingOptions : public ::testing::TestWithParam<Case> {};

TEST_P(ListingOptions, TextsOfEachBlock) {
  std::vector<Texts> got;
  // Titles are left out here; the blocks are told apart by their order alone.
  for (const ListingBlock& b : ListingBlocks(GetParam().options)) got.push_back(b.texts);
  EXPECT_EQ(got, GetParam().blocks);
}

const Texts kPrintFacility = {"Direct Output to Print Facility"};

// Positions count from 1. In a federal request, 2 is N for single or Y for consolidated, 3 asks
// for laser forms, 8 for detail schedules, 10 picks federal (0) or state (1) filing, and 11 the
// output: blank, X or D. In FYNYACANN0DK, Y in 4 gives the columnar format, A in 5 all parents, K
// in 12 takes CA from 6 and 7 as the structure, and D in 11 sends the output to disk.
INSTANTIATE_TEST_SUITE_P(
    Requests, ListingOptions,
    ::testing::Values(
        Case{"FederalDefault", "FNLNNFDNN0 SN",
             {{"Single Return", "Federal Filing"}, {"Laser Forms"}, {"N/A"}, kPrintFacility}},
        Case{"AllStateStructures", "FYNNR**NN1XKN",
             {{"Consolidated Return (All State Structures)", "State Filing"},
              {},
              {"Single Entity Format", "Print Returns For Recalced Parents"},
              {"Direct Output to Printer"}}},
        Case{"StateStructure", "FYNYACANN0DK",
             {{"Consolidated Return (CA Structure)", "Federal Filing"},
              {},
              {"Multiple Entity Columnar Format", "Print Returns For All Parents"},
              {"Direct Output to Disk File"}}},
        // Single requests close the zero-balance text by position 14.
        Case{"SingleDetailSuppressed", "FNNNNFDDN0 SYYY1011",
             {{"Single Return", "Federal Filing"},
              {"White Paper Tax Reports", "Detail Attachment Schedules (Detail)",
               "(Print Zero Balances, Suppress Divisions)", "Supplementary Schedules"},
              {"N/A"},
              kPrintFacility}},
        Case{"SingleSummaryOtherFormat", "FNNNNFDSN0 SN ",
             {{"Single Return", "Federal Filing"},
              {"Detail Attachment Schedules (Summary)", "(No Zero Balances,)"},
              {"N/A"},
              kPrintFacility}},
        Case{"ConsolidatedStacked", "FYNNNFDSN0 CNS",
             {{"Consolidated Return", "Federal Filing"},
              {"Detail Attachment Schedules (Stacked Format)"},
              {"Single Entity Format"},
              kPrintFacility}},
        // No parenthesis was opened, so none is closed.
        Case{"ConsolidatedNoFormat", "FYNNNFDSN0 CN",
             {{"Consolidated Return", "Federal Filing"},
              {"Detail Attachment Schedules"},
              {"Single Entity Format"},
              kPrintFacility}},
        Case{"FlattenedAlone", "FYNFNFDNN0 CN  1510",
             {{"Consolidated Return", "Federal Filing"},
              {"White Paper Tax Reports"},
              {"Use Flattened Structure"},
              kPrintFacility}},
        Case{"ConsolidatedExtension", "FYNNAFDNY0 XN",
             {{"Consolidated Extension"}, {}, {"N/A"}, kPrintFacility}},
        Case{"SingleExtensionKeepsAffiliations", "FNNNNFDNY0 YN",
             {{"Single Extension"}, {"Affiliations Schedule (Form 851)"}, {"N/A"},
              kPrintFacility}},
        Case{"StateDefault", "SNYNN  NYN XNLN",
             {{"Single Extension"}, {"Laser Forms"}, kPrintFacility,
              {"Save Result Files for Combinations"}}},
        Case{"StateCombinedEverything", "SYLYNCAYYYXDYLY",
             {{"Domestic Combined Return"},
              {"Laser Forms", "All Detail Reports", "All Filing Reports",
               "Tax Calculation and Audit Report", "Supplementary Schedules"},
              {"Direct Output to Printer"},
              {"Save Result Files for Combinations", "Save Data for State Planning"}}},
        Case{"StateVoucherNothingSaved", "SNNNNNYNNN VNLN",
             {{"Single ES Voucher"}, {}, kPrintFacility, {"None"}}},
        Case{"StateUnknownConsolidation", "SYNNNCANNN SNLN",
             {{" Return"}, {}, kPrintFacility, {"None"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListingBlock, LabelEndsInColumn29AndFurtherTextsAlignUnderIt) {
  const std::vector<ListingBlock> blocks = ListingBlocks("FYNNAFDNN0 CN");
  ASSERT_EQ(blocks.size(), 4u);
  // The label is padded on the left to end in column 27, and two blanks follow, so texts start in
  // column 30.
  EXPECT_EQ(BlockLines(blocks[0]),
            (Texts{"", "       Calculation Options:  Consolidated Return",
                   std::string(29, ' ') + "Federal Filing"}));
  // A block without texts still prints its blank line and label.
  EXPECT_EQ(BlockLines(blocks[1]), (Texts{"", "            Report Options:  "}));
  EXPECT_EQ(BlockLines(blocks[3])[1], "             Print Options:  Direct Output to Print Facility");
  // For a state request the fourth block holds the save options, not the print options.
  EXPECT_EQ(BlockLines(ListingBlocks("SNNNNNYNNN VNLN")[3])[1],
            "              Save Options:  None");
}

}  // namespace
