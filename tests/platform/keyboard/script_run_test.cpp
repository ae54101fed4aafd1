// Headless runs of a program: the key script drives it, a script that runs out or cannot be
// read ends it with a message and its own exit code, and the screen dump shows the last screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/keyboard/keyboard.h"
#include "tests/support/testenv.h"

namespace {

TEST(KeyScriptRun, EndsOrFailsTheProgramClearly) {
  struct Case {
    std::string script;  // "\x01": no script file at all; "\x02": a folder; "\x03": a device;
                         // "\x04": a file over the size limit
    int exitCode;
    std::string stderrText;
    std::string statusRow;  // expected in the dump
  };
  const std::vector<Case> cases = {
      {"\"ann\" Enter F10", 0, "", " HELLO, ANN"},
      {"# comment only\n", kbd::kScriptRunOutExit, "ran out of keys (0 used)",
       " TYPE A NAME AND PRESS ENTER"},
      {"\"bo\" Enter", kbd::kScriptRunOutExit, "ran out of keys (3 used)", " HELLO, BO"},
      {"F10 Bogus", kbd::kScriptBadExit, "line 1: unknown key name \"Bogus\"", ""},
      {"\x01", kbd::kScriptBadExit, "cannot read the key script", ""},
      {"\x02", kbd::kScriptBadExit, "keys.txt: not a regular file", ""},
      {"\x03", kbd::kScriptBadExit, "/dev/zero: not a regular file", ""},
      {"\x04", kbd::kScriptBadExit, "keys.txt: larger than 1048576 bytes", ""},
  };
  for (const Case& c : cases) {
    testenv::TempDrives drives;
    std::string keys = drives.root() + "/keys.txt";
    if (c.script == "\x02") std::filesystem::create_directories(keys);
    else if (c.script == "\x03") keys = "/dev/zero";
    else if (c.script == "\x04") testenv::WriteFile(keys, std::string(kbd::kMaxScriptBytes, ' ') + "F10");
    else if (c.script != "\x01") testenv::WriteFile(keys, c.script);
    std::string dump = drives.root() + "/screen.txt";
    std::string out;
    int rc = testenv::Run(testenv::BinDir() + "/uidemo", &out,
                          {{"KELBRY_KEYS", keys}, {"KELBRY_SCREEN", dump}, {"WSID", "01"}});
    EXPECT_EQ(rc, c.exitCode) << c.script << "\n" << out;
    if (c.stderrText.empty()) {
      EXPECT_EQ(out, "") << c.script;
    } else {
      EXPECT_NE(out.find(c.stderrText), std::string::npos) << out;
    }
    if (!c.statusRow.empty()) {
      std::string screen = testenv::ReadFile(dump);
      EXPECT_NE(screen.find("\n" + c.statusRow + "\n"), std::string::npos) << screen;
      EXPECT_NE(screen.find(" Screen Demo "), std::string::npos) << screen;
    }
  }
}

}  // namespace
