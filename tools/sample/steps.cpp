// What the flow driver needs on an installation: the program-id table FLOWIDS.TXT in the
// product directory (from data/flowids.txt), and the stand-in for the calculation and print
// programs under the DOS names the table gives them. A stand-in not built is left out.
#include <cstdio>
#include <filesystem>

#include "tools/sample/sample.h"

namespace {

constexpr const char* kStandInNames[] = {"CALCSTEP.EXE", "PRINTSTP.EXE"};

int InstallFlowSteps(SampleContext& ctx) {
  namespace fs = std::filesystem;
  std::string table;
  for (const std::string& line : SampleLines(ctx, "flowids.txt")) table += line + "\r\n";
  if (table.empty()) return 1;
  const std::string product = ctx.root + "/f/QV/";
  if (int rc = SampleWrite(product + "FLOWIDS.TXT", table)) return rc;
  const fs::path from = fs::path(ctx.binDir) / "calcstep";
  if (!fs::exists(from)) return 0;
  for (const char* name : kStandInNames) {
    const fs::path to = product + name;
    if (int rc = SampleInstall(from.string(), to.string())) return rc;
  }
  return 0;
}

}  // namespace

KELBRY_SAMPLE_BUILDER(91, InstallFlowSteps);
