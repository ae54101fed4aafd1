/*
 * Reads an entity's parent record, then its direct members in the structure, and condenses them
 * into three flags. Members are read only if the parent record was found.
 */
#include "lib/calc/structcheck.h"

#include "lib/calc/calcerror.h"
#include "lib/system/btrieve.h"
#include "lib/system/guard.h"
#include "lib/entitydb/entities.h"
#include "lib/entitydb/parents.h"
#include "lib/entitydb/records.h"
#include "lib/entitydb/subsidiaries.h"

namespace {
constexpr char kProc[] = "CheckStructure%";
}

int CheckStructure(const std::string& entity, const std::string& structure, std::string& flags) {
  flags = "NNN";
  return Guarded(kStructCheckModuleName, kProc, [&]() -> int {
    std::string parent;
    int st = GetParent(entity, structure, parent);
    // A record can exist and still name no parent, which also gives "N".
    flags[0] = (st != 0 || Fit(parent, 3) == kNoParent) ? 'N' : 'Y';
    std::string sub;
    if (st == 0) st = GetFirstSub(entity, structure, sub);
    // Stops as soon as both member flags are "Y", since further members could change nothing.
    while (st == 0 && (flags[1] == 'N' || flags[2] == 'N')) {
      std::string rec = Fit(sub, 3);
      st = GetEntity(rec);
      if (st != 0) return ShowCalcFailure(kProc, "Error Reading Entity Data Base", st);
      std::string type = Field(rec, kEntType);
      if (type == "D") flags[2] = 'Y';
      else if (type == " " || type == "E") flags[1] = 'Y';
      if (flags[1] == 'Y' && flags[2] == 'Y') break;
      st = GetNextSub(entity, structure, sub);
    }
    // An end-of-scan status from either lookup is a normal result.
    if (BtvEndOfScan(st)) st = 0;
    if (st != 0) return ShowCalcFailure(kProc, "Error Checking Structure", st);
    return 0;
  });
}
