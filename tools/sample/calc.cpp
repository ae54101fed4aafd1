// Files of earlier calculations for calculation control: history and print files with their
// dates in the print directory, and the state list in the home directory, from data/calc.txt.
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <ctime>

#include "tools/sample/sample.h"

namespace {

// Turns calc.txt into empty files that matter only for their names and dates, plus one text list.
// BuildCalcFiles walks the lines once: S| lines are gathered and written at the end, while an F|
// line creates a file and hands its time to SetLocalTime.
int SetLocalTime(const std::string& path, const std::string& when) {
  struct tm t {};
  if (sscanf(when.c_str(), "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
             &t.tm_min, &t.tm_sec) != 6) {
    fprintf(stderr, "mksample: calc.txt: bad time \"%s\"\n", when.c_str());
    return 1;
  }
  // struct tm counts years from 1900 and months from 0, so 1994-03-05 becomes 94 and 2.
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  // -1 lets mktime work out whether daylight time applies on that date.
  t.tm_isdst = -1;
  struct utimbuf times;
  times.actime = times.modtime = mktime(&t);
  if (utime(path.c_str(), &times) != 0) {
    perror(("mksample: " + path).c_str());
    return 1;
  }
  return 0;
}

int BuildCalcFiles(SampleContext& ctx) {
  const std::string printDir = ctx.root + "/f/QVDATA/ABC/";
  std::string stateList;
  for (const std::string& line : SampleLines(ctx, "calc.txt")) {
    if (line.rfind("S|", 0) == 0) {
      stateList += line.substr(2) + "\r\n";
      continue;
    }
    size_t bar = line.find('|', 2);
    if (line.rfind("F|", 0) != 0 || bar == std::string::npos) {
      fprintf(stderr, "mksample: calc.txt: bad line \"%s\"\n", line.c_str());
      return 1;
    }
    const std::string path = printDir + line.substr(2, bar - 2);
    // The file must be written first: utime needs it to exist, and a later write would reset the
    // date.
    if (int rc = SampleWrite(path, "")) return rc;
    if (int rc = SetLocalTime(path, line.substr(bar + 1))) return rc;
  }
  return SampleWrite(ctx.root + "/c/QV/JRSTALST", stateList);
}

}  // namespace

KELBRY_SAMPLE_BUILDER(70, BuildCalcFiles);
