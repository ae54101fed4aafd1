/*
 * Reads a batch work file into memory, checks every line and only then hands out the group and its
 * requests. ReadBatchWork gathers the lines, lets Fault name the first defect of a request line
 * and ends through Refuse when the content is wrong. SplitRequest cuts a request line into its
 * columns and does no checking of its own.
 */
#include "programs/mcrunner/workfile.h"

#include "lib/system/trace.h"
#include "lib/ui/exception.h"
#include "platform/dos/basicfile.h"

namespace {

bool CodeChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
bool Letter(char c) { return c >= 'A' && c <= 'Z'; }

// A control character marks a file that no writer of the run produced.
bool PlainText(const std::string& s) {
  for (unsigned char c : s)
    if (c < 32 || c == 127) return false;
  return true;
}

// The length test comes first because the tests below index columns 1 to 6. The shortest good line
// has six characters: ABCNYF is entity ABC, state NY and options F.
std::string Fault(const std::string& line) {
  if (line.size() < 6) return "too short";
  if (!PlainText(line)) return "damaged";
  // Entity codes are always three characters (short ones are "_"-filled): no blank.
  for (int i = 0; i < 3; ++i)
    if (line[i] == ' ') return "damaged";
  if (!Letter(line[3]) || !Letter(line[4])) return "damaged";
  if (line[5] != 'F' && line[5] != 'S') return "damaged";
  return "";
}

int Refuse(const std::string& message, const std::string& proc, std::string& problem) {
  problem = message;
  TrapModuleError("MCRUNNER", kBadWorkFile, 0);
  ProgramException(message, kBadWorkFile, proc);
  return kBadWorkFile;
}

}  // namespace

WorkRequest SplitRequest(const std::string& line) {
  WorkRequest r;
  r.entity = line.substr(0, 3);
  r.state = line.size() > 3 ? line.substr(3, 2) : "";
  r.options = line.size() > 5 ? line.substr(5) : "";
  return r;
}

int ReadBatchWork(int fileNo, const std::string& name, BatchWork& work, std::string& problem) {
  // work is emptied here and filled only after the last check, so a caller gets no half-read group
  // after an error.
  work = BatchWork{};
  problem.clear();
  std::vector<std::string> lines;
  std::string line;
  int err;
  while ((err = basic::LineInput(fileNo, line)) == 0) lines.push_back(line);
  // Running past the end is how the loop normally stops; another code is a real read error and is
  // returned as it came.
  if (err != basic::kErrInputPastEnd) {
    TrapModuleError("MCRUNNER", err, 0);
    problem = "Error Reading Multi-Calc Options File: " + name;
    ProgramException(problem, err, "CheckRequests%");
    return err;
  }
  if (lines.empty() || lines[0].size() < 3 || !PlainText(lines[0]) || !CodeChar(lines[0][0]) ||
      !CodeChar(lines[0][1]) || !CodeChar(lines[0][2]))
    return Refuse("Not a Multi-Calc Options File: " + name, "CheckRequests%", problem);
  // A group line with no request after it: the first request cannot be read.
  if (lines.size() == 1)
    return Refuse("Error Reading Multi-Calc Options File: " + name, "GetOptions%", problem);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string fault = Fault(lines[i]);
    if (!fault.empty())
      return Refuse("Request Line " + std::to_string(i + 1) + " " + fault +
                        " in Multi-Calc Options File: " + name,
                    "GetOptions%", problem);
  }
  work.code = lines[0].substr(0, 3);
  if (lines[0].size() > 6) work.description = lines[0].substr(5);
  work.requests.assign(lines.begin() + 1, lines.end());
  return 0;
}
