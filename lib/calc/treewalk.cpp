/*
 * Walks an entity structure from the top down and writes what has to be calculated or printed to
 * the control files and the report table. TreeWalk prepares one node and hands it to WalkSingle or
 * to WalkConsolidation, which calls TreeWalk again for the entity as a single return and then for
 * its members. The parameter object travels through the whole recursion and collects flags, counts
 * and the level. The settings, the path of the current branch and a single entity record buffer
 * are shared by the module, so they must be set before the walk starts.
 */
#include "lib/calc/treewalk.h"

#include <cstdlib>
#include <vector>

#include "lib/calc/calcerror.h"
#include "lib/calc/filestamp.h"
#include "lib/system/btrieve.h"
#include "lib/system/guard.h"
#include "lib/entitydb/entities.h"
#include "lib/entitydb/parents.h"
#include "lib/entitydb/records.h"
#include "lib/entitydb/subsidiaries.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "platform/dos/basicfile.h"
#include "lib/system/wiring.h"

namespace {

// One instance lives across calls, so settings and the remains of the flat list carry over to the
// next walk until ResetTreeWalkState clears them.
TreeWalkState& State() {
  static TreeWalkState s;
  return s;
}

constexpr char kProc[] = "TreeWalk";
// Free stack the walk keeps in hand before it descends another level.
constexpr long kMinFreeStack = 16 * 1024;

std::string Code3(const std::string& code) { return Fit(code, 3); }

// Reads the entity record of code into the shared buffer.
int ReadEntity(const std::string& code) {
  // Each read overwrites the one shared buffer. A caller that needs the type later has to copy it
  // before reading another entity or descending.
  State().entityRec = SizedRecord(Code3(code), kEntityRecLen);
  return GetEntity(State().entityRec);
}

std::string EntityType() { return Field(State().entityRec, kEntType); }

// The direct subsidiaries of parent in the structure, in record order. proc names the caller
// for the failure screen.
int ReadSubs(const std::string& parent, const std::string& structure,
             std::vector<std::string>& subs, const char* proc) {
  // The scan is finished before the caller goes on, so no subsidiary scan is left half done while
  // deeper levels start their own.
  subs.clear();
  std::string sub;
  int st = GetFirstSub(parent, structure, sub);
  if (BtvEndOfScan(st)) return 0;
  if (st != 0) return ShowCalcFailure(proc, "Error Getting First Sub", st);
  while (st == 0) {
    subs.push_back(Code3(sub));
    st = GetNextSub(parent, structure, sub);
  }
  if (BtvEndOfScan(st)) return 0;
  return ShowCalcFailure(proc, "Error Getting Next Sub", st);
}

// Appends to list, three characters per code, each entity followed by its own matches. If AAA
// holds divisions BBB and DDD, and BBB holds CCC, the list becomes "BBBCCCDDD". Members of another
// type are passed over with everything beneath them.
int FindDivisionsIn(const std::string& entity, const std::string& structure, std::string& list,
                    const std::string& type, int depth) {
  if (depth > kMaxWalkLevel) {
    return ShowCalcFailure("FindDivisions",
                           "Stack space limits exceeded. Level " + NumText(depth), 1);
  }
  std::vector<std::string> subs;
  if (int st = ReadSubs(entity, structure, subs, "FindDivisions")) return st;
  for (const std::string& sub : subs) {
    if (int st = ReadEntity(sub))
      return ShowCalcFailure("FindDivisions", "Error Getting Entity (" + sub + ")", st);
    if (EntityType() != Fit(type, 1)) continue;
    list += sub;
    if (int st = FindDivisionsIn(sub, structure, list, type, depth + 1)) return st;
  }
  return 0;
}

std::string Stamp(const std::string& name, bool& missing) {
  std::string stamp = kMissingStamp;
  missing = FileStamp(name, stamp) != 0;
  if (missing) stamp = kMissingStamp;
  return stamp;
}

std::string HistoryName(const std::string& entity, const std::string& taxYear,
                        const std::string& state, const std::string& kindLetter) {
  return PrintDir() + entity + taxYear + state + kindLetter + ".HIS";
}

// File number 0 stands for an output that is not wanted. A write error goes to the module error
// handler, not to the walk's result.
void WriteLine(int fileNo, const std::string& text) {
  if (fileNo != 0 && basic::IsOpen(fileNo)) {
    int err = basic::PrintLine(fileNo, text);
    if (err != 0) TrapModuleError(kTreeWalkModuleName, err, 0);
  }
}

struct Node {
  bool historyMissing = false, forced = false, stale = false, divisionNewer = false;
  bool printed = false;
};

// Writes the node's entity line to the entity-print control file.
void PrintEntityLine(TreeWalkParams& w, Node& n, const std::string& entity,
                     const std::string& kind) {
  WriteLine(w.printFile, entity + " " + kind);
  n.printed = true;
  // Marks the node as one to calculate in the report flags; WalkSingle passes the mark on with the
  // entry it builds next.
  if (n.historyMissing || n.forced) w.reportFlags[1] = 'Y';
}

// What the print files say of a node when its files are asked for: stale when one is missing
// or not newer than the stamp; when they are not asked for, the node is not forced. With report
// mode "D" the files are not looked at, and a node whose line was not printed is neither missing
// its history nor forced.
void CheckPrintFiles(const TreeWalkParams& w, Node& n, bool asked, const std::string& entity,
                     const std::string& code2, const std::string& stamp) {
  const TreeWalkState& s = State();
  if (w.reportMode != "D") {
    if (asked)
      n.stale = PrintFilesStale(entity, code2, s.returnKind, stamp, w.reportCodes, s.laserKind) != 0;
    else
      n.forced = false;
  } else if (!n.printed) {
    n.historyMissing = false;
    n.forced = false;
  }
}

int WalkSingle(TreeWalkParams& w, Node& n, const std::string& entity, const std::string& parent,
               const std::string& stamp, const std::string& taxYear,
               const std::string& kindLetter) {
  TreeWalkState& s = State();
  if (int st = ReadEntity(entity))
    return ShowCalcFailure(kProc, "Error Getting Entity (" + entity + ")", st);
  // Copied now, because the division search below reads other entities into the shared buffer.
  const std::string type = EntityType();
  CheckPrintFiles(w, n, n.printed, entity, w.state, stamp);
  std::string divisions;
  // In a normal walk only entities of blank type look for divisions. In divisions mode each entity
  // does so except the divisions parent itself, whose divisions are walked as its members.
  if ((type == " " && s.divisionsParent.empty()) ||
      (!s.divisionsParent.empty() && entity != s.divisionsParent)) {
    // The search counts its depth from the current level, so the level limit covers the walk and
    // the search together.
    if (FindDivisionsIn(entity, w.state, divisions, "D", w.level) != 0) {
      ShowCalcFailure(kProc, "Error Getting Divisions " + entity, 1);
      return 1;
    }
    // Counts characters, three per division, so two divisions give 6; the test below only asks
    // whether it is above 0.
    w.divisionCount = static_cast<int>(divisions.size());
  }
  // Skipped when the node is to be listed anyway. Otherwise one division with a missing or newer
  // history file is enough to list the entity, and the loop stops there.
  if (w.divisionCount > 0 && w.reportMode != "D" && !n.historyMissing && !n.stale && !n.forced) {
    for (size_t i = 0; i + 3 <= divisions.size(); i += 3) {
      bool missing = false;
      std::string ds = Stamp(HistoryName(divisions.substr(i, 3), taxYear, w.state, kindLetter),
                             missing);
      if (missing || StampAfter(ds, stamp)) {
        n.divisionNewer = true;
        break;
      }
    }
  }
  // With structure option "F" the elimination entity carries the remainder list in place of
  // divisions, and counting its history as missing makes sure that its line is written.
  if (w.structOption == "F" && type == "E" && !s.remainderList.empty()) {
    divisions = s.remainderList;
    n.historyMissing = true;
  }
  if (n.historyMissing || n.stale || n.forced || n.divisionNewer) {
    w.anyListed = "Y";
    WriteLine(w.calcFile,
              std::string(n.printed ? "Y" : "N") + " S " + entity + " " + divisions);
  }
  if (w.affFile != 0 && type != "D") {
    // An elimination entity directly below the requested one gets "E", a deeper one "F"; other
    // types keep their own letter.
    std::string letter = type == "E" ? (w.level == 1 ? "E" : "F") : type;
    WriteLine(w.affFile, entity + Code3(parent) + letter);
  }
  if (w.reportMode == "N") return 0;
  if (w.reportFlags.size() < 4) w.reportFlags = "NNN0";
  // The first three characters are flags and the rest is the entry count in decimal, so "NNN9"
  // becomes "NNN10". The new count is also the table index, which starts at 1.
  int count = atoi(w.reportFlags.c_str() + 3) + 1;
  w.reportFlags = w.reportFlags.substr(0, 3) + std::to_string(count);
  if (w.reportTable == nullptr ||
      BuildRptArray(entity, w.level, w.reportFlags.substr(0, 1), *w.reportTable, count,
                    w.reportFlags.substr(1, 1), w.reportFlags.substr(2, 1)) != 0) {
    return ShowCalcFailure(kProc, "Error building VZRPT array.", 1);
  }
  // The mark belongs to the entry just stored; left at "Y" it would pass to the next one.
  w.reportFlags[1] = 'N';
  return 0;
}

int WalkConsolidation(TreeWalkParams& w, Node& n, const std::string& entity,
                      const std::string& stamp) {
  TreeWalkState& s = State();
  if (w.printChoice == "A") PrintEntityLine(w, n, entity, "C");
  // With print choice "R" the files are checked before the line is printed, because a stale file
  // is one of the reasons for printing it. With "A" the line is already out.
  CheckPrintFiles(w, n, n.printed || w.printChoice == "R", entity, s.structure, stamp);
  if (w.printChoice == "R" && (n.historyMissing || n.forced || n.stale || w.level == 0))
    PrintEntityLine(w, n, entity, "C");
  const bool divisionsMode = !s.divisionsParent.empty();
  // The line opens with the printed mark and the entity as its own first member, such as "Y C S
  // ABC", and grows in the loop below.
  std::string line = std::string(n.printed ? "Y" : "N") + (divisionsMode ? " S D " : " C S ") +
                     entity;
  // The entity's own entry is built by the next call, as a single return on the same level with
  // the parent flag on; the members get it turned off again.
  w.reportFlags[0] = 'Y';
  w.reportFlags[2] = 'N';
  if (int st = TreeWalk(w, entity, "S")) return st;

  std::vector<std::string> members;
  // The flat list is emptied into members here, so the consolidations beneath find nothing left in
  // it.
  if (w.structOption == "F") {
    std::string code;
    while (NextListEntity(code) == 0) members.push_back(code);
  } else if (int st = ReadSubs(entity, s.structure, members, kProc)) {
    return st;
  }
  const std::string pathMark = "/" + entity;
  // Holds the codes from the top to this node, such as "/AAA/BBB". The slash keeps a code from
  // matching across the border of two others.
  s.path += pathMark;
  int result = 0;
  for (const std::string& member : members) {
    std::string memberKind = "S";
    // Has to come before the member is read, as it reads the member's own subsidiaries into the
    // same buffer and would replace the type needed below.
    if (w.structOption != "F" && !divisionsMode && DetermType(member, s.structure, memberKind) != 0) {
      result = 1;
      break;
    }
    if (int st = ReadEntity(member)) {
      result = ShowCalcFailure(kProc, "Error Getting Entity (" + member + ")", st);
      break;
    }
    const std::string type = EntityType();
    // Types outside the configured kinds are left out of the line, the report table and the
    // descent.
    if (s.memberKinds.find(type) == std::string::npos) continue;
    if (s.path.find("/" + member) != std::string::npos) {
      // A parent link back into the branch being walked would never end.
      result = ShowCalcFailure(kProc, "Stack space limits exceeded. Level " + NumText(w.level + 1), 1);
      break;
    }
    // Set anew for each member, since the walk of the previous one may have changed the flags. The
    // count behind them is kept.
    w.reportFlags[2] = type == "E" ? 'Y' : 'N';
    if (type == "E") line += " E " + member;
    else if (divisionsMode) line += " D " + member;
    else line += " " + memberKind + " " + member;
    w.reportFlags[0] = 'N';
    w.reportFlags[1] = 'N';
    // The level is raised for the member's call only and lowered before its status is looked at,
    // so it is right on the error path too.
    ++w.level;
    int st = TreeWalk(w, member, memberKind);
    --w.level;
    if (st != 0 && !BtvEndOfScan(st)) {
      result = st;
      break;
    }
  }
  // Also reached when the loop broke off with an error, so the shared path is back to the caller's
  // state before returning.
  s.path.erase(s.path.size() - pathMark.size());
  if (result != 0) return result;
  // Written after the members, so their lines precede that of the consolidation built from them.
  // The requested entity also gets its line when anything beneath it was listed.
  if (n.historyMissing || n.stale || n.forced || (w.level == 0 && w.anyListed == "Y")) {
    WriteLine(w.calcFile, line);
    w.anyListed = "Y";
  }
  // Changed only after the last member, because with "N" no further report entries would be built.
  if (w.level == 0 && !n.historyMissing && !n.forced) w.reportMode = "N";
  return 0;
}

}  // namespace

TreeWalkState& TreeWalkSettings() { return State(); }
void ResetTreeWalkState() { State() = TreeWalkState{}; }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetTreeWalkState);
}  // namespace

// An empty result means that the code has no print file, and PrintFilesStale passes over it.
std::string PrintFileCode(const std::string& code, const std::string& laserKind) {
  if (code == "00") return "";
  if (!code.empty() && code[0] == ' ') return laserKind == "A" ? "_A" : "__";
  return code;
}

int PrintFilesStale(const std::string& entity, const std::string& code2,
                    const std::string& kindLetter, const std::string& stamp,
                    const std::string& codes, const std::string& laserKind) {
  // Two characters per code, ended by the first stale file. With "0012" the "00" is skipped and
  // "12" leads to a name like "ABCNY12C.QVP". A file with the same stamp as the history counts as
  // stale, since it has to be newer.
  for (size_t i = 0; i + 2 <= codes.size(); i += 2) {
    std::string code = PrintFileCode(codes.substr(i, 2), laserKind);
    if (code.empty()) continue;
    bool missing = false;
    std::string ps = Stamp(PrintDir() + entity + code2 + code + kindLetter + ".QVP", missing);
    if (missing || !StampAfter(ps, stamp)) return 1;
  }
  return 0;
}

// One direct member of a configured kind makes the entity a consolidation; without one it stays
// "S". The shared entity record is overwritten on the way.
int DetermType(const std::string& entity, const std::string& structure, std::string& kind) {
  kind = "S";
  std::vector<std::string> subs;
  if (int st = ReadSubs(entity, structure, subs, "DetermType")) return st;
  for (const std::string& sub : subs) {
    if (int st = ReadEntity(sub))
      return ShowCalcFailure("DetermType", "Error Getting Entity (" + sub + ")", st);
    if (State().memberKinds.find(EntityType()) != std::string::npos) {
      kind = "C";
      break;
    }
  }
  return 0;
}

int FindDivisions(const std::string& entity, const std::string& structure, std::string& list,
                  const std::string& type) {
  list.clear();
  return FindDivisionsIn(entity, structure, list, type, 0);
}

int FindElim(const std::string& entity, const std::string& structure, std::string& elim,
             std::string& fedId) {
  elim.clear();
  fedId.clear();
  std::vector<std::string> subs;
  if (int st = ReadSubs(entity, structure, subs, "FindElim")) return st;
  for (const std::string& sub : subs) {
    if (int st = ReadEntity(sub))
      return ShowCalcFailure("FindElim", "Error Getting Entity (" + sub + ")", st);
    if (EntityType() != "E") continue;
    elim = sub;
    std::string id = Field(State().entityRec, kEntFedId);
    // Leaves out the third character, so "12-3456789" becomes "123456789". The first elimination
    // entity in record order is taken.
    fedId = id.substr(0, 2) + id.substr(3, 7);
    break;
  }
  return 0;
}

// Consumes the list: each call removes the code that it returns, and a rest shorter than three
// characters is dropped as the end.
int NextListEntity(std::string& code) {
  std::string& list = State().flatList;
  if (list.size() < 3) {
    list.clear();
    return kBtvKeyNotFound;
  }
  code = list.substr(0, 3);
  list.erase(0, 3);
  return 0;
}

int TreeWalk(TreeWalkParams& w, const std::string& entity, const std::string& kind) {
  return Guarded(kTreeWalkModuleName, kProc, [&]() -> int {
    TreeWalkState& s = State();
    // Checked on entry to each node, so a structure that is too deep ends with a message before
    // the stack runs out.
    if (w.level > kMaxWalkLevel || FreeStackBytes() < kMinFreeStack)
      return ShowCalcFailure(kProc, "Stack space limits exceeded. Level " + NumText(w.level), 1);
    // The flags are written by position further down, so they need their full length before either
    // walk begins.
    if (w.reportFlags.size() < 4) w.reportFlags = "NNN0";
    std::string taxYear = Fit(SysCtlFld(kFldTaxYear), 2);
    std::string kindLetter = kind;
    // The letter picks the history file. Divisions mode takes precedence; for return kinds "X" and
    // "Y" a single return uses "Y" and a consolidation "X".
    if (!s.divisionsParent.empty()) kindLetter = "D";
    else if (s.returnKind == "X" || s.returnKind == "Y") kindLetter = kind == "S" ? "Y" : "X";
    w.divisionCount = 0;
    Node n;
    std::string parent;
    // Any failure ends the walk, so the requested entity needs a parent record in the structure as
    // well.
    if (GetParent(entity, s.structure, parent) != 0) {
      ShowCalcFailure(kProc, "Error Getting Parent " + s.structure + " " + entity, 1);
      return 1;
    }
    std::string stamp = Stamp(HistoryName(entity, taxYear, w.state, kindLetter),
                              n.historyMissing);
    n.forced = w.reportMode != "N";
    // Choice "N" prints the first node only: "Z" matches none of the later tests, so the rest of
    // the walk prints no entity lines.
    if (w.printChoice == "N") {
      PrintEntityLine(w, n, entity, kind);
      w.printChoice = "Z";
    }
    if (kind == "C") return WalkConsolidation(w, n, entity, stamp);
    return WalkSingle(w, n, entity, parent, stamp, taxYear, kindLetter);
  });
}
