// flowscript LOG NAME [?] [xN] [!CODE] [ID/STATE ...]: a scripted program of the flow list for
// the driver's tests. With ? it first reads a key of its key script. It appends NAME to the host
// file LOG (with the key read, and " (no common data)" when it was not handed any). Given entries to push, it then does as the system's pushers do: drops the entries
// after the current one, pushes the given (id, state) entries and writes the record through.
// With xN it pushes at its first N entries only (counted in field 219, as the runner counts its
// requests) and at entry N + 1 pushes nothing and blanks the count; with !CODE it ends with
// exit code CODE.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/calc/flowlist.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "platform/keyboard/keyboard.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: flowscript LOG NAME [xN] [!CODE] [ID/STATE ...]\n");
    return 2;
  }
  const char* common = getenv("KELBRY_COMMON");
  const bool handedOver = common && *common;
  StartProgramOrExit(argv[2]);
  std::string key;
  for (int i = 3; i < argc; ++i)
    if (std::string(argv[i]) == "?") key = std::string(" ") + static_cast<char>(kbd::ReadKey().ch);
  if (FILE* log = fopen(argv[1], "a")) {
    fprintf(log, "%s%s%s\n", argv[2], key.c_str(), handedOver ? "" : " (no common data)");
    fclose(log);
  }
  int entries = -1, exitCode = 0;
  std::vector<std::pair<int, int>> pushes;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "?") continue;
    if (a[0] == 'x') entries = atoi(a.c_str() + 1);
    else if (a[0] == '!') exitCode = atoi(a.c_str() + 1);
    else pushes.emplace_back(atoi(a.c_str()), atoi(a.c_str() + a.find('/') + 1));
  }
  // A program that pushes nothing (TREEWALK, the calculation steps) leaves the list alone.
  if (pushes.empty() && entries < 0) return exitCode;
  std::string counter = "";
  if (entries >= 0) {
    int taken = atoi(SysCtlFld(219).c_str());
    if (taken >= entries) pushes.clear();
    else counter = std::to_string(taken + 1);
  }
  FlowArray flow{};
  int cur = 0, count = 0;
  FlowLoad(flow, cur, count);
  FlowTruncate(flow, cur, count);
  for (auto [id, state] : pushes) FlowPush(flow, id, state, count, cur);
  FlowSave(flow, cur, count);
  SetSysCtlFld(219, counter, "W");
  return exitCode;
}
