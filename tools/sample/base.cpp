// The base of a sample installation: the drive folders, the home, product, group, work, spool
// and print directories, the settings of env.sh, and the workstation control file built from
// data/workstation.txt.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tools/sample/sample.h"

namespace {

constexpr int kFields = 300;
constexpr int kWidth = 10;

int MakeDirs(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    fprintf(stderr, "mksample: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}

int BuildFolders(SampleContext& ctx) {
  const std::string c = ctx.root + "/c";
  const std::string f = ctx.root + "/f";
  for (const std::string& d : {c + "/QV/WORK", c + "/QV/SPOOL", f + "/QV", f + "/QVDATA/ABC"})
    if (int rc = MakeDirs(d)) return rc;
  ctx.env.emplace_back("KELBRY_DRIVES", "C=" + c + ";F=" + f + ",remote");
  ctx.env.emplace_back("WSID", "01");
  ctx.env.emplace_back("GID", "F:\\QVDATA\\ABC\\");
  ctx.env.emplace_back("QVP", "F:\\QV\\");
  ctx.env.emplace_back("MP", "C:\\QV\\");
  // The current directory of a program run (the control file lies there).
  ctx.env.emplace_back("KELBRY_WORKDIR", c + "/QV/WORK");
  return 0;
}

// "number|value|comment" lines into a 3000-character record of blanks.
int BuildControlFile(SampleContext& ctx) {
  std::string rec(kFields * kWidth, ' ');
  auto lines = SampleLines(ctx, "workstation.txt");
  if (lines.empty()) return 1;
  for (const auto& line : lines) {
    size_t bar1 = line.find('|');
    size_t bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
    int n = bar1 == std::string::npos ? 0 : atoi(line.substr(0, bar1).c_str());
    if (bar2 == std::string::npos || n < 1 || n > kFields) {
      fprintf(stderr, "mksample: workstation.txt: bad line \"%s\"\n", line.c_str());
      return 1;
    }
    std::string value = line.substr(bar1 + 1, bar2 - bar1 - 1);
    if (value.size() > kWidth) {
      fprintf(stderr, "mksample: workstation.txt: field %d longer than %d characters\n", n,
              kWidth);
      return 1;
    }
    value.resize(kWidth, ' ');
    rec.replace(static_cast<size_t>(n - 1) * kWidth, kWidth, value);
  }
  return SampleWrite(ctx.root + "/c/QV/WORK/QVFDSC01", rec);
}

}  // namespace

KELBRY_SAMPLE_BUILDER(10, BuildFolders);
KELBRY_SAMPLE_BUILDER(20, BuildControlFile);
