/*
 * Keeps the in-memory structure table and the parent and subsidiary records in step with each
 * other. ListLoad fills the table and ListConn then joins its entries, so they have to run in that
 * order before a Step function is called. A step looks up its table entries, writes records inside
 * InTransaction, and touches the table and the history files only once the commit has succeeded.
 * The functions share the one object returned by Structure(), whose structure field is passed to
 * the parent and subsidiary record calls.
 */
#include "programs/structed/structure.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>

#include "lib/entitydb/entities.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/parents.h"
#include "lib/entitydb/subsidiaries.h"
#include "lib/system/btrieve.h"
#include "lib/system/filesearch.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"

namespace {

constexpr int kTableEntryBytes = 71;
constexpr const char* kNone = "   ";
// How often a parent read refused as in use is tried again before the load gives up.
constexpr int kInUseRetries = 50;

const StartupReset kStartupReset(ResetStructureState);

const std::string& S() { return Structure().structure; }

bool Blank(const std::string& code) { return code.find_first_not_of(' ') == std::string::npos; }

// The pointer goes straight into the table vector, so it is good only until the table is cleared
// or grows. The steps change entries in place and never add any, which lets them hold several of
// these at once.
StructEntry* Entry(const std::string& code) {
  int i = FindEntityIndex(9, code);
  return i < 0 ? nullptr : &Structure().table[static_cast<size_t>(i)];
}

// getenv returns null for an unset variable, and a std::string must not be built from null.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Runs body as one transaction: committed when it returns 0, else abandoned.
template <class Body>
int InTransaction(Body&& body) {
  // A failed begin returns at once, as there is no transaction to abandon. The status of EndTrans
  // becomes the result, so a failed commit counts as a failed step and the caller leaves the table
  // alone.
  int st = BeginTrans();
  if (st != 0) return st;
  st = body();
  if (st != 0) {
    AbortTrans();
    return st;
  }
  return EndTrans();
}

// The entity has no parent in the records.
int CheckFree(const std::string& code) {
  std::string parent;
  // An entity without a parent record yields the read's status here rather than passing as free.
  int st = GetParent(code, S(), parent);
  if (st != 0) return st;
  return Blank(parent) ? 0 : kStepLinked;
}

// sub is neither parent nor one of its ancestors in the records, and parent's chain ends.
int CheckNoCycle(const std::string& parent, const std::string& sub) {
  std::string cur = parent;
  // An acyclic chain within the table has at most as many entities as the table, so size + 1
  // rounds reach its end. Running out of rounds means the records already hold a circle, which is
  // reported as kStepCycle too.
  for (size_t n = 0; n <= Structure().table.size(); ++n) {
    if (cur == sub) return kStepCycle;
    std::string up;
    int st = GetParent(cur, S(), up);
    if (st != 0) return st;
    if (Blank(up)) return 0;
    cur = up;
  }
  return kStepCycle;
}

// Unlinks sub from parent when the records agree that parent is its parent: removing a link
// that the sub's own record does not name would clear the sub's link to another parent.
int Unlink(const std::string& parent, const std::string& sub) {
  std::string named;
  int st = GetParent(sub, S(), named);
  if (st != 0) return st;
  if (named != parent) return kStepDamaged;
  return RemoveSub(parent, S(), sub);
}

// parent's subsidiary records in record order, the elimination entity included.
int ReadAllSubs(const std::string& parent, std::vector<std::string>& subs) {
  subs.clear();
  std::string sub;
  int st = GetFirstSub(parent, S(), sub);
  while (st == 0) {
    subs.push_back(sub);
    st = GetNextSub(parent, S(), sub);
  }
  // Running out of records is the normal end of the scan, also for a parent with no subsidiaries;
  // any other status is a real failure, and subs then holds only what was read before it.
  return st == kBtvKeyNotFound || st == kBtvEndOfFile ? 0 : st;
}

bool Editable(const std::string& code) {
  const StructEntry* e = Entry(code);
  return e && !e->damaged;
}

void Note(const std::string& problem, StructEntry* damaged) {
  Structure().problems.push_back(problem);
  if (damaged) damaged->damaged = true;
}

void KillIfThere(const std::string& name) {
  if (basic::FileExists(name)) basic::Kill(name);
}

}  // namespace

StructureState& Structure() {
  static StructureState state;
  return state;
}

void ResetStructureState() { Structure() = StructureState{}; }

// The first entry with the code decides: when it does not satisfy kind the answer is -1 and the
// search stops. An unknown kind also gives -1.
int FindEntityIndex(int kind, const std::string& code) {
  const auto& t = Structure().table;
  for (size_t i = 0; i < t.size(); ++i) {
    const StructEntry& e = t[i];
    if (e.code != code) continue;
    bool ok = false;
    switch (kind) {
      case 1: ok = e.parentMark == 'Y' || e.parentMark == 'S'; break;
      case 2: ok = e.available == 'Y'; break;
      case 3: ok = e.elimAvailable == 'Y'; break;
      case 4:
      case 5: ok = e.topLevel == 'Y'; break;
      case 6: ok = e.division == 'Y'; break;
      case 9: ok = true; break;
      default: break;
    }
    return ok ? static_cast<int>(i) : -1;
  }
  return -1;
}

int FindTopParent(const std::string& code, std::string& top) {
  std::string cur = code;
  // The round limit ends the walk when the parents run in a circle; top is set only on success.
  for (size_t n = 0; n <= Structure().table.size(); ++n) {
    const StructEntry* e = Entry(cur);
    if (!e) return -1;
    if (Blank(e->parent)) {
      top = cur;
      return 0;
    }
    cur = e->parent;
  }
  return -1;
}

int ListLoad(int32_t freeMemory) {
  StructureState& s = Structure();
  s.table.clear();
  int32_t n = 0, keys = 0;
  int st = GetFileStats(n, keys, kSlotEntity);
  // The product is taken in 64 bits so that a large entity count cannot overflow. With 100
  // entities, 7100 bytes are refused and 7101 are enough. A refusal returns 0, so callers see it
  // only by the empty table.
  if (st == 0 && static_cast<int64_t>(freeMemory) <=
                     static_cast<int64_t>(n) * kTableEntryBytes) {
    StatusMessage("Insufficient Memory for Entity List");
    return 0;
  }
  std::string rec(kEntityRecLen, ' ');
  if (st == 0) st = GetFirstEntity(rec);
  while (st == 0) {
    StructEntry e;
    e.code = Field(rec, kEntCode);
    e.name = Field(rec, kEntName);
    e.type = Field(rec, kEntType)[0];
    // Types E and Y are elimination entities. They get elimAvailable instead of available, so they
    // are never offered as an ordinary parent or subsidiary.
    if (e.type == 'E' || e.type == 'Y') {
      e.elimAvailable = 'Y';
    } else {
      e.available = 'Y';
      if (e.type == 'D') e.division = 'Y';
    }
    s.table.push_back(e);
    st = GetNextEntity(rec);
  }
  if (st == kBtvEndOfFile || st == kBtvKeyNotFound) return 0;
  ProgramException("Error getting the next entity. (Database)", st, "ListLoad");
  return st;
}

int ListConn() {
  StructureState& s = Structure();
  s.problems.clear();
  // Every entity's parent first, so that the links below can be checked against both sides.
  for (StructEntry& e : s.table) {
    std::string parent = kNone;
    int st = GetParent(e.code, S(), parent);
    // Only the in-use status is retried, for at most 51 reads of one entity; other statuses fall
    // through to the tests below.
    for (int tries = 0; st == kBtvRecordLocked && tries < kInUseRetries; ++tries) {
      StatusMessage("Database access denied - data in use.");
      st = GetParent(e.code, S(), parent);
    }
    if (st == kBtvKeyNotFound) {
      Note("Entity " + e.code + " has no parent record in structure " + S(), &e);
      // The entry keeps its blank parent, and the load goes on so that one bad entity does not
      // hide the others.
      continue;
    }
    if (st != 0) {
      ProgramException("Error getting parent (Database) " + e.code, st, "ListConn");
      return st;
    }
    e.parent = parent;
  }
  std::map<std::string, std::string> listedUnder;  // subsidiary -> the parent listing it
  for (StructEntry& e : s.table) {
    std::vector<std::string> subs;
    int st = ReadAllSubs(e.code, subs);
    if (st != 0) {
      ProgramException("Error getting parent (Database) " + e.code, st, "ListConn");
      return st;
    }
    for (const std::string& x : subs) {
      StructEntry* sub = Entry(x);
      if (!sub) {
        Note("Subsidiary " + x + " of " + e.code + " is not in the entity file", nullptr);
        continue;
      }
      // The first parent in table order keeps the claim in listedUnder; each later one adds a
      // problem and marks the subsidiary damaged.
      if (listedUnder.count(x)) {
        Note("Entity " + x + " is listed under " + listedUnder[x] + " and " + e.code, sub);
      } else {
        listedUnder[x] = e.code;
      }
      // The damaged test keeps an entity already reported from being noted a second time for the
      // same contradiction.
      if (sub->parent != e.code && !sub->damaged)
        Note("Entity " + x + " is listed under " + e.code + " but names parent " + sub->parent,
             sub);
    }
    if (e.available == 'Y' && !subs.empty()) {
      const StructEntry* first = Entry(subs.front());
      // The first subsidiary in record order alone decides the mark: Y when it is a division, S
      // when it is not or is missing from the table. Elimination entities never get here, since
      // their available is N.
      e.parentMark = first && first->division == 'Y' ? 'Y' : 'S';
      e.available = 'N';
    }
  }
  for (StructEntry& e : s.table) {
    if (Blank(e.parent)) {
      if (e.type != 'E' && e.type != 'Y') e.topLevel = 'Y';
      continue;
    }
    StructEntry* p = Entry(e.parent);
    if (!p) {
      Note("Entity " + e.code + " names parent " + e.parent + ", which is not in the entity file",
           &e);
      continue;
    }
    if (!listedUnder.count(e.code) && !e.damaged)
      Note("Entity " + e.code + " names parent " + e.parent + ", which does not list it", &e);
    if (e.type == 'E' || e.type == 'Y') {
      // A linked elimination entity is never offered again, whether or not it counts as the
      // parent's elimination entity: offering it would link it under a second parent.
      e.elimAvailable = 'N';
      // In the federal structure any parent can hold an elimination entity, elsewhere only one
      // that has no parent itself. The first match in table order wins, because elimCode is no
      // longer blank for the next.
      if ((S() == kFederalStructure || (Blank(p->parent))) && Blank(p->elimCode)) {
        p->elimCode = e.code;
        p->elimName = e.name;
      }
    }
  }
  // A parent chain that runs in a circle has no top: every entity on it stays as it is.
  for (StructEntry& e : s.table) {
    std::string top;
    if (!e.damaged && !Blank(e.parent) && Entry(e.parent) && FindTopParent(e.code, top) != 0) {
      // Walks until a code repeats or the chain leaves the table. With A under B, B under C and C
      // under B, the walk stops at B with A, B and C in seen, so A is marked damaged as well,
      // though it only leads into the circle. A chain that just leaves the table ends on a code
      // not in seen and adds nothing here.
      std::string cur = e.code;
      std::set<std::string> seen;
      while (Entry(cur) && seen.insert(cur).second) cur = Entry(cur)->parent;
      if (seen.count(cur)) {
        Note("Structure " + S() + " holds a cycle through entity " + cur, nullptr);
        for (const std::string& c : seen) Entry(c)->damaged = true;
      }
    }
  }
  return 0;
}

int ReadSubsidiaries(const std::string& parent, std::vector<std::string>& subs) {
  std::vector<std::string> all;
  int st = ReadAllSubs(parent, all);
  subs.clear();
  // A parent that is not in the table has no known elimination entity, so nothing is filtered out.
  // After a failed read subs holds the part read so far, and the status tells.
  const StructEntry* p = Entry(parent);
  for (const std::string& x : all)
    if (!p || x != p->elimCode) subs.push_back(x);
  return st;
}

int StepAddSub(const std::string& parent, const std::string& sub, int at) {
  if (parent == sub) return kStepCycle;
  if (!Editable(parent) || !Editable(sub)) return kStepDamaged;
  StructEntry& p = *Entry(parent);
  int st = InTransaction([&] {
    int st = CheckFree(sub);
    if (st == 0) st = CheckNoCycle(parent, sub);
    if (st != 0) return st;
    // A plain link needs no reordering. A position is reached by unlinking the ordinary
    // subsidiaries and linking them again in the wanted order, all within this transaction.
    if (at <= 0) return LinkSub(parent, S(), sub);
    std::vector<std::string> all, order;
    st = ReadAllSubs(parent, all);
    for (const std::string& x : all) {
      if (st != 0) break;
      // The elimination entity keeps its link and does not count towards at.
      if (x == p.elimCode) continue;
      st = Unlink(parent, x);
      order.push_back(x);
    }
    if (st != 0) return st;
    // With subsidiaries A, B, C and at = 2 the new one goes to index 1, giving A, sub, B, C. An at
    // beyond the end is cut to the list's size and appends.
    size_t pos = std::min(order.size(), static_cast<size_t>(at - 1));
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(pos), sub);
    for (const std::string& x : order) {
      st = LinkSub(parent, S(), x);
      if (st != 0) break;
    }
    return st;
  });
  if (st != 0) return st;
  StructEntry& x = *Entry(sub);
  bool company = x.division != 'Y';
  // One non-division turns the mark to S for good; a division only raises N to Y and never
  // replaces an S.
  if (company) {
    p.parentMark = 'S';
  } else if (p.parentMark == 'N') {
    p.parentMark = 'Y';
  }
  p.available = 'N';
  x.topLevel = 'N';
  x.parent = parent;
  // Runs after the commit, so an abandoned step deletes no history files. A non-division costs the
  // parent its files of every kind, a division only kinds C and X.
  RmConslFls(parent, company);
  return 0;
}

int StepRemoveSub(const std::string& parent, const std::string& sub) {
  if (!Editable(sub)) return kStepDamaged;
  // The parent is not checked in the table; Unlink compares it with the parent named in the
  // subsidiary's own record.
  int st = InTransaction([&] { return Unlink(parent, sub); });
  if (st != 0) return st;
  StructEntry& x = *Entry(sub);
  x.topLevel = 'Y';
  x.parent = kNone;
  RmConslFls(parent, x.division != 'Y');
  return 0;
}

int StepSetElimination(const std::string& parent, const std::string& elim) {
  if (!Editable(parent)) return kStepDamaged;
  StructEntry& p = *Entry(parent);
  const std::string old = p.elimCode;
  bool give = !Blank(elim);
  if (give && !Editable(elim)) return kStepDamaged;
  // Giving a parent the elimination entity it already has also ends here, because a linked one has
  // elimAvailable N.
  if (give && Entry(elim)->elimAvailable != 'Y') return kStepLinked;
  int st = InTransaction([&] {
    int st = 0;
    // The old link goes first, so the parent never holds two elimination entities; if linking the
    // new one fails, the abort brings the old one back.
    if (!Blank(old)) st = Unlink(parent, old);
    if (st == 0 && give) st = CheckFree(elim);
    if (st == 0 && give) st = LinkSub(parent, S(), elim);
    return st;
  });
  if (st != 0) return st;
  if (StructEntry* o = Blank(old) ? nullptr : Entry(old)) {
    o->elimAvailable = 'Y';
    o->parent = kNone;
  }
  p.elimCode = kNone;
  p.elimName = std::string(30, ' ');
  if (give) {
    StructEntry& e = *Entry(elim);
    e.elimAvailable = 'N';
    e.parent = parent;
    p.elimCode = e.code;
    p.elimName = e.name;
  }
  RmConslFls(parent, false);
  return 0;
}

// Unlike the other steps this one accepts a parent marked damaged; Unlink still refuses any link
// the records disagree on. failedText stays empty when the transaction itself cannot begin or
// commit.
int StepRemoveParent(const std::string& parent, std::string& failedText) {
  failedText.clear();
  StructEntry* p = Entry(parent);
  if (!p) return kStepDamaged;
  std::vector<std::string> freed;
  int st = InTransaction([&] {
    // Taken out before the loop so that it does not land in freed, whose entities become top
    // level.
    if (!Blank(p->elimCode)) {
      int st = Unlink(parent, p->elimCode);
      if (st != 0) {
        failedText = "Error deleting subsidiary. (Database)1";
        return st;
      }
    }
    for (;;) {
      std::string sub;
      // Reads the first record again each round, because Unlink has just removed the one found
      // before. The loop ends when none is left.
      int st = GetFirstSub(parent, S(), sub);
      if (st == kBtvKeyNotFound || st == kBtvEndOfFile) return 0;
      if (st != 0) {
        failedText = "Error getting next sub. (Database)";
        return st;
      }
      st = Unlink(parent, sub);
      if (st != 0) {
        failedText = "Error deleting subsidiary. (Database)";
        return st;
      }
      freed.push_back(sub);
    }
  });
  if (st != 0) return st;
  p->parentMark = 'N';
  p->available = 'Y';
  if (StructEntry* e = Blank(p->elimCode) ? nullptr : Entry(p->elimCode)) {
    e->elimAvailable = 'Y';
    e->parent = kNone;
  }
  p->elimCode = kNone;
  p->elimName = std::string(30, ' ');
  // The table is changed from this list only after the commit, so an abort halfway leaves all
  // entries as they were.
  for (const std::string& x : freed) {
    if (StructEntry* e = Entry(x)) {
      e->topLevel = 'Y';
      e->parent = kNone;
    }
  }
  RmConslFls(parent, false);
  return 0;
}

std::string HistoryFileName(const std::string& entity, const std::string& kind) {
  return Env("GID") + entity + SysCtlFld(9) + S() + kind + ".HIS";
}

int RmConslFls(const std::string& parent, bool all) {
  if (all) {
    std::vector<std::string> names;
    // The ? stands for any one character as the kind. Names are collected before the first
    // deletion, so that deleting does not disturb the running search.
    int st = FindFirst(HistoryFileName(parent, "?"), 0);
    std::string name = st == 0 ? FoundName() : "";
    while (st == 0) {
      names.push_back(name);
      st = FindNext(name);
    }
    // The found names are used without a directory, so GID is put in front again.
    for (const std::string& n : names) KillIfThere(Env("GID") + n);
  } else {
    KillIfThere(HistoryFileName(parent, "C"));
    KillIfThere(HistoryFileName(parent, "X"));
  }
  std::string cur = parent;
  // Bounded like the other chain walks, so a circle in the records cannot keep it running. The
  // parent's own files are already gone when a read fails here.
  for (size_t n = 0; n <= Structure().table.size(); ++n) {
    std::string up;
    int st = GetParent(cur, S(), up);
    if (st != 0) {
      ProgramException("Error getting parent (Database)", st, "RmConslFls");
      return st;
    }
    if (Blank(up)) break;
    cur = up;
    KillIfThere(HistoryFileName(cur, "C"));
    KillIfThere(HistoryFileName(cur, "X"));
  }
  return 0;
}
