// xferstep: stand-in for the managers' own steps around a single-entity fedmove, which lie
// outside the system (flow-list steps 316 and 901). It does only what FEDSHIFT relies on:
//   xferstep /FEDNAME  fields 163-167 := the current entity's fedmove source file (print
//                      directory + field 8 + field 9 + "FXS.DIS"), which the fedmove import
//                      (IMPASCII with transfer source 2) reads next;
//   xferstep /UNLOCK   releases the data-entry lock FEDSHIFT took on the current entity (a
//                      lock not counted is left as it is, so the import's steps may run it too).
// Exit code 0 when done, 1 when the step failed, 2 for a bad command line.
#include <cstdio>
#include <string>

#include "lib/calc/multientity.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/locks.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"

namespace {

constexpr int kFileNameFields = 5;
constexpr int kManagerDataLock = 6;  // what FEDSHIFT's data-entry kind 9 counts

int FedName() {
  std::string name = FedmoveSourceName(RTrimBlanks(SysCtlFld(kFldCurrentEntity)));
  name.resize(kFileNameFields * 10, ' ');
  for (int i = 0; i < kFileNameFields; ++i)
    SetSysCtlFld(kFldFileNameParam + i, name.substr(static_cast<size_t>(i) * 10, 10),
                 i == kFileNameFields - 1 ? "W" : "");
  return 0;
}

int Unlock() {
  if (OpenEntityFiles() != 0) return 1;
  int st = UnlockEntityForMgr(RTrimBlanks(SysCtlFld(kFldCurrentEntity)), kManagerDataLock);
  CloseEntityFiles();
  return st == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  StartProgramOrExit("XFERSTEP");
  const std::string what = argc == 2 ? argv[1] : "";
  if (what == "/FEDNAME") return FedName();
  if (what == "/UNLOCK") return Unlock();
  fprintf(stderr, "usage: xferstep /FEDNAME | /UNLOCK\n");
  return 2;
}
