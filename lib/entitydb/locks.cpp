/*
 * Keeps counts of workstation locks inside the parent records of entities. LockEntity and
 * UnlockEntity do the actual work: they read one record under a record lock, test or change a
 * counter byte and rewrite it, so two workstations cannot change the same counters at once. The
 * wider calls repeat this pair over the entity file, the state list or a subtree. The locking ones
 * remember what they took and give it back when a later step fails. The manager code decides
 * whether the type structure is "FD" or "SE".
 */
#include "lib/entitydb/locks.h"

#include <initializer_list>
#include <vector>

#include "lib/entitydb/dbcall.h"
#include "lib/entitydb/entities.h"
#include "lib/entitydb/parents.h"
#include "lib/entitydb/subsidiaries.h"
#include "lib/system/btrieve.h"
#include "lib/system/sysctl.h"

using namespace entitydb_detail;

namespace {

constexpr const char* kModule = "QVDBLOCK";
// UnlockEntity returns this for a kind outside 0 to 8; LockEntity answers such a kind with the
// record-locked status instead.
constexpr int kInvalidKind = 1;

// Bit n stands for counter n: Bytes({3, 5}) gives 8 + 32 = 40.
constexpr unsigned Bytes(std::initializer_list<int> bytes) {
  unsigned m = 0;
  for (int b : bytes) m |= 1u << b;
  return m;
}

// The conflict table: the counters a lock of each kind tests, always and outside "SE".
struct KindRule {
  unsigned tests;
  // Counters tested in addition when the structure is not "SE". A second lock of kind 3 is
  // therefore refused in "CA" but can be counted beside the first in "SE".
  unsigned testsUnlessSE;
};
// The row is the kind being requested, the bits are the kinds already held, and the relation is
// not symmetric: a held 5 refuses a new 1, but a held 1 does not refuse a new 5, since row 5 tests
// nothing.
constexpr KindRule kRules[kLockKinds + 1] = {
    {Bytes({1, 2, 3, 5}), 0},        // 0
    {Bytes({3, 5}), 0},              // 1
    {0, Bytes({2, 3})},              // 2
    {Bytes({1, 4, 6, 7, 8}), Bytes({2, 3})},  // 3
    {Bytes({3, 4}), 0},              // 4
    {0, 0},                          // 5
    {Bytes({3}), 0},                 // 6
    {Bytes({3, 7, 8}), 0},           // 7
    {Bytes({3, 7}), 0},              // 8
};

// Zero-based index of a counter: 25 - 2 + 1 = 24 for kind 1 and 31, the record's last byte, for
// kind 8. Kind 0 would give 23, the end of the second stem, so callers must rule it out before
// writing.
size_t CountAt(int kind) { return static_cast<size_t>(kParLocks.pos - 2 + kind); }

bool ValidKind(int kind) { return kind >= 0 && kind <= kLockKinds; }

bool IsFD(const std::string& s) { return Fit(s, 2) == kFederalStructure; }
bool IsSE(const std::string& s) { return Fit(s, 2) == kStateRootStructure; }

// Key-only scan of the group's state list: the codes of its structures in code order.
int StateCode(int op, std::string& code) {
  // The key comes back in the key buffer, so the record buffer is only handed over and not read.
  // The caller's code stays unchanged when the read fails, which includes the end of the list.
  std::string key(2, ' ');
  std::string data(kStateRecLen, ' ');
  int st = DbCall(op + kKeyOnly, kSlotState, data, kStateRecLen, key, 0);
  if (st == 0) code = Fit(key, 2);
  return st;
}

}  // namespace

bool LockConflict(const std::string& parentRec, int kind, const std::string& structure) {
  // This test must precede the table access, as the kind is used as an index into kRules.
  if (!ValidKind(kind)) return true;
  unsigned tested = kRules[kind].tests | (IsSE(structure) ? 0 : kRules[kind].testsUnlessSE);
  for (int b = 1; b <= kLockKinds; ++b)
    if ((tested & (1u << b)) && LockCount(parentRec, b) != 0) return true;
  return false;
}

int LockCount(const std::string& parentRec, int kind) {
  if (kind < 1 || kind > kLockKinds || parentRec.size() <= CountAt(kind)) return 0;
  // Without the unsigned cast a count above 127 could come out negative where char is signed, and
  // would then fail the comparison with kLockCountMax.
  return static_cast<unsigned char>(parentRec[CountAt(kind)]);
}

std::string TypeStructure() {
  return SysCtlFld(kFldManagerCode) == "HN" ? kFederalStructure : kStateRootStructure;
}

// Test and increment happen under the same record lock, so no other workstation can slip a
// conflicting lock in between. Kind 0 passes the same test but changes no counter.
int LockEntity(const std::string& entity, int kind, const std::string& structure) {
  return Guarded(kModule, "LockEntity%", [&] {
    std::string rec;
    int st = parent_io::ReadLocked(structure, entity, rec);
    if (st != 0) return st;
    // A full counter refuses the lock like a conflict rather than wrapping to "free".
    if (LockConflict(rec, kind, structure) ||
        (kind > 0 && LockCount(rec, kind) >= kLockCountMax)) {
      parent_io::Release();
      return kBtvRecordLocked;
    }
    if (kind > 0) rec[CountAt(kind)] = static_cast<char>(LockCount(rec, kind) + 1);
    // The rewrite is made for kind 0 too, with unchanged bytes, because it is also what gives the
    // record lock back.
    return parent_io::Rewrite(rec);
  });
}

int UnlockEntity(const std::string& entity, int kind, const std::string& structure) {
  return Guarded(kModule, "UnlockEntity%", [&] {
    std::string rec;
    int st = parent_io::ReadLocked(structure, entity, rec);
    if (st != 0) return st;
    if (!ValidKind(kind)) {
      parent_io::Release();
      return kInvalidKind;
    }
    int n = LockCount(rec, kind);
    // A count of 0 stays 0 and the call still succeeds; subtracting would store 255, which reads
    // as a full counter. Kind 0 also lands here with n = 0.
    if (n > 0) rec[CountAt(kind)] = static_cast<char>(n - 1);
    return parent_io::Rewrite(rec);
  });
}

// The rollbacks below release exactly the locks the call took (not every entity the file
// holds before the failing one), so that an entity added meanwhile by another workstation
// never loses a count it did not get from this call.

int LockAllEntities(int kind, const std::string& structure) {
  return Guarded(kModule, "LockAllEntities%", [&] {
    std::vector<std::string> taken;
    std::string ent(kEntityRecLen, ' ');
    int st = GetFirstEntity(ent);
    int failed = 0;
    while (st == 0) {
      std::string code = Field(ent, kEntCode);
      failed = LockEntity(code, kind, structure);
      if (failed != 0) break;
      taken.push_back(code);
      st = GetNextEntity(ent);
    }
    // A refused lock leaves the loop with st still 0, so failed is what separates a refusal from a
    // normal end of the file. A read error shows in st instead and is rolled back the same way.
    if (failed == 0 && BtvEndOfScan(st)) return 0;
    for (const auto& code : taken) UnlockEntity(code, kind, structure);
    return failed != 0 ? failed : st;
  });
}

int UnlockAllEntities(int kind, const std::string& structure) {
  return Guarded(kModule, "UnlockAllEntities%", [&] {
    std::string ent(kEntityRecLen, ' ');
    int st = GetFirstEntity(ent);
    // The first nonzero status ends the loop; entities after that point are not visited and keep
    // their counts.
    while (st == 0) {
      st = UnlockEntity(Field(ent, kEntCode), kind, structure);
      if (st == 0) st = GetNextEntity(ent);
    }
    return BtvEndOfScan(st) ? 0 : st;
  });
}

int LockInAllStates(const std::string& entity, int kind) {
  return Guarded(kModule, "LockInAllStates%", [&] {
    std::vector<std::string> taken;
    std::string code;
    int st = StateCode(kOpGetFirst, code);
    int failed = 0;
    while (st == 0) {
      // The scan runs on the state file's slot while LockEntity works on the parent file's slot,
      // so locking between two reads does not disturb the place in the list.
      if (!IsFD(code)) {
        failed = LockEntity(entity, kind, code);
        if (failed != 0) break;
        taken.push_back(code);
      }
      st = StateCode(kOpGetNext, code);
    }
    if (failed == 0 && BtvEndOfScan(st)) return 0;
    for (const auto& c : taken) UnlockEntity(entity, kind, c);
    return failed != 0 ? failed : st;
  });
}

int UnlockInAllStates(const std::string& entity, int kind) {
  return Guarded(kModule, "UnlockInAllStates%", [&] {
    std::string code;
    int st = StateCode(kOpGetFirst, code);
    while (st == 0) {
      if (!IsFD(code)) st = UnlockEntity(entity, kind, code);
      if (st == 0) st = StateCode(kOpGetNext, code);
    }
    return BtvEndOfScan(st) ? 0 : st;
  });
}

int LockEntityForMgr(const std::string& entity, int kind) {
  return Guarded(kModule, "LockEntityForMgr%", [&] {
    if (SysCtlFld(kFldManagerCode) == "HN") return LockEntity(entity, kind, kFederalStructure);
    return LockInAllStates(entity, kind);
  });
}

int UnlockEntityForMgr(const std::string& entity, int kind) {
  return Guarded(kModule, "UnlockEntityForMgr%", [&] {
    if (SysCtlFld(kFldManagerCode) == "HN") return UnlockEntity(entity, kind, kFederalStructure);
    return UnlockInAllStates(entity, kind);
  });
}

int LockEntityTyped(const std::string& entity, int kind, const std::string& structure) {
  return Guarded(kModule, "LockEntityTyped%", [&] {
    // "FD" and "SE" can themselves be the type structure, so they get no lock of their own here;
    // otherwise one call could count the same record twice.
    bool own = !IsFD(structure) && !IsSE(structure);
    if (own) {
      int st = LockEntity(entity, kind, structure);
      if (st != 0) return st;
    }
    int st = LockEntity(entity, kind, TypeStructure());
    if (st != 0 && own) UnlockEntity(entity, kind, structure);
    return st;
  });
}

int UnlockEntityTyped(const std::string& entity, int kind, const std::string& structure) {
  return Guarded(kModule, "UnlockEntityTyped%", [&] {
    // Both releases are attempted even if the first fails, so that one missing record does not
    // keep the other lock counted. The earlier failure is the one reported.
    int first = 0;
    if (!IsFD(structure) && !IsSE(structure)) first = UnlockEntity(entity, kind, structure);
    int second = UnlockEntity(entity, kind, TypeStructure());
    return first != 0 ? first : second;
  });
}

// A refusal of the entity's own lock in its type structure ends the tree lock at once: going on
// would report the tree locked without that lock.
int LockEntityTree(const std::string& entity, int kind, const std::string& structure) {
  return Guarded(kModule, "LockEntityTree%", [&] {
    std::string type = TypeStructure();
    int st = LockEntity(entity, kind, type);
    if (st != 0) return st;
    st = LockSubTree(entity, kind, structure);
    if (st != 0) UnlockEntity(entity, kind, type);
    return st;
  });
}

int LockSubTree(const std::string& entity, int kind, const std::string& structure) {
  return Guarded(kModule, "LockSubTree%", [&] {
    // Only "FD" is left out here, unlike in LockEntityTyped. With "SE" as both structure and type
    // structure, LockEntityTree counts the entity once and this call counts it again;
    // UnlockEntityTree takes off both.
    bool own = !IsFD(structure);
    if (own) {
      int st = LockEntity(entity, kind, structure);
      if (st != 0) return st;
    }
    std::vector<std::string> done;
    std::string sub;
    int failed = 0;
    int st = GetFirstSub(entity, structure, sub);
    while (st == 0) {
      std::string pos;
      // The recursion below scans the same subsidiary file and moves its current place. The
      // position is saved first and restored by GetSubDirect, whose three output texts are not
      // used, so that GetNextSub goes on among this entity's own subsidiaries.
      if ((failed = GetSubPosition(entity, structure, sub, pos)) != 0) break;
      if ((failed = LockEntityTree(sub, kind, structure)) != 0) break;
      // Noted before the position is restored, so that a failure of GetSubDirect still rolls back
      // the subtree just locked.
      done.push_back(sub);
      std::string p, s, e;
      if ((failed = GetSubDirect(p, s, e, pos)) != 0) break;
      st = GetNextSub(entity, structure, sub);
    }
    if (failed == 0 && BtvEndOfScan(st)) return 0;
    if (failed == 0) failed = st;
    if (own) UnlockEntity(entity, kind, structure);
    for (const auto& d : done) UnlockEntityTree(d, kind, structure);
    return failed;
  });
}

int UnlockEntityTree(const std::string& entity, int kind, const std::string& structure) {
  return Guarded(kModule, "UnlockEntityTree%", [&] {
    int st = UnlockEntity(entity, kind, TypeStructure());
    // When the entity's own release fails, its subtree is not touched.
    if (st != 0) return st;
    return UnlockSubTree(entity, kind, structure);
  });
}

int UnlockSubTree(const std::string& entity, int kind, const std::string& structure) {
  return Guarded(kModule, "UnlockSubTree%", [&] {
    int ownSt = IsFD(structure) ? 0 : UnlockEntity(entity, kind, structure);
    int subFailed = 0;
    int readFailed = 0;
    std::string sub;
    int st = GetFirstSub(entity, structure, sub);
    while (st == 0) {
      std::string pos;
      if ((readFailed = GetSubPosition(entity, structure, sub, pos)) != 0) break;
      int t = UnlockEntityTree(sub, kind, structure);
      // A failed branch does not stop the release of its siblings; if several fail, the last
      // status is kept. Failed reads do stop the loop, and they outrank branch failures, which
      // outrank the entity's own status.
      if (t != 0) subFailed = t;
      std::string p, s, e;
      if ((readFailed = GetSubDirect(p, s, e, pos)) != 0) break;
      st = GetNextSub(entity, structure, sub);
    }
    if (readFailed == 0 && !BtvEndOfScan(st)) readFailed = st;
    if (readFailed != 0) return readFailed;
    if (subFailed != 0) return subFailed;
    return ownSt;
  });
}
