// DIAGNOSE [UP<list> | HN | JR | JW | PN | CV | SF | FF]: the integrity check of the installed
// managers, or the filter of a checksum list ("UP", whose result is the exit code).
#include <cstdio>
#include <string>

#include "lib/system/startup.h"
#include "lib/system/text.h"
#include "lib/ui/screen_output.h"
#include "platform/screen/screen.h"
#include "programs/diagnose/diagnose.h"

int main(int argc, char** argv) {
  StartProgramOrExit(kDiagnoseTraceName);
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  const size_t b = line.find_first_not_of(' ');
  line = b == std::string::npos ? "" : UpperAscii(RTrimBlanks(line.substr(b)));
  if (line.rfind("UP", 0) == 0) return UpdateCrcList(line.substr(2));
  try {
    InitScreen();
    CrcCounts c = RunDiagnostics(line);
    // Also on standard output: an unattended run has no screen to read them from.
    std::printf("Good %d Bad %d Missing %d\n", c.good, c.bad, c.missing);
  } catch (...) {
  }
  scr::Close();
  return 0;
}
