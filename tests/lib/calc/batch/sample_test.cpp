// The sample installation's batch table opens, holds its groups and can be reserved.
#include <gtest/gtest.h>

#include "lib/calc/batchtable.h"
#include "lib/calc/batchwork.h"
#include "lib/entitydb/entity_files.h"
#include "platform/dos/path.h"
#include "tests/lib/calc/batch/batch_fixture.h"
#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

TEST(BatchSample, GroupsOfTheSampleTable) {
  testenv::TempDir root;
  std::string out;
  ASSERT_EQ(testenv::BuildSample(root.path(), &out), 0) << out;
  testenv::ScopedSettings settings(testenv::SampleGroupSettings(root.path()));
  batchfix::ResetRecordManager();

  int slot = 0;
  ASSERT_EQ(OpenBatchTable(slot), 0);
  std::string rec = BatchHeaderKey("_YE", "HN");
  ASSERT_EQ(GetEqualBatch(slot, rec), 0);
  EXPECT_EQ(rec.substr(8, 5), "     ");
  EXPECT_EQ(rec.substr(13, 24), "YEAR END FEDERAL RETURNS");
  std::string holder;
  EXPECT_EQ(TakeBatchGroup(slot, "_YE", "HN", "01", holder), 0);
  EXPECT_EQ(holder, "01 ");
  EXPECT_EQ(TakeBatchGroup(slot, "_YE", "HN", "02", holder), -1);
  EXPECT_EQ(ReleaseBatchGroup(slot, "_YE", "HN"), 0);
  int headers = 0, requests = 0;
  for (int st = GetFirstBatch(slot, rec); st == 0; st = GetNextBatch(slot, rec)) {
    (rec.substr(5, 3) == "000" ? headers : requests)++;
  }
  EXPECT_EQ(headers, 3);
  EXPECT_GE(requests, 5);
  ASSERT_EQ(CloseBatchFile(slot), 0);

  // The requests of a group expanded over the sample group's entities and structures.
  ASSERT_EQ(OpenDB(), 0);
  std::vector<BatchEntity> entities;
  std::vector<std::string> states;
  ASSERT_EQ(LoadBatchLists(entities, states), 0);
  EXPECT_EQ(states, (std::vector<std::string>{"CA", "NY"}));
  std::string types;
  for (const auto& e : entities) types += e.type;
  EXPECT_EQ(types, "   DD   EEEE");
  auto lines = ExpandBatchRequest({"** ", "**", "SNYNN  NYN XNLN"}, entities, states);
  ASSERT_EQ(lines.size(), 16u);  // eight entities that are not eliminations, two states each
  EXPECT_EQ(lines[0], "100CASNYNNCANYN XNLN");
  EXPECT_EQ(lines[9], "320NYSNYNNNYNYN XNLN");
  ASSERT_EQ(CloseDB(), 0);

  // The template is empty: a new group directory starts with no groups.
  testenv::ScopedEnv other("GID", "F:\\QVDATA\\NEW\\");
  std::filesystem::create_directories(root.path() + "/f/QVDATA/NEW");
  ASSERT_EQ(OpenBatchTable(slot), 0);
  EXPECT_EQ(GetFirstBatch(slot, rec), kBtvEndOfFile);
  CloseBatchFile(slot);
  batchfix::ResetRecordManager();
}

}  // namespace
