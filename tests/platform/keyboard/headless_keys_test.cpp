#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "tests/support/testenv.h"

namespace {

TEST(HeadlessKeys, ScriptKeysWaitToBeAskedFor) {
  testenv::TempDir dir;
  testenv::WriteFile(dir.path() + "/keys", "Ctrl-S \"x\" F1");
  testenv::ScopedEnv keys("KELBRY_KEYS", dir.path() + "/keys");
  testenv::ScopedEnv dump("KELBRY_SCREEN", "\x01");
  scr::Reset();
  kbd::Reset();
  EXPECT_TRUE(scr::Headless());
  ASSERT_TRUE(kbd::KeyAvailable());
  EXPECT_EQ(kbd::PeekKey()->ch, 19);
  EXPECT_EQ(kbd::PeekKey()->ch, 19);  // peeking takes nothing
  kbd::Flush();                       // nor does a flush: the script types when asked
  EXPECT_EQ(kbd::InKey(), "\x13");
  EXPECT_EQ(kbd::ReadKey(), (kbd::Key{'x', 45}));
  EXPECT_EQ(kbd::InKey(), std::string("\0;", 2));
  EXPECT_FALSE(kbd::KeyAvailable());
  EXPECT_EQ(kbd::InKey(), "");  // polling an exhausted script does not end the run
  scr::Reset();
  kbd::Reset();
}

}  // namespace
