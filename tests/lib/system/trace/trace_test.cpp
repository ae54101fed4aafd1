/*
 * Checks how the trace level is chosen, when trace lines are written and what a trapped error
 * leaves in the shared Trace() state. The fixture wires in hooks that record lines, count beeps
 * and report a chosen stack size, then puts the earlier hooks back. Tests that depend on the level
 * set it themselves before calling a trace function.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lib/system/guard.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/system/wiring.h"
#include "tests/support/workstation.h"

namespace {

using testenv::ControlRecord;

// The hooks are plain functions without captures, so they reach the test through globals. This
// pointer refers to the fixture's vector and is valid only while that test runs.
std::vector<std::string>* g_lines = nullptr;
int g_beeps = 0;
long g_stack = 100000;
void Capture(const std::string& line) { g_lines->push_back(line); }
void CountBeep() { ++g_beeps; }
long Stack() { return g_stack; }

struct TraceTest : ::testing::Test {
  testenv::Workstation ws;
  std::vector<std::string> lines;
  TraceHooks traceBefore;
  void SetUp() override {
    g_lines = &lines;
    g_beeps = 0;
    g_stack = 100000;
    // Saved before the replacement so that TearDown can restore it for tests outside this fixture.
    traceBefore = Wired<TraceHooks>();
    Wire(TraceHooks{Capture, CountBeep, Stack});
  }
  void TearDown() override { Wire(traceBefore); }
};

TEST(TraceNumberTest, ReadsLikeValAndRoundsToA16BitInteger) {
  struct Case { std::string text; int want; };
  // Reading stops at the first character that does not fit. Halves go to the even number, so 2.5
  // gives 2 and 3.5 gives 4, and 99999 is beyond 16 bits and gives 0.
  Case cases[] = {
      {"", 0},         {"0", 0},          {"1000", 1000},  {"  19002", 19002}, {"abc", 0},
      {"12abc", 12},   {"2.5", 2},        {"3.5", 4},      {"-1995", -1995},   {"+7", 7},
      {"1e3", 1000},   {"1D3", 1000},     {"1e", 1},       {".", 0},           {"99999", 0},
      {"-32768", -32768}, {"32767", 32767}, {std::string(10, '\0'), 0},
  };
  for (auto& c : cases) EXPECT_EQ(TraceNumber(c.text), c.want) << "'" << c.text << "'";
}

TEST_F(TraceTest, LevelComesFromTestflagElseField12) {
  struct Case { const char* testflag; const char* field12; int want; };
  // A TESTFLAG that is set but empty counts as missing, so field 12 supplies 1500.
  Case cases[] = {
      {"\x01", "1000", 1000}, {"0", "19002", 19002}, {"21", "1000", 21},
      {"", "1500", 1500},     {"junk", "", 0},       {"-1995", "1000", -1995},
  };
  for (auto& c : cases) {
    testenv::ScopedEnv tf("TESTFLAG", c.testflag);
    ws.WriteControl(ControlRecord({{12, c.field12}}));
    ResetSysCtlState();
    InitTraceLevel();
    EXPECT_EQ(Trace().TraceLevel, c.want) << c.testflag << "/" << c.field12;
  }
}

TEST_F(TraceTest, ProcTracesReportTheStackAndRaiseTheLevelWhenItRunsLow) {
  struct Case { long stack; int levelBefore; int levelAfter; int beeps; };
  // Below 512 bytes the level is set to 1001, even from 1500 or 19000, so it can also go down. A
  // size of -1 counts as low.
  Case cases[] = {{400, 5, 1001, 1}, {511, 1500, 1001, 1}, {512, 5, 5, 0}, {-1, 19000, 1001, 1}};
  for (auto& c : cases) {
    lines.clear();
    g_beeps = 0;
    g_stack = c.stack;
    Trace().TraceLevel = c.levelBefore;
    Trace().ProcTraceName = "RECOVERY/GetBackupBlock%";
    ProcTrace();
    EXPECT_EQ(Trace().TraceLevel, c.levelAfter) << c.stack;
    EXPECT_EQ(g_beeps, c.beeps) << c.stack;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Proc Trace:RECOVERY/GetBackupBlock% Unused stack=" + NumText(c.stack));
  }
  lines.clear();
  g_stack = 9000;
  Trace().ModuleTraceName = "LWSYOTHR";
  ProcTraceMod();
  EXPECT_EQ(lines.at(0), "Proc Trace:LWSYOTHR Unused stack= 9000");
}

TEST_F(TraceTest, TrappedErrorsSetTheStatusAndTraceFromLevel1000) {
  struct Case { int level; bool traced; };
  // The limit of 1000 is inclusive, and a negative level does not trace.
  Case cases[] = {{0, false}, {999, false}, {1000, true}, {19002, true}, {-1995, false}};
  for (auto& c : cases) {
    lines.clear();
    Trace().TraceLevel = c.level;
    int status = 0;
    TrapError("PNTFIMPT/ReadLine%", 53, 120, status);
    EXPECT_EQ(status, 53);
    EXPECT_EQ(Trace().ErrorNumber, 53);
    EXPECT_EQ(Trace().ErrorLine, 120);
    EXPECT_EQ(Trace().ErrorProcName, "PNTFIMPT/ReadLine%");
    // TrapError leaves this field alone; the module handler is the one that sets it.
    EXPECT_EQ(Trace().LastRunTimeError, 0);
    if (c.traced) {
      ASSERT_EQ(lines.size(), 1u) << c.level;
      EXPECT_EQ(lines[0], "Error Trace, proc:PNTFIMPT/ReadLine% 120 53");
    } else {
      EXPECT_TRUE(lines.empty()) << c.level;
    }
  }
}

TEST_F(TraceTest, ModuleHandlerAlsoKeepsTheLastRunTimeError) {
  Trace().TraceLevel = 1000;
  TrapModuleError("MCRUNNER", 61, 0);
  EXPECT_EQ(Trace().LastRunTimeError, 61);
  EXPECT_EQ(Trace().ErrorProcName, "MCRUNNER");
  EXPECT_EQ(lines.at(0), "Error Trace, proc:MCRUNNER 0 61");
}

TEST_F(TraceTest, ProgramGuardTrapsAnEscapingExceptionAsTheModulesError) {
  Trace().TraceLevel = 1000;
  int ran = 0;
  EXPECT_TRUE(TrappedAtModule("MCLISTER", [&] { ++ran; }));
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(lines.empty());
  // An int is not a std::exception, so the guard has to catch every type.
  EXPECT_FALSE(TrappedAtModule("MCLISTER", [] { throw 1; }));
  EXPECT_EQ(Trace().LastRunTimeError, kErrInternal);
  EXPECT_EQ(Trace().ErrorProcName, "MCLISTER");
  EXPECT_EQ(lines.at(0), "Error Trace, proc:MCLISTER 0 51");
}

TEST(TraceText, NumbersCarryALeadingBlankWhenNotNegative) {
  EXPECT_EQ(NumText(0), " 0");
  EXPECT_EQ(NumText(24), " 24");
  EXPECT_EQ(NumText(-1), "-1");
  // The blank before a number belongs to the number, so a negative line number follows the name
  // directly.
  EXPECT_EQ(ErrorTraceLine("X", -1, 5), "Error Trace, proc:X-1 5");
}

TEST(TraceStack, TheMeasuredFreeStackIsPlausible) {
  long free = FreeStackBytes();
  // The bounds are wide because free stack varies with the system and its limits.
  EXPECT_GT(free, 4096);
  EXPECT_LT(free, 1L << 30);
}

}  // namespace
