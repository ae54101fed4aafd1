/*
 * Runs a batch file line by line: each line is split at blanks, taken as an echo line, a drive
 * change or a program call, and calls go to RunChildAppending. The chosen drive is kept in a local
 * variable from line to line. The first error ends the run, but programs of earlier lines have run
 * by then.
 */
#include "platform/process/batch.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/dos/basicfile.h"
#include "platform/dos/path.h"
#include "platform/process/run.h"

namespace proc {
namespace {

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// A word a program may get: DOS path characters and switches, nothing a shell would act on.
bool PlainWord(const std::string& w) {
  for (unsigned char c : w) {
    if (c < 33 || c > 126) return false;
    if (std::string("<>|&;$`'\"()*?{}[]~!#%^=").find(static_cast<char>(c)) != std::string::npos)
      return false;
  }
  return true;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int RunBatchFile(const std::string& dosBatch, int& exitCode) {
  exitCode = 0;
  std::string host;
  if (int rc = dos::Resolve(dosBatch, host)) return basic::ErrorFromDos(rc);
  std::ifstream in(host, std::ios::binary);
  if (!in) return basic::kErrFileNotFound;
  int drive = dos::CurrentDrive();
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> w = Words(line);
    if (w.empty() || Upper(line) == "ECHO OFF" || Upper(line) == "@ECHO OFF") continue;
    if (w.size() == 1 && w[0].size() == 2 && w[0][1] == ':') {
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0][0])));
      if (!dos::FindDrive(letter)) return basic::kErrDeviceUnavailable;
      // Drives count from 1 for A, so C is 3; the lookup below turns the number back into a
      // letter.
      drive = letter - 'A' + 1;
      continue;
    }
    std::string append;
    // The name must be joined to ">>" in the last word. In ">> NAME" the bare ">>" stays among the
    // words and is refused by PlainWord.
    if (w.back().rfind(">>", 0) == 0) {
      append = w.back().substr(2);
      w.pop_back();
      if (append.empty() || !PlainWord(append)) return basic::kErrBadFileName;
    }
    for (const std::string& word : w)
      if (!PlainWord(word)) return basic::kErrBadFileName;
    std::string appendHost;
    if (!append.empty()) {
      if (int rc = dos::Resolve(append, appendHost)) return basic::ErrorFromDos(rc);
    }
    std::string workDir;
    if (drive != dos::CurrentDrive()) {
      const dos::Drive* d = dos::FindDrive(static_cast<char>('A' + drive - 1));
      if (!d) return basic::kErrDeviceUnavailable;
      workDir = d->root;
    }
    const std::string program = w[0];
    w.erase(w.begin());
    // Only a failure to run ends the batch. A program's own non-zero exit code is just stored, and
    // the next program overwrites it.
    if (int rc = RunChildAppending(program, w, workDir, appendHost, exitCode)) return rc;
  }
  return 0;
}

}  // namespace proc
