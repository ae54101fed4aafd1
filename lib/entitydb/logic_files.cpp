/*
 * Moves three 8-character file name stems between one 24-character text and two parent records,
 * the structure's own and the one in "SE". Reading is done without a record lock; writing goes
 * through parent_io, one record after the other.
 */
#include "lib/entitydb/logic_files.h"

#include "lib/entitydb/dbcall.h"
#include "lib/entitydb/parents.h"
#include "lib/entitydb/records.h"

using namespace entitydb_detail;

namespace {

constexpr const char* kModule = "QVDBLOG";
constexpr int kStemsLen = 24;

}  // namespace

int GetEntityFiles(const std::string& entity, const std::string& structure, std::string& stems) {
  return Guarded(kModule, "GetEntityFiles%", [&] {
    // The replacements below need all 24 characters to exist. The caller's text is thus resized
    // even when the first read fails.
    stems = Fit(stems, kStemsLen);
    std::string key = Fit(structure, 2) + Fit(entity, 3);
    std::string rec(kParentRecLen, ' ');
    int st = DbCall(kOpGetEqual, kSlotParent, rec, kParentRecLen, key, 0);
    if (st != 0) return st;
    stems.replace(8, 8, Field(rec, kParStem1));
    stems.replace(16, 8, Field(rec, kParStem2));
    key = std::string(kStateRootStructure) + Fit(entity, 3);
    st = DbCall(kOpGetEqual, kSlotParent, rec, kParentRecLen, key, 0);
    // A failed read leaves the buffer, and so the structure's own first stem, in place.
    stems.replace(0, 8, Field(rec, kParStem1));
    return st;
  });
}

int SetEntityFiles(const std::string& entity, const std::string& structure,
                   const std::string& stems) {
  return Guarded(kModule, "SetEntityFiles%", [&] {
    std::string s = Fit(stems, kStemsLen);
    std::string rec;
    int st = parent_io::ReadLocked(structure, entity, rec);
    if (st != 0) return st;
    SetField(rec, kParStem1, s.substr(8, 8));
    SetField(rec, kParStem2, s.substr(16, 8));
    st = parent_io::Rewrite(rec);
    if (st != 0) return st;
    // The first record is already written and its lock given back, so a failure from here on
    // leaves the structure's new stems stored. If structure is itself "SE", characters 1-8
    // overwrite the 9-16 just written.
    st = parent_io::ReadLocked(kStateRootStructure, entity, rec);
    if (st != 0) return st;
    SetField(rec, kParStem1, s.substr(0, 8));
    return parent_io::Rewrite(rec);
  });
}
