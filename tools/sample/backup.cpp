// What the backup and the manager configuration find on the sample: the installation log
// (data/installlog.txt), the managers' data directories (data/backup.txt) and the tools
// outside the system in the system directory C:\QV\ under their DOS names: the compressor,
// the decompressor and the stand-alone restore tool.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/sample/sample.h"

namespace {

namespace fs = std::filesystem;

// A DOS path of the sample's drives C and F to its host path.
std::string HostOf(const SampleContext& ctx, const std::string& dos) {
  std::string drive = dos.substr(0, 1) == "C" ? "/c" : "/f";
  std::string rest = dos.substr(2);
  for (char& c : rest)
    if (c == '\\') c = '/';
  return ctx.root + drive + rest;
}

int InstallLog(SampleContext& ctx) {
  std::string text;
  for (const std::string& line : SampleLines(ctx, "installlog.txt")) {
    std::vector<std::string> f = SampleSplit(line);
    if (f.size() != 5) return SampleFail("installlog.txt", line, "five fields expected");
    text += SampleFit(f[0], 2) + SampleFit(f[1], 65) + SampleFit(f[2], 2) + SampleFit(f[3], 20) +
            SampleFit(f[4], 4) + std::string(12, '*') + "\r\n";
  }
  std::string path = ctx.root + "/f/QV/INSTALL.LOG";
  if (int rc = SampleWrite(path, text)) return rc;
  chmod(path.c_str(), 0444);  // read-only between updates
  return 0;
}

int ManagerData(SampleContext& ctx) {
  for (const std::string& line : SampleLines(ctx, "backup.txt")) {
    std::vector<std::string> f = SampleSplit(line);
    if (f.size() != 2) return SampleFail("backup.txt", line, "two fields expected");
    std::string bytes;
    if (!f[1].empty() && f[1][0] == '=') {
      bytes = f[1].substr(1) + "\r\n";
    } else {
      std::ifstream in(HostOf(ctx, f[1]), std::ios::binary);
      if (!in) return SampleFail("backup.txt", line, "no such sample file");
      std::ostringstream ss;
      ss << in.rdbuf();
      bytes = ss.str();
    }
    if (int rc = SampleWrite(HostOf(ctx, f[0]), bytes)) return rc;
  }
  return 0;
}

int Tools(SampleContext& ctx) {
  struct Tool {
    const char* built;
    const char* dosName;
  };
  for (const Tool& t : {Tool{"lwulcmpr", "LWULCMPR.EXE"}, Tool{"lwfsload", "LWFSLOAD.EXE"},
                        Tool{"lwulrest", "LWULREST.EXE"}}) {
    fs::path from = fs::path(ctx.binDir) / t.built;
    if (!fs::exists(from)) continue;
    fs::path to = fs::path(ctx.root) / "c" / "QV" / t.dosName;
    if (int rc = SampleInstall(from.string(), to.string())) return rc;
  }
  return 0;
}

int BackupFiles(SampleContext& ctx) {
  if (int rc = InstallLog(ctx)) return rc;
  if (int rc = ManagerData(ctx)) return rc;
  return Tools(ctx);
}

}  // namespace

KELBRY_SAMPLE_BUILDER(70, BackupFiles);
