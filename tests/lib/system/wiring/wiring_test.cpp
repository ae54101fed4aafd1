/*
 * Checks that a struct of hooks wired for one area is handed back by Wired, that ScopedWiring
 * restores the earlier struct when its scope ends, and that ResetAllModules leaves wiring alone.
 * Wiring is shared by the whole program, so each test ends with its area back as it found it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/system/startup.h"
#include "lib/system/trace.h"
#include "lib/system/wiring.h"

namespace {

// An area of this test program alone.
struct SampleHooks {
  int (*answer)() = nullptr;
  int choice = 0;
};
int FortyTwo() { return 42; }
int Seven() { return 7; }

std::vector<std::string>* g_lines = nullptr;
void Capture(const std::string& line) {
  if (g_lines) g_lines->push_back(line);
}

TEST(Wiring, AnAreaNeverWiredIsAllNull) {
  EXPECT_EQ(Wired<SampleHooks>().answer, nullptr);
  EXPECT_EQ(Wired<SampleHooks>().choice, 0);
}

TEST(Wiring, ScopedWiringPutsBackWhatWasWiredBefore) {
  Wire(SampleHooks{FortyTwo, 1});
  {
    ScopedWiring<SampleHooks> inner(SampleHooks{Seven, 2});
    EXPECT_EQ(Wired<SampleHooks>().answer(), 7);
    EXPECT_EQ(Wired<SampleHooks>().choice, 2);
  }
  EXPECT_EQ(Wired<SampleHooks>().answer(), 42);
  EXPECT_EQ(Wired<SampleHooks>().choice, 1);
  Wire(SampleHooks{});
  EXPECT_EQ(Wired<SampleHooks>().answer, nullptr);
}

TEST(Wiring, OutlivesTheResetOfEveryModule) {
  ScopedWiring<SampleHooks> hooks(SampleHooks{FortyTwo, 3});
  ResetAllModules();
  EXPECT_EQ(Wired<SampleHooks>().answer(), 42);
  EXPECT_EQ(Wired<SampleHooks>().choice, 3);
}

// Without lib/ui linked nothing shows trace lines: they are dropped, and a wired sink gets them.
TEST(Wiring, TraceLinesGoToTheWiredSinkOnly) {
  EXPECT_EQ(Wired<TraceHooks>().line, nullptr);
  WriteTraceLine("dropped");
  std::vector<std::string> lines;
  g_lines = &lines;
  {
    ScopedWiring<TraceHooks> sink(TraceHooks{.line = Capture});
    WriteTraceLine("kept");
  }
  // g_lines still points at lines here, so a sink left wired after the scope would add this text
  // and fail the comparison below. The pointer is cleared before lines is destroyed.
  WriteTraceLine("dropped again");
  g_lines = nullptr;
  EXPECT_EQ(lines, std::vector<std::string>{"kept"});
}

}  // namespace
