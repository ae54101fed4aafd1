// Opening along a resolved path: links met on the walk are followed only inside the drive,
// and a link swapped in after Resolve checked the path is not followed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/dos/openpath.h"
#include "platform/dos/path.h"
#include "tests/support/testenv.h"

namespace {

// Drives count from 1 for A, so C is 3 and the 6 passed further down is F.
constexpr int kDriveC = 3;

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The files come first, because links such as A/up need the folder A to exist already.
    testenv::WriteFile(C("A/B/F.DAT"), "inside");
    testenv::WriteFile(outside_.path() + "/F.DAT", "outside");
    // A relative target counts from the folder that holds the link. From A, "../../.." therefore
    // climbs past the drive root and out, while "../A/B" reaches the root and comes back in.
    struct Link { const char* name; std::string target; } links[] = {
        {"in", "A/B"},
        {"absin", drives_.c() + "/A"},
        {"out", outside_.path()},
        {"A/up", "../../.."},
        {"A/upin", "../A/B"},
        {"A/fileout", outside_.path() + "/F.DAT"},
        {"dang", "nowhere"},
        {"loop1", "loop2"},
        {"loop2", "loop1"},
    };
    for (const auto& l : links) ASSERT_EQ(symlink(l.target.c_str(), C(l.name).c_str()), 0) << l.name;
  }
  std::string C(const std::string& rel) const { return drives_.c() + "/" + rel; }
  testenv::TempDrives drives_;
  testenv::TempDir outside_;
};

TEST_F(WalkTest, LinksAreFollowedOnlyInsideTheDrive) {
  // An empty content means the entry is not opened. NEW.DAT succeeds although it does not exist,
  // since a missing last name is left for the caller to create; a missing folder such as NODIR
  // fails.
  struct Case { std::string path; int rc; std::string name; std::string content; } cases[] = {
      {"A/B/F.DAT", 0, "F.DAT", "inside"},
      {"in/F.DAT", 0, "F.DAT", "inside"},
      {"absin/B/F.DAT", 0, "F.DAT", "inside"},
      {"A/upin/F.DAT", 0, "F.DAT", "inside"},
      {"A/B/NEW.DAT", 0, "NEW.DAT", ""},  // to be created
      {"", 0, ".", ""},
      {"out/F.DAT", dos::kDosPathNotFound, "", ""},
      {"A/up/F.DAT", dos::kDosPathNotFound, "", ""},
      {"A/fileout", dos::kDosPathNotFound, "", ""},
      {"dang", dos::kDosPathNotFound, "", ""},  // creating through it would write wherever it points
      {"loop1", dos::kDosPathNotFound, "", ""},
      {"A/NODIR/X.DAT", dos::kDosPathNotFound, "", ""},
      {"A/B/F.DAT/X", dos::kDosPathNotFound, "", ""},
  };
  for (const auto& c : cases) {
    dos::HostEntry e;
    // The empty path stands for the drive root itself, which the walk reports under the name ".".
    std::string host = c.path.empty() ? drives_.c() : C(c.path);
    ASSERT_EQ(dos::WalkToEntry(host, kDriveC, e), c.rc) << c.path;
    if (c.rc) continue;
    EXPECT_EQ(e.name(), c.name) << c.path;
    if (c.content.empty()) continue;
    // The name is opened relative to the folder the walk holds, and O_NOFOLLOW makes the open fail
    // if that name has become a link meanwhile.
    int fd = openat(e.dir(), e.name().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ASSERT_GE(fd, 0) << c.path;
    char buf[16];
    ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    // A failed read returns -1, which is turned into length 0 so that it shows as a mismatch and
    // not as a huge string.
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), c.content) << c.path;
  }
  dos::HostEntry e;
  EXPECT_EQ(dos::WalkToEntry(outside_.path() + "/F.DAT", kDriveC, e), dos::kDosPathNotFound);
  EXPECT_EQ(dos::WalkToEntry(C("A/B/F.DAT"), 6, e), dos::kDosPathNotFound);  // F holds it not
}

TEST_F(WalkTest, ALinkSwappedInAfterTheCheckIsNotFollowed) {
  std::filesystem::create_directories(C("SHARE"));
  testenv::WriteFile(C("SHARE/F.DAT"), "share");
  std::string host;
  // host is resolved once and reused for the walks below, so Resolve never sees the swaps and the
  // refusals come from the walk itself.
  ASSERT_EQ(dos::Resolve("C:\\SHARE\\F.DAT", host), 0);

  // A folder on the way becomes a link outward after the check.
  ASSERT_EQ(std::rename(C("SHARE").c_str(), C("OLD").c_str()), 0);
  ASSERT_EQ(symlink(outside_.path().c_str(), C("SHARE").c_str()), 0);
  dos::HostEntry e;
  EXPECT_EQ(dos::WalkToEntry(host, kDriveC, e), dos::kDosPathNotFound);

  // So does the file itself.
  ASSERT_EQ(unlink(C("SHARE").c_str()), 0);
  ASSERT_EQ(std::rename(C("OLD").c_str(), C("SHARE").c_str()), 0);
  ASSERT_EQ(unlink(C("SHARE/F.DAT").c_str()), 0);
  ASSERT_EQ(symlink((outside_.path() + "/F.DAT").c_str(), C("SHARE/F.DAT").c_str()), 0);
  EXPECT_EQ(dos::WalkToEntry(host, kDriveC, e), dos::kDosPathNotFound);

  // Once walked, the folder is held: swapping it now leads nowhere else either.
  ASSERT_EQ(unlink(C("SHARE/F.DAT").c_str()), 0);
  // F.DAT is gone at this point, yet the walk succeeds because just the last name is missing.
  ASSERT_EQ(dos::WalkToEntry(host, kDriveC, e), 0);
  ASSERT_EQ(std::rename(C("SHARE").c_str(), C("OLD").c_str()), 0);
  ASSERT_EQ(symlink(outside_.path().c_str(), C("SHARE").c_str()), 0);
  // The descriptor stays with the folder under its new name OLD, so the file is created there,
  // though the path in host now runs through a link to the outside.
  int fd = openat(e.dir(), e.name().c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_TRUE(std::filesystem::exists(C("OLD/F.DAT")));
  EXPECT_EQ(testenv::ReadFile(outside_.path() + "/F.DAT"), "outside");
}

}  // namespace
