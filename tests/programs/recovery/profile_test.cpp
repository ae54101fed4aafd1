// The profile line read back into an entity record: every field in its place, the dates in
// their "  /  /  " templates, blank dates as the bare template.
#include <gtest/gtest.h>

#include <string>

#include "lib/backup/profile.h"

namespace {

TEST(ProfileLineReadBack, GivesTheRecordItCameFrom) {
  std::string rec(311, ' ');
  for (std::size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<char>('A' + i % 26);
  rec.replace(147, 8, "01/02/93");
  rec.replace(155, 8, "12/31/94");
  rec.replace(263, 10, "04/15/1995");
  std::string back(311, ' ');
  EntityRecordFromProfileLine(EntityProfileLine(rec), back);
  EXPECT_EQ(back.substr(3), rec.substr(3));
  EXPECT_EQ(back.substr(0, 3), "   ") << "the code is the caller's";
}

TEST(ProfileLineReadBack, BlankDatesComeBackAsTheTemplate) {
  std::string rec(311, ' ');
  std::string back(311, 'x');
  EntityRecordFromProfileLine(EntityProfileLine(rec), back);
  EXPECT_EQ(back.substr(147, 8), "  /  /  ");
  EXPECT_EQ(back.substr(155, 8), "  /  /  ");
  EXPECT_EQ(back.substr(263, 10), "  /  /    ");
}

}  // namespace
