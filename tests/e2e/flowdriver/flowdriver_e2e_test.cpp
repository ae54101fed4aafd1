// The flow driver end to end: a sample installation whose program-id table maps the ids to a
// scripted program (flowscript) that logs its name and pushes what the system's pushers push;
// the order in which the driver runs them is the order the log shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;
using testenv::ReadFile;
using testenv::WriteFile;
using Lines = std::vector<std::string>;

// The flow list fills 25 consecutive ten-byte fields of QVFDSC01, numbered from 1, so field n
// starts at byte (n - 1) * 10: the first entry is at byte 1670 and the last, field 192, ends at
// byte 1919.
constexpr int kFlowField = 168;

// Each test writes a program-id table, may preset the stored list, runs the driver, then compares
// the script's log and the list left in QVFDSC01. Every test has its own temporary folder, but log
// and list carry over between Drive calls within one test.
class FlowDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/sample";
    std::string out;
    ASSERT_EQ(testenv::BuildSample(root_, &out), 0) << out;
    // A hard link works only within one file system, so the temporary folder must share one with
    // the build's binaries; otherwise this call throws.
    fs::create_hard_link(testenv::BinDir() + "/flowscript", root_ + "/f/QV/SCRIPT.EXE");
  }

  // A table line that runs the script as NAME with the given arguments.
  std::string Script(int id, const std::string& name, const std::string& args = "") {
    return std::to_string(id) + "  F:\\QV\\SCRIPT.EXE " + log() + " " + name + " " + args;
  }
  void Table(const Lines& lines) { WriteFile(root_ + "/f/QV/FLOWIDS.TXT", testenv::CrLfText(lines)); }

  // The program ids of a definition Calc and of a runner of two requests, with or without the
  // output step.
  Lines RunnerTable(bool output) {
    // "x2" makes the runner push its steps at two entries and nothing at the third, counting in
    // field 219. The expected logs put a state 4 entry after everything that follows it on the
    // list, so 85/4, pushed second, runs last in a request.
    return {Script(6400, "MCDEFINE", "6450/2"),
            Script(9001, "DIVRUN", "7000/4 6450/2"),
            Script(6450, "MCRUNNER",
                   std::string("x2 75/3 85/4 6550/3 6500/3") + (output ? " 7000/4" : "")),
            Script(75, "TREEWALK"), Script(85, "STEP85"), Script(6550, "CALC"),
            Script(6500, "PRINT"), Script(7000, "PRINTQUE"), "1  *LAUNCHER the menu"};
  }

  // Sets the stored flow list: "id/state" entries, "*" after the current one.
  void SetList(const Lines& entries) {
    std::string rec = ReadFile(work() + "QVFDSC01");
    for (int i = 0; i < 25; ++i) {
      // Slots past the given entries are written as blanks, which clears whatever list the record
      // held before.
      std::string f(10, ' ');
      if (i < static_cast<int>(entries.size())) {
        std::string e = entries[i];
        bool current = e.back() == '*';
        if (current) e.pop_back();
        size_t slash = e.find('/');
        // The id is left-aligned in bytes 0-3, the state is byte 4 and the current mark byte 5:
        // "6400/3*" becomes "64003*" and "1/1" becomes "1   1N", both blank-filled to ten. An id
        // longer than four characters would be overwritten by the state.
        f.replace(0, slash, e.substr(0, slash));
        f[4] = e[slash + 1];
        f[5] = current ? '*' : 'N';
      }
      rec.replace((kFlowField - 1 + i) * 10, 10, f);
    }
    WriteFile(work() + "QVFDSC01", rec);
  }
  // The stored list in the same form.
  Lines List() {
    std::string rec = ReadFile(work() + "QVFDSC01");
    Lines out;
    for (int i = 0; i < 25; ++i) {
      std::string f = rec.substr((kFlowField - 1 + i) * 10, 10);
      // The first blank slot ends the list; entries after a gap would not be seen.
      if (f == std::string(10, ' ')) break;
      std::string id = f.substr(0, 4);
      id.erase(id.find_last_not_of(' ') + 1);
      out.push_back(id + "/" + f.substr(4, 1) + (f[5] == '*' ? "*" : ""));
    }
    return out;
  }

  int Drive(const std::string& args, std::string& out, testenv::Settings env = {}) {
    const std::string line = testenv::OnSample(root_, testenv::BinDir() + "/flowdriver " + args);
    // The defaults go in front so that a caller's setting of the same name comes later and wins,
    // as the test with separate key scripts needs. An empty KELBRY_COMMON means that common data
    // seen by a program can't come from the test's own environment.
    env.insert(env.begin(), {{"KELBRY_COMMON", ""}, {"TESTFLAG", ""}, {"KELBRY_KEYS", "/dev/null"}});
    return testenv::Run("sh -c " + testenv::ShellQuote(line), &out, env);
  }
  // A key script in the test's folder.
  std::string Keys(const std::string& name, const std::string& text) {
    WriteFile(dir_.path() + "/" + name, text);
    return dir_.path() + "/" + name;
  }
  Lines Log() {
    Lines out;
    // No log file means that no script got as far as logging, which tests compare with an empty
    // list.
    if (!fs::exists(log())) return out;
    std::istringstream in(ReadFile(log()));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  std::string log() const { return dir_.path() + "/order.log"; }
  std::string work() const { return root_ + "/c/QV/WORK/"; }

 private:
  testenv::TempDir dir_;
  std::string root_;
};

// STEP85 closes the request although 85/4 is pushed before the calculation, because it waits for
// the entries after it, 7000/4 included.
const Lines kRequestWithOutput = {"MCRUNNER", "TREEWALK", "CALC", "PRINT", "PRINTQUE", "STEP85"};
const Lines kRequestWithoutOutput = {"MCRUNNER", "TREEWALK", "CALC", "PRINT", "STEP85"};

Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(FlowDriverTest, DefinitionCalcIsFollowedByTheRunnerAndEachRequestsStepsOnce) {
  Table(RunnerTable(true));
  std::string out;
  ASSERT_EQ(Drive("6400", out), 0) << out;
  // The last MCRUNNER is its third entry: the count has reached 2, so it pushes nothing and the
  // list runs empty.
  EXPECT_EQ(Log(), Join({{"MCDEFINE"}, kRequestWithOutput, kRequestWithOutput, {"MCRUNNER"}}))
      << out;
  EXPECT_EQ(List(), Lines{});
}

TEST_F(FlowDriverTest, DivisionalRunsItsOutputStepOnceAfterTheRun) {
  Table(RunnerTable(false));
  std::string out;
  ASSERT_EQ(Drive("9001", out), 0) << out;
  // DIVRUN pushes 7000/4 ahead of 6450/2, so the output step waits until the runner has finished
  // both requests.
  EXPECT_EQ(Log(), Join({{"DIVRUN"}, kRequestWithoutOutput, kRequestWithoutOutput,
                         {"MCRUNNER", "PRINTQUE"}}))
      << out;
  EXPECT_EQ(List(), Lines{});
}

TEST_F(FlowDriverTest, ARunStartedFromTheListEndsBackAtTheLauncher) {
  Table(RunnerTable(true));
  SetList({"1/1", "6400/3*"});
  std::string out;
  ASSERT_EQ(Drive("", out), 0) << out;
  EXPECT_EQ(Log(), Join({{"MCDEFINE"}, kRequestWithOutput, kRequestWithOutput, {"MCRUNNER"}}));
  EXPECT_NE(out.find("1 (1) back at the launcher: the menu"), std::string::npos) << out;
  // The launcher's entry stays on the list as the current one, unlike a run started by id, which
  // leaves the list empty.
  EXPECT_EQ(List(), Lines{"1/1*"});
}

TEST_F(FlowDriverTest, EntriesGivenOnTheCommandLineRunAsIfAProgramHadPushedThem) {
  Table(RunnerTable(false));
  std::string out;
  ASSERT_EQ(Drive("75/3 85/4 6550/3 6500/3 7000/4", out), 0) << out;
  EXPECT_EQ(Log(), (Lines{"TREEWALK", "CALC", "PRINT", "PRINTQUE", "STEP85"}));
  ASSERT_EQ(Drive("7000/4 6450/2", out), 0) << out;
  // The script appends to the log, so the five lines of the first call come before those of the
  // second.
  EXPECT_EQ(Log(), Join({{"TREEWALK", "CALC", "PRINT", "PRINTQUE", "STEP85"},
                         kRequestWithoutOutput, kRequestWithoutOutput, {"MCRUNNER", "PRINTQUE"}}));
  EXPECT_EQ(List(), Lines{});
}

TEST_F(FlowDriverTest, EveryProgramIsHandedTheCommonData) {
  Table({Script(6400, "MCDEFINE", "75/3"), Script(75, "TREEWALK")});
  std::string out;
  ASSERT_EQ(Drive("6400", out), 0) << out;
  // The script adds " (no common data)" to its line when KELBRY_COMMON is empty, so bare names
  // prove the handover for both the first program and a pushed one.
  EXPECT_EQ(Log(), (Lines{"MCDEFINE", "TREEWALK"}));
}

TEST_F(FlowDriverTest, EachProgramGetsOnlyTheKeysMeantForIt) {
  Table({Script(6400, "MCDEFINE", "? 6450/2"), Script(6450, "MCRUNNER", "? 75/3"),
         Script(75, "TREEWALK", "?")});
  std::string out;
  EXPECT_EQ(Drive("6400", out,
                  {{"KELBRY_KEYS", Keys("keys", "\"d\"\n")},
                   {"KELBRY_KEYS_6450", Keys("runner", "\"r\"\n")}}),
            1);
  // TREEWALK has neither the general keys, which went to the first program, nor a script under its
  // own id. It reads its key before logging, so it fails without leaving a line.
  EXPECT_EQ(Log(), (Lines{"MCDEFINE d", "MCRUNNER r"}));
  EXPECT_NE(out.find("75 (3) F:\\QV\\SCRIPT.EXE ended with exit code"), std::string::npos) << out;
}

TEST_F(FlowDriverTest, NoOpStepsSayWhatTheyStandFor) {
  Table({Script(6400, "MCDEFINE", "85/3 7000/4"), "85 *NOOP",
         "7000 *NOOP stands for the print queue"});
  std::string out;
  ASSERT_EQ(Drive("6400", out), 0) << out;
  // The line end in the searched text checks that nothing follows when the table gives no
  // description.
  EXPECT_NE(out.find("85 (3) no-op step\n"), std::string::npos) << out;
  EXPECT_NE(out.find("7000 (4) no-op step: stands for the print queue"), std::string::npos) << out;
}

TEST_F(FlowDriverTest, AnUnknownIdStopsTheDriverWithTheIdNamed) {
  Table({Script(6450, "MCRUNNER", "75/3 4321/3 6500/3"), Script(75, "TREEWALK"),
         Script(6500, "PRINT")});
  std::string out;
  EXPECT_EQ(Drive("6450", out), 1);
  EXPECT_NE(out.find("program id 4321 is not in the program-id table"), std::string::npos) << out;
  EXPECT_EQ(Log(), (Lines{"MCRUNNER", "TREEWALK"}));
  // The unknown id stays current with the steps after it still queued, while the finished 75/3 is
  // gone.
  EXPECT_EQ(List(), (Lines{"4321/3*", "6500/3"}));
}

TEST_F(FlowDriverTest, AStepThatEndsWithAnErrorStopsTheDriverAndRunsAgainOnTheNextStart) {
  Lines table = {Script(6450, "MCRUNNER", "x1 75/3 6550/3 6500/3"), Script(75, "TREEWALK"),
                 Script(6550, "CALC", "!3"), Script(6500, "PRINT"),
                 Script(6400, "MCDEFINE", "6450/2")};
  Table(table);
  std::string out;
  EXPECT_EQ(Drive("6400", out), 1);
  EXPECT_NE(out.find("6550 (3) F:\\QV\\SCRIPT.EXE ended with exit code 3"), std::string::npos)
      << out;
  // The runner, pushed with state 2, stays on the list beneath its steps, and the failed step
  // keeps the current mark, so the next start knows where to go on.
  EXPECT_EQ(List(), (Lines{"6450/2", "6550/3*", "6500/3"}));
  // Index 2 is the CALC line; without "!3" the step now ends with exit code 0.
  table[2] = Script(6550, "CALC");
  Table(table);
  ASSERT_EQ(Drive("", out), 0) << out;
  // CALC appears twice because the script logs its name before returning the failing code.
  // TREEWALK isn't repeated, and the runner's count in field 219 outlives the stop, so its second
  // entry ends the run.
  EXPECT_EQ(Log(),
            (Lines{"MCDEFINE", "MCRUNNER", "TREEWALK", "CALC", "CALC", "PRINT", "MCRUNNER"}));
  EXPECT_EQ(List(), Lines{});
}

TEST_F(FlowDriverTest, AnIdIsRefusedWhileARunIsInProgress) {
  Table(RunnerTable(true));
  SetList({"6450/2*", "75/3"});
  std::string out;
  // Exit code 2 marks a refusal before any program has run; a stop partway through the list gives
  // 1.
  EXPECT_EQ(Drive("6400", out), 2);
  EXPECT_NE(out.find("a run is in progress"), std::string::npos) << out;
  EXPECT_EQ(Log(), Lines{});
}

TEST_F(FlowDriverTest, AnEmptyListLeavesNothingToRun) {
  Table(RunnerTable(true));
  std::string out;
  EXPECT_EQ(Drive("", out), 0);
  EXPECT_NE(out.find("nothing to run"), std::string::npos) << out;
}

TEST_F(FlowDriverTest, ABadTableLineIsNamed) {
  Table({"75 F:\\QV\\TREEWALK.EXE", "12345 F:\\QV\\X.EXE"});
  std::string out;
  // Id 75 is on a valid line, yet the driver refuses to start, because one bad line rejects the
  // whole table. "12345" has five digits, and the list has room for four.
  EXPECT_EQ(Drive("75", out), 2);
  EXPECT_NE(out.find("line 2 of the program-id table: \"12345\" is not a program id"),
            std::string::npos)
      << out;
}

}  // namespace
