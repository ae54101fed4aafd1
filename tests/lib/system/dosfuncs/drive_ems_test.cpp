/*
 * Checks the queries about drives and expanded memory and the raw byte copy. Drive answers come
 * from the drive table unless the BIO setting overrides it, and memory answers come from
 * KELBRY_EMS_PAGES. Settings are changed through scoped variables, so each case starts from the
 * original environment.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fixture.h"
#include "lib/system/dosfuncs.h"
#include "platform/dos/drive.h"

namespace {

TEST(IsRemoteDrive, TheTableUnlessBioIsExactlyR) {
  testenv::TempDrives drives;
  struct Case { const char* bio; int drive; int result; };
  // An exact R makes the tested drives answer 1, even 17, which otherwise gives 0. RR, r and an
  // empty value leave the answer to the table: 4096 for drive 6 and 0 for drive 3.
  const Case cases[] = {
      {"\x01", 0, 0}, {"\x01", 3, 0}, {"\x01", 6, 4096}, {"\x01", 17, 0},
      {"R", 3, 1},    {"R", 17, 1},   {"RR", 3, 0},      {"RR", 6, 4096},
      {"r", 3, 0},    {"", 6, 4096},
  };
  for (const auto& c : cases) {
    testenv::ScopedEnv bio("BIO", c.bio);
    EXPECT_EQ(IsRemoteDrive(c.drive), c.result) << "BIO=" << c.bio << " drive " << c.drive;
  }
}

TEST(DiskFreeBytes, TheThirtyTwoBitFigure) {
  testenv::FloppyDrives drives(1440, true);
  testenv::WriteFile(drives.a() + "/ONE.DAT", std::string(1000, 'x'));
  // The 1000-byte file takes up a full 1024 bytes, which leaves 1474560 - 1024 = 1473536.
  EXPECT_EQ(DiskFreeBytes(1), 1440 * 1024 - 1024);
  EXPECT_EQ(DiskFreeBytes(2), 0);   // not in the table
  EXPECT_EQ(DiskFreeBytes(30), 0);
  std::uint64_t host = 0;
  ASSERT_EQ(dos::DiskFree(3, host), 0);
  // The result is capped at the largest signed 32-bit value, so a bigger host disk reports
  // 2147483647.
  const std::int64_t expect = host > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int64_t>(host);
  // Other processes may use the host disk between the two queries, hence the tolerance of 64 MB.
  EXPECT_NEAR(static_cast<double>(DiskFreeBytes(3)), static_cast<double>(expect), 64.0 * 1024 * 1024);
  EXPECT_GT(DiskFreeBytes(3), 0);
  EXPECT_EQ(CurrentDrive(), 3);
}

TEST(DiskFreeBytes, AMissingDisketteGivesZero) {
  testenv::FloppyDrives drives(1440, false);
  EXPECT_EQ(DiskFreeBytes(1), 0);
}

TEST(ExpandedMemory, PagesFromTheSetting) {
  struct Case { const char* pages; int present; int free; };
  const Case cases[] = {
      {"\x01", 0, -1}, {"", 0, -1}, {"0", 0, -1}, {"abc", 0, -1}, {"-4", 0, -1},
      {"12", -1, 12},  {"99999", -1, 2048},  // the most a manager offered
  };
  for (const auto& c : cases) {
    testenv::ScopedEnv env("KELBRY_EMS_PAGES", c.pages);
    EXPECT_EQ(EmsPresent(), c.present) << c.pages;
    // A negative entry means no exact figure is expected: without a usable setting the count is
    // still at least 256.
    if (c.free < 0) {
      EXPECT_GE(EmsUnallocatedPages(), 256) << c.pages;
    } else {
      EXPECT_EQ(EmsUnallocatedPages(), c.free) << c.pages;
    }
  }
}

TEST(FarCopy, LowAddressesFirst) {
  char buf[12];
  std::memcpy(buf, "ab----------", 12);
  int count = 10;
  // Copying byte by byte from the low end reads bytes it has just written. A memmove would give
  // abab-------- instead.
  FarCopy(buf, buf + 2, count);  // overlapping upwards repeats the first two bytes
  EXPECT_EQ(std::string(buf, 12), "abababababab");
  char dst[4] = {'x', 'x', 'x', 'x'};
  count = 3;
  FarCopy("123", dst, count);
  EXPECT_EQ(std::string(dst, 4), "123x");
  EXPECT_EQ(count, 3);
}

}  // namespace
