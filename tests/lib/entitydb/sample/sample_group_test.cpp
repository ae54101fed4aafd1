// The sample installation's group opens through the entity database layer and is consistent:
// one parent record per entity and structure, both sides of every link, a working lock.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lib/entitydb/entities.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/groups.h"
#include "lib/entitydb/locks.h"
#include "lib/entitydb/parents.h"
#include "lib/entitydb/states.h"
#include "lib/entitydb/subsidiaries.h"
#include "lib/system/btrieve.h"
#include "platform/dos/path.h"
#include "platform/recmgr/recmgr.h"
#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

TEST(EntityDbSample, SampleGroupIsConsistent) {
  testenv::TempDir root;
  std::string out;
  // Everything below reads the files built here, so a failed build stops the test and shows the
  // builder's output.
  ASSERT_EQ(testenv::BuildSample(root.path(), &out), 0) << out;
  testenv::ScopedSettings settings(testenv::SampleGroupSettings(root.path()));
  // The resets come before OpenDB so that the open starts without files or positions kept from an
  // earlier test in the same process.
  recmgr::ResetRecMgrState();
  ResetBtrieveState();
  ASSERT_EQ(OpenDB(), 0);

  std::vector<std::string> structures;
  // The buffer has the full record length and receives each record in turn. A status other than 0
  // ends the walk, and the list compared below also proves the key order.
  std::string st(kStateRecLen, ' ');
  for (int s = GetFirstState(st, kSlotState); s == 0; s = GetNextState(st, kSlotState))
    structures.push_back(st.substr(0, 2));
  EXPECT_EQ(structures, (std::vector<std::string>{"CA", "FD", "NY", "SE"}));

  std::vector<std::string> codes;
  std::string ent(kEntityRecLen, ' ');
  for (int s = GetFirstEntity(ent); s == 0; s = GetNextEntity(ent)) codes.push_back(ent.substr(0, 3));
  EXPECT_GE(codes.size(), 5u);
  // The buffer is both key and result: it goes in holding just the code and comes back as the
  // whole record.
  ent = "100";
  ASSERT_EQ(GetEntity(ent), 0);
  EXPECT_EQ(Field(ent, kEntFedId), "12-3456789");

  std::set<char> types;
  int links = 0;
  for (const auto& e : codes) {
    ent = e;
    ASSERT_EQ(GetEntity(ent), 0);
    types.insert(Field(ent, kEntType)[0]);
    for (const auto& s : structures) {
      // A missing parent is no error. The call still returns 0 and the text equals kNoParent, so
      // only a real parent is looked up from the other side.
      std::string parent;
      ASSERT_EQ(GetParent(e, s, parent), 0) << s << "/" << e;
      if (parent != kNoParent) {
        EXPECT_EQ(SubExists(parent, s, e), 0) << s << "/" << parent << "/" << e;
      }
      std::string sub;
      // This walks the links downward and asks each subsidiary for its parent, which has to be the
      // entity the walk began from.
      for (int r = GetFirstSub(e, s, sub); r == 0; r = GetNextSub(e, s, sub)) {
        std::string back;
        ASSERT_EQ(GetParent(sub, s, back), 0);
        EXPECT_EQ(back, e) << s << "/" << sub;
        ++links;
      }
    }
  }
  EXPECT_EQ(types, (std::set<char>{' ', 'D', 'E'}));
  // Without a single link the checks in the loop above would pass without testing anything.
  EXPECT_GT(links, 0);
  int32_t n = 0, keys = 0;
  ASSERT_EQ(GetFileStats(n, keys, kSlotParent), 0);
  // With five entities and four structures, for example, the parent file has to hold 20 records,
  // so neither a missing nor a surplus record passes.
  EXPECT_EQ(n, static_cast<int32_t>(codes.size() * structures.size()));

  std::string name, drive;
  // The group code is given in lower case here and in upper case below, and both find the group.
  ASSERT_EQ(GetGroupName("abc", name), 0);
  EXPECT_NE(name, std::string(50, ' '));
  ASSERT_EQ(GetGroupFlag("ABC", "HN", drive), 0);
  EXPECT_EQ(drive, "F");
  ASSERT_EQ(OpenStateMaster(), 0);
  std::string ca = "CA";
  EXPECT_EQ(GetState(ca, kSlotStateMaster), 0);
  EXPECT_EQ(CloseStateMaster(), 0);

  // The lock is released before the close, so success of both calls also shows that the counters
  // were written and taken back.
  EXPECT_EQ(LockAllEntities(kLockStructure, "FD"), 0);
  EXPECT_EQ(UnlockAllEntities(kLockStructure, "FD"), 0);
  EXPECT_EQ(CloseDB(), 0);
  recmgr::ResetRecMgrState();
  ResetBtrieveState();
  dos::ReloadDriveTable();
}

}  // namespace
