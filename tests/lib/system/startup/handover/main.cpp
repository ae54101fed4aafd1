// handover first ENTITY PROGRAM: starts, sets field 8 in memory only and the return program,
//                                 and runs PROGRAM ("second") in its place.
// handover show|second:           starts and reports what it holds.
// handover end FAILED [PROGRAM]:   starts, names PROGRAM as the return program (none when not
//                                 given) and ends through EndProgram after a failure (FAILED 1)
//                                 or not (0).
#include <cstdio>
#include <cstdlib>

#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "show";
  StartProgramOrExit("HANDOVER");
  if (mode == "first" && argc > 3) {
    SetSysCtlFld(8, argv[2], "");
    SysCtl().ChainFlag = "1";
    SysCtl().ReturnProgram = "C:\\QV\\BACK.EXE";
    std::string message;
    int rc = RunProgramInPlace(argv[3], {"second"}, message);
    fprintf(stderr, "handover: %d %s\n", rc, message.c_str());
    return 9;
  }
  if (mode == "end" && argc > 2) {
    SysCtl().ReturnProgram = argc > 3 ? argv[3] : "";
    return EndProgram("handover", std::string(argv[2]) == "1");
  }
  printf("mode=%s\n", mode.c_str());
  printf("entity=%s\n", SysCtlFld(8).c_str());
  printf("file=%s no=%d\n", SysCtl().SysCtlFileName.c_str(), SysCtl().SysCtlFileNo);
  printf("chain=%s return=%s\n", SysCtl().ChainFlag.c_str(), SysCtl().ReturnProgram.c_str());
  printf("common=%s\n", getenv("KELBRY_COMMON") ? "set" : "unset");
  printf("level=%d name=%s\n", Trace().TraceLevel, Trace().ProcTraceName.c_str());
  printf("home=%s work=%s print=%s data=%s\n", HomeDir().c_str(), WorkDir().c_str(),
         PrintDir().c_str(), DataDir().c_str());
  printf("header=%s\n", SysCtlHeader().c_str());
  printf("manager=%s product=%s group=%s\n", SysCtlFld(18).c_str(), SysCtlFld(6).c_str(),
         SysCtlFld(4).c_str());
  return 0;
}
