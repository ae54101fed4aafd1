/*
 * Checks free space, full-disk writes, drive validity and the remote flag on simulated DOS drives.
 * Drive numbers start at 1 for A, with 0 for the current drive.
 */
#include <gtest/gtest.h>

#include "platform/device/critical_error.h"
#include "platform/dos/drive.h"
#include "platform/dos/files.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/testenv.h"

namespace {

TEST(DosDrive, DisketteFreeSpaceCountsAgainstItsCapacity) {
  testenv::FloppyDrives drives(8, true);
  testenv::WriteFile(drives.a() + "/ONE.DAT", std::string(1000, 'x'));  // two sectors
  testenv::WriteFile(drives.a() + "/SUB/TWO.DAT", std::string(512, 'y'));
  std::uint64_t free = 0;
  ASSERT_EQ(dos::DiskFree(1, free), 0);
  // Files take whole 512-byte sectors: 1000 bytes use two and 512 bytes use one, so 8192 - 1536 =
  // 6656 bytes remain. The directory SUB costs nothing.
  EXPECT_EQ(free, 8u * 1024 - 3 * 512);
}

TEST(DosDrive, WritesStopWhenTheDisketteIsFull) {
  testenv::FloppyDrives drives(2, true);
  dos::ResetHandles();
  int h = 0;
  ASSERT_EQ(dos::CreateHandle("A:\\BIG.DAT", 0, h), 0);
  std::string block(1500, 'z');
  std::size_t put = 0;
  ASSERT_EQ(dos::WriteHandle(h, block.data(), block.size(), put), 0);
  EXPECT_EQ(put, 1500u);
  // Of 2048 bytes 1500 are used, so only 548 fit. A full disk shows as a short count with return
  // code 0, and the next write stores nothing.
  ASSERT_EQ(dos::WriteHandle(h, block.data(), block.size(), put), 0);
  EXPECT_EQ(put, 2048u - 1500u);
  ASSERT_EQ(dos::WriteHandle(h, block.data(), block.size(), put), 0);
  EXPECT_EQ(put, 0u);
  EXPECT_EQ(dos::CloseHandle(h), 0);
}

TEST(DosDrive, InvalidAndMissingDrives) {
  testenv::FloppyDrives drives(1440, false);
  device::ResetCriticalState();
  // Starts at 1 so that the zero afterwards proves the failing call wrote it.
  std::uint64_t free = 1;
  EXPECT_EQ(dos::DiskFree(1, free), dos::kDosNotReady);
  EXPECT_EQ(free, 0u);
  EXPECT_EQ(device::LastDevice().code, device::kCritNotReady);
  EXPECT_EQ(dos::DiskFree(2, free), dos::kDosInvalidDrive);
  EXPECT_EQ(dos::DiskFree(27, free), dos::kDosInvalidDrive);
  EXPECT_EQ(dos::DiskFree(0, free), 0);  // the current drive, C
  EXPECT_GT(free, 0u);
}

TEST(DosDrive, RemoteFlagFromTheTable) {
  testenv::TempDrives drives;
  struct Case { int drive; int err; bool remote; };
  const Case cases[] = {{0, 0, false}, {3, 0, false}, {6, 0, true}, {17, dos::kDosInvalidDrive, false}};
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so the call must set it, even for an invalid
    // drive.
    bool remote = !c.remote;
    EXPECT_EQ(dos::IsRemote(c.drive, remote), c.err) << c.drive;
    EXPECT_EQ(remote, c.remote) << c.drive;
  }
}

}  // namespace
