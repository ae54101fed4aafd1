// The program-id table of an installation: what the flow driver starts for each program id of
// the flow list. A text file FLOWIDS.TXT in the product directory (QVP), one id a line:
//
//   ; comment (also "#"); blank lines are skipped
//   6450  F:\QV\MCRUNNER.EXE            a program: its DOS path, then its arguments
//   6550  F:\QV\CALCSTEP.EXE /CALC
//   85    *NOOP  text                   a step with no program: the driver prints the text
//   1     *LAUNCHER  text               the program the driver stands for: the run ends there
//
// Words are separated by blanks or tabs; an id is 1 to 9999 (the list keeps four digits).
#pragma once
#include <map>
#include <string>
#include <vector>

namespace flow {

constexpr char kIdTableName[] = "FLOWIDS.TXT";

struct IdEntry {
  enum class Kind { Program, NoOp, Launcher };
  Kind kind = Kind::Program;
  std::string program;            // DOS path (Program)
  std::vector<std::string> args;  // Program: its arguments
  std::string text;               // NoOp, Launcher: what the step stands for
};

using IdTable = std::map<int, IdEntry>;

// Parses the table's text; 0, or -1 with message naming the line that is wrong.
int ParseIdTable(const std::string& text, IdTable& table, std::string& message);

// Reads and parses the table at a DOS path; 0 or -1 with message.
int LoadIdTable(const std::string& dosPath, IdTable& table, std::string& message);

}  // namespace flow
