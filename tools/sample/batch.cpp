// The batch table of the sample: the empty template dbbchrec.btv in the product directory, as
// the product's installer leaves it, and group ABC's own table with a few multi-calc groups
// from data/batch.txt.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/rmtool/rmlib.h"
#include "tools/sample/sample.h"

namespace {

constexpr const char* kLayout = "record 93\nkey 1:8\n";

int MakeFile(const std::string& host, const std::vector<std::string>& recs) {
  std::vector<std::string> lines;
  for (const auto& r : recs) lines.push_back(rmtool::EncodeRecord(r));
  std::string error;
  int rc = rmtool::BuildFile(host, kLayout, lines, error);
  if (rc != 0) fprintf(stderr, "mksample: %s: %d %s\n", host.c_str(), rc, error.c_str());
  return rc;
}

int BuildBatchTable(SampleContext& ctx) {
  std::vector<std::string> recs;
  for (const auto& line : SampleLines(ctx, "batch.txt")) {
    std::vector<std::string> p;
    size_t start = 0;
    for (;;) {
      size_t at = line.find('|', start);
      p.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
      if (at == std::string::npos) break;
      start = at + 1;
    }
    if (p.size() != 6) return SampleFail("batch.txt", line, "six fields expected");
    if (p[0].size() != 3 || p[1].size() != 2 || p[2].size() != 3) return SampleFail("batch.txt", line, "bad key");
    if (p[3].size() > 3 || p[4].size() > 2 || p[5].size() > 80) return SampleFail("batch.txt", line, "field too long");
    recs.push_back(p[0] + p[1] + p[2] + SampleFit(p[3], 3) + SampleFit(p[4], 2) + SampleFit(p[5], 80));
  }
  if (int rc = MakeFile(ctx.root + "/f/QV/DBBCHREC.BTV", {})) return rc;
  return MakeFile(ctx.root + "/f/QVDATA/ABC/DBBCHREC.BTV", recs);
}

}  // namespace

KELBRY_SAMPLE_BUILDER(60, BuildBatchTable);
