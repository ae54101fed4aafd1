// The batch runner: its own few line forms only, no command shell, output appended.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/process/batch.h"
#include "tests/support/testenv.h"

namespace {

struct BatchTest : ::testing::Test {
  testenv::TempDrives drives;
  void SetUp() override {
    // A program that prints its arguments and the folder it runs in.
    const std::string prog = drives.f() + "/BIN/SAY.EXE";
    // The script prints its arguments and then the last part of its working folder, so one output
    // line shows both what was passed on and which drive the batch had made current.
    testenv::WriteFile(prog, "#!/bin/sh\necho \"$@\" \"$(basename \"$PWD\")\"\n");
    chmod(prog.c_str(), 0755);
  }
  int Run(const std::vector<std::string>& lines, int& exitCode) {
    testenv::WriteFile(drives.c() + "/RUN.BAT", testenv::CrLfText(lines));
    return proc::RunBatchFile("C:\\RUN.BAT", exitCode);
  }
};

TEST_F(BatchTest, ProgramsRunOnTheDriveOfTheBatchAndAppendTheirOutput) {
  testenv::WriteFile(drives.c() + "/OUT", "old\n");
  int exitCode = -1;
  // After F: the program runs in the root of F and prints "one /C f", with /C as an ordinary
  // argument; after C: it prints "two c". Both follow the "old" already in the file.
  ASSERT_EQ(Run({"ECHO OFF", "F:", "F:\\BIN\\SAY.EXE one /C >>C:\\OUT", "C:", "F:\\BIN\\SAY.EXE two >>C:\\OUT"},
                exitCode), 0);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/OUT"), "old\none /C f\ntwo c\n");
}

TEST_F(BatchTest, AnyOtherLineStopsTheBatchBeforeItRuns) {
  struct Case {
    std::string line;
    int rc;
  };
  const Case cases[] = {
      {"F:\\BIN\\SAY.EXE a | touch C:\\X", 64}, {"F:\\BIN\\SAY.EXE a;touch", 64},
      {"F:\\BIN\\SAY.EXE $(touch)", 64},          {"F:\\BIN\\SAY.EXE `x`", 64},
      {"F:\\BIN\\SAY.EXE a > C:\\X", 64},         {"F:\\BIN\\SAY.EXE a >>", 64},
      {"F:\\BIN\\SAY.EXE a&b", 64},               {"Q:", 68},
      {"F:\\BIN\\NONE.EXE", 53},                  {"F:\\BIN\\SAY.EXE >>C:\\..\\..\\X", 76},
  };
  for (const Case& c : cases) {
    int exitCode = -1;
    // A good line that would append to C:\OUT follows each row, so the empty read after the loop
    // shows that no batch went on past the line that stopped it.
    EXPECT_EQ(Run({"ECHO OFF", c.line, "F:\\BIN\\SAY.EXE after >>C:\\OUT"}, exitCode), c.rc) << c.line;
  }
  EXPECT_FALSE(testenv::ReadFile(drives.c() + "/OUT").size());
  int exitCode = 0;
  EXPECT_EQ(proc::RunBatchFile("C:\\NONE.BAT", exitCode), 53);
}

}  // namespace
