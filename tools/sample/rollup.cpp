// The files of the sample's divisional rollup (data/rollup.txt): the division file and the model
// files, as the managers outside the system would have written them.
#include "tools/sample/sample.h"

namespace {

int BuildRollupFiles(SampleContext& ctx) {
  std::string name, text;
  auto flush = [&]() { return name.empty() ? 0 : SampleWrite(ctx.root + "/" + name, text); };
  for (const std::string& line : SampleLines(ctx, "rollup.txt")) {
    if (line.rfind("F|", 0) == 0) {
      if (int rc = flush()) return rc;
      name = line.substr(2);
      text.clear();
    } else if (line.rfind("L|", 0) == 0 && !name.empty()) {
      text += line.substr(2) + "\r\n";
    } else {
      return SampleFail("rollup.txt", line, "bad line");
    }
  }
  return flush();
}

}  // namespace

KELBRY_SAMPLE_BUILDER(56, BuildRollupFiles);
