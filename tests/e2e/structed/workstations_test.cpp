// Two workstations on the sample group, each a process of its own: while the first runs
// STRUCTED on the federal structure in a terminal, the second is refused with "Database access
// denied - data in use." and ends without taking a lock; the first releases all of its locks
// when it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/structed/structed_sample.h"
#include "tests/support/tmux.h"

namespace {

using structed_test::StructedSample;

std::string Counts(int structureLocks) {
  std::string c;
  for (int i = 1; i <= 8; ++i) c += i == 2 && structureLocks ? "\\x01" : "\\x00";
  return c;
}

TEST(StructedWorkstations, SecondWorkstationIsRefusedWhileTheFirstEdits) {
  if (!testenv::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  StructedSample sample;
  ASSERT_TRUE(sample.ok()) << sample.buildOutput();
  sample.SetField(17, "FD");
  // Workstation 02 works in the same folder with a control file of its own.
  std::filesystem::copy_file(sample.work() + "QVFDSC01", sample.work() + "QVFDSC02");

  testenv::Tmux tmux(sample.dir());
  const std::string program = sample.root() + "/f/QV/STRUCTED.EXE";
  ASSERT_TRUE(tmux.Start("LC_ALL=C.UTF-8 sh -c " +
                         testenv::ShellQuote(testenv::OnSample(sample.root(), program) +
                                             "; echo $? > " + sample.dir() + "/rc")));
  // The form's key bar comes up once every entity is locked.
  std::string screen = tmux.WaitFor("F6=Select");
  ASSERT_NE(screen.find("F6=Select"), std::string::npos) << screen;
  // Every entity is locked in the federal structure, and only there.
  std::map<std::string, std::string> held = sample.Counters();
  for (const auto& [key, counts] : held)
    EXPECT_EQ(counts, Counts(key.compare(0, 2, "FD") == 0)) << key;

  // The message box waits for its key (the script runs out there), and Enter takes it away
  // and ends the program through the driver.
  std::string out;
  EXPECT_EQ(sample.Run("", &out, {{"WSID", "02"}}), 86) << out;
  EXPECT_NE(sample.Screen().find("Database access denied - data in use."), std::string::npos)
      << sample.Screen();
  EXPECT_EQ(sample.Counters(), held);
  EXPECT_EQ(sample.Run("Enter", &out, {{"WSID", "02"}}), 0) << out;
  EXPECT_EQ(sample.Counters(), held);
  EXPECT_EQ(sample.DriverLog(), "HNDRVMOD.EXE\r\n");

  tmux.Keys("Escape");
  EXPECT_EQ(testenv::WaitForFile(sample.dir() + "/rc"), "0\n");
  EXPECT_EQ(sample.Locked(), std::vector<std::string>{});
  EXPECT_EQ(sample.DriverLog(), "HNDRVMOD.EXE\r\nHNDRVMOD.EXE\r\n");
}

// A lock another workstation left on one entity: kind 2 of the structure, or kind 3 in a state
// structure, refuses the start with the message; the locks taken before it are given back and
// the driver runs. A lock in another structure is no conflict.
TEST(StructedWorkstations, ALockHeldOnOneEntityRefusesTheStart) {
  struct Case {
    const char* structure;
    const char* lockedKey;  // the parent record carrying the lock
    int kind;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"FD", "FD490", 2, true}, {"CA", "CA320", 3, true}, {"CA", "CA100", 2, true},
      {"CA", "FD320", 3, false}, {"FD", "FD200", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lockedKey) + " kind " + std::to_string(c.kind));
    StructedSample sample;
    ASSERT_TRUE(sample.ok()) << sample.buildOutput();
    sample.SetField(17, c.structure);
    std::vector<std::string> pars = sample.Dump("DBPARREC.BTV");
    pars.erase(std::remove(pars.begin(), pars.end(), std::string()), pars.end());
    for (auto& l : pars)
      if (l.compare(0, 5, c.lockedKey) == 0) l.replace(24 + 4 * (c.kind - 1), 4, "\\x01");
    ASSERT_TRUE(sample.Rebuild("DBPARREC.BTV", "record 32\nkey 1:5\n", pars));
    const auto before = sample.Counters();
    std::string out;
    EXPECT_EQ(sample.Run("", &out), 86) << out;
    EXPECT_EQ(sample.Screen().find("Database access denied - data in use.") != std::string::npos,
              c.refused)
        << sample.Screen();
    EXPECT_EQ(sample.Counters(), before);
    EXPECT_EQ(sample.Run(c.refused ? "Enter" : "Esc", &out), 0) << out;
    EXPECT_EQ(sample.Counters(), before);
    EXPECT_EQ(sample.DriverLog(), "HNDRVMOD.EXE\r\n");
  }
}

}  // namespace
