// The system's programs installed under their DOS names in the product directory, as an
// installation holds them, so that a DOS program path (F:\QV\TREEWALK.EXE) names a program.
// A program not built (yet) is left out.
#include <cstdio>
#include <filesystem>

#include "tools/sample/sample.h"

namespace {

struct Program {
  const char* built;
  const char* dosName;
};

constexpr Program kPrograms[] = {
    {"treewalk", "TREEWALK.EXE"},
    {"sumcheck", "SUMCHECK.EXE"},
    {"rmstop", "RMSTOP.EXE"},
    {"mcrunner", "MCRUNNER.EXE"},
    {"mclister", "MCLISTER.EXE"},
    {"mcdefine", "MCDEFINE.EXE"},
    {"impascii", "IMPASCII.EXE"},
    {"printque", "PRINTQUE.EXE"},
    {"expascii", "EXPASCII.EXE"},
    {"rolldivs", "ROLLDIVS.EXE"},
    {"structed", "STRUCTED.EXE"},
    {"safekeep", "SAFEKEEP.EXE"},
    {"mgrsetup", "MGRSETUP.EXE"},
    {"setupmod", "SETUPMOD.EXE"},
    {"diagnose", "DIAGNOSE.EXE"},
    {"fedshift", "FEDSHIFT.EXE"},
    {"bulkexpo", "BULKEXPO.EXE"},
    {"bulkimpo", "BULKIMPO.EXE"},
    {"xferstep", "XFERSTEP.EXE"},
    {"recovery", "RECOVERY.EXE"},
};

int InstallPrograms(SampleContext& ctx) {
  namespace fs = std::filesystem;
  for (const Program& p : kPrograms) {
    fs::path from = fs::path(ctx.binDir) / p.built;
    if (!fs::exists(from)) continue;
    fs::path to = fs::path(ctx.root) / "f" / "QV" / p.dosName;
    if (int rc = SampleInstall(from.string(), to.string())) return rc;
  }
  return 0;
}

}  // namespace

KELBRY_SAMPLE_BUILDER(90, InstallPrograms);
