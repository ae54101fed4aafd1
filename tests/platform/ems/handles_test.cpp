/*
 * Allocates, names, maps and finds expanded memory pages, and checks what outlives the handle
 * table. A page is reached in steps: allocate a handle, name it, map it, then read and write
 * through the page frame segment. ResetEmsHandles drops the handles but not the pages, so the
 * tests use it to play a second program that must find a page again by name. The pages are shared
 * memory objects, which also lets a forked process leave data behind.
 */
#include "platform/ems/handles.h"

#include "platform/ems/ems.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/testenv.h"

namespace {

// Each test has its own installation (and so its own pages) and frees them at the end.
class EmsHandles : public ::testing::Test {
 protected:
  void SetUp() override { ResetEmsHandles(); }
  // Shared pages outlive the process, so they are released here, while the drives and the page
  // count of the fixture are still set; members are destroyed after TearDown.
  void TearDown() override { ReleaseAllEmsPages(); }
  testenv::TempDrives drives_;
  testenv::ScopedEnv pages_{"KELBRY_EMS_PAGES", "4"};
};

// Gives -1 if either step fails. When naming fails, the page stays allocated until the test ends.
int NewNamed(const std::string& name) {
  int h = -1, status = -1;
  AllocateStorePage(h);
  if (h < 0) return -1;
  SetHandleName(h, name, status);
  return status == 0 ? h : -1;
}

TEST_F(EmsHandles, NamedPageIsFoundAndKeepsItsWords) {
  EXPECT_EQ(FindNamedHandle("LWSDF01\x01"), -1);
  // The zero byte belongs to the name, so the length 8 is given; a plain literal would end before
  // it.
  const int h = NewNamed(std::string("LWSDF01\0", 8));
  ASSERT_GT(h, 0);
  const int frame = PageFrameSegment();
  ASSERT_NE(frame, 0);
  ASSERT_EQ(MapStorePage(h), 0);
  StoreFarWord(frame, 0, 15582);
  // A page has 16384 bytes, so the word at 16382 fills the last two. One at 16383 would need byte
  // 16384.
  StoreFarWord(frame, 16382, -2);
  StoreFarWord(frame, 16383, 7);  // would leave the page: dropped
  EXPECT_EQ(ReadFarWord(frame, 0), 15582);
  EXPECT_EQ(ReadFarWord(frame, 16382), -2);
  EXPECT_EQ(ReadFarWord(frame + 1, 0), 0);  // only the page frame is reachable
  StoreFarBytes(frame, 2, "abc");
  EXPECT_EQ(ReadFarBytes(frame, 2, 3), "abc");
  // 16380 + 8 passes the end of the page, and the whole read gives an empty string, not the four
  // bytes that were left.
  EXPECT_EQ(ReadFarBytes(frame, 16380, 8), "");

  // Another program of the workstation (a fresh handle table) finds the same page.
  ResetEmsHandles();
  // The new handle must be mapped again before the frame shows its page.
  const int again = FindNamedHandle(std::string("LWSDF01\0", 8));
  ASSERT_GT(again, 0);
  ASSERT_EQ(MapStorePage(again), 0);
  EXPECT_EQ(ReadFarWord(frame, 0), 15582);
  EXPECT_EQ(ReadFarBytes(frame, 2, 3), "abc");
}

TEST_F(EmsHandles, NamingRules) {
  const int h = NewNamed("ONE");
  ASSERT_GT(h, 0);
  int status = 0;
  SetHandleName(h, "TWO", status);  // already named
  EXPECT_EQ(status, -1);
  int other = -1;
  AllocateStorePage(other);
  ASSERT_GT(other, 0);
  SetHandleName(other, "ONE", status);  // name taken
  EXPECT_EQ(status, -1);
  // A number that was never handed out is refused both for naming and for mapping.
  SetHandleName(99, "X", status);  // no such handle
  EXPECT_EQ(status, -1);
  EXPECT_EQ(MapStorePage(99), -1);
}

TEST_F(EmsHandles, PageCountLimitsAllocation) {
  EXPECT_EQ(ems::UnallocatedPages(), 4);
  for (int i = 0; i < 4; ++i) ASSERT_GT(NewNamed("P" + std::to_string(i)), 0) << i;
  EXPECT_EQ(EmsPagesInUse(), 4);
  EXPECT_EQ(ems::UnallocatedPages(), 0);
  int h = 0;
  // h starts at 0, so the -1 below must have been written by the call.
  AllocateStorePage(h);
  EXPECT_EQ(h, -1);
}

TEST_F(EmsHandles, NoExpandedMemory) {
  // This overrides the fixture's four pages after SetUp has run, so the count must be read when it
  // is needed and not fixed at the reset.
  testenv::ScopedEnv none("KELBRY_EMS_PAGES", "0");
  int h = 0;
  AllocateStorePage(h);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(PageFrameSegment(), 0);
  EXPECT_EQ(FindNamedHandle("ONE"), -1);
}

TEST_F(EmsHandles, PagesArePrivateToTheirOwner) {
  ASSERT_GT(NewNamed("MINE"), 0);
  // The object itself allows its owner only.
  bool found = false;
  for (const auto& e : std::filesystem::directory_iterator("/dev/shm")) {
    struct stat st;
    if (e.path().filename().string().find("kelbry-ems-") != 0) continue;
    // An object that has vanished since the listing, or that belongs to another user, is passed
    // over.
    if (stat(e.path().c_str(), &st) != 0 || st.st_uid != geteuid()) continue;
    if (e.path().filename().string().find("4d494e45") == std::string::npos) continue;  // "MINE"
    found = true;
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A page others could read is not taken.
    ASSERT_EQ(chmod(e.path().c_str(), 0644), 0);
  }
  ASSERT_TRUE(found);
  // Without the reset the page would still be known through its open handle, and the lookup would
  // not have to judge the changed mode.
  ResetEmsHandles();
  EXPECT_EQ(FindNamedHandle("MINE"), -1);
}

TEST_F(EmsHandles, StampTravelsWithThePage) {
  const int h = NewNamed("STAMPED");
  ASSERT_GT(h, 0);
  SetHandleStamp(h, "SD:1:2:3");
  ResetEmsHandles();
  const int again = FindNamedHandle("STAMPED");
  // Just the first eight characters are compared; anything the stamp carries after them is left
  // open.
  EXPECT_EQ(HandleStamp(again).substr(0, 8), "SD:1:2:3");
}

TEST_F(EmsHandles, PageWrittenByAnotherProcessIsReused) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ResetEmsHandles();
    int h = NewNamed("SHARED");
    if (h < 0 || MapStorePage(h) != 0) _exit(1);
    StoreFarWord(PageFrameSegment(), 100, 4242);
    // _exit skips the destructors and the fixture's TearDown, which would release the page before
    // the parent looks for it.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const int h = FindNamedHandle("SHARED");
  ASSERT_GT(h, 0);
  ASSERT_EQ(MapStorePage(h), 0);
  EXPECT_EQ(ReadFarWord(PageFrameSegment(), 100), 4242);
}

TEST_F(EmsHandles, InstallationsDoNotShare) {
  ASSERT_GT(NewNamed("ONE"), 0);
  // The drive setting is part of what tells installations apart, so the same name is not found
  // under another one. The old setting returns before TearDown, which can then release the page.
  testenv::ScopedEnv other("KELBRY_DRIVES", "C=/nowhere/else");
  ResetEmsHandles();
  EXPECT_EQ(FindNamedHandle("ONE"), -1);
}

}  // namespace
