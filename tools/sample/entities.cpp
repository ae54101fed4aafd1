// The entity database of the sample: the product's group file and master state list, and group
// ABC's entity, state, parent and subsidiary files, built from data/group.txt, data/states.txt,
// data/entities.txt and data/structures.txt as the group's own tools would have written them:
// one parent record per entity and structure, and both sides of every link.
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "lib/system/text.h"
#include "tools/rmtool/rmlib.h"
#include "tools/sample/sample.h"

namespace {

// Reads four text files into fixed-width records held in one Sources object, then writes them as
// six record-manager files. The order of the readers matters: ReadEntities fills the set of entity
// codes that ReadStructures needs to check links and to give each entity a record in each
// structure. Data errors found by the readers end the run before the first file is created. Build
// is the common last step and pairs the records with a layout, whose record length must equal the
// sum of the widths the readers join.
struct Sources {
  std::vector<std::string> groups, masterStates, entities, states, parents, subs;
};

// The widths add up to 86 (3+50+1+1+1+30), the record length in the group file's layout. The code,
// which is the key, goes in as upper case.
int ReadGroups(const SampleContext& ctx, Sources& src) {
  for (const auto& line : SampleLines(ctx, "group.txt")) {
    auto p = SampleSplit(line, '|');
    if (p.size() != 6 || p[0].empty() || p[0].size() > 3) return SampleFail("group.txt", line, "bad line");
    const std::string code = UpperAscii(p[0]);
    src.groups.push_back(SampleFit(code, 3) + SampleFit(p[1], 50) + SampleFit(p[2], 1) + SampleFit(p[3], 1) +
                         SampleFit(p[4], 1) + SampleFit(p[5], 30));
  }
  return src.groups.empty() ? SampleFail("group.txt", "", "no group") : 0;
}

// Serves both the master list and the S| lines of structures.txt; file only names the source in
// messages. A repeat is refused within one call because the first two bytes are a unique key, but
// the same state may stand in both lists. Each record has 2+16+1 = 19 bytes.
int ReadStates(const SampleContext& ctx, const char* file, const std::vector<std::string>& lines,
               std::vector<std::string>& out) {
  std::set<std::string> seen;
  for (const auto& line : lines) {
    auto p = SampleSplit(line, '|');
    if (p.size() != 3 || p[0].size() != 2 || p[2].size() > 1) return SampleFail(file, line, "bad state");
    if (!seen.insert(p[0]).second) return SampleFail(file, line, "state listed twice");
    out.push_back(p[0] + SampleFit(p[1], 16) + SampleFit(p[2], 1));
  }
  (void)ctx;
  return 0;
}

int ReadEntities(const SampleContext& ctx, Sources& src, std::set<std::string>& codes) {
  // Widths of the fields given, in the record's order; the rest of the 311 bytes is blank.
  const size_t widths[] = {3, 1, 30, 30};
  for (const auto& line : SampleLines(ctx, "entities.txt")) {
    auto p = SampleSplit(line, '|');
    if (p.size() != 9 || p[0].size() != 3) return SampleFail("entities.txt", line, "bad line");
    if (p[1].size() != 1 || (p[1] != " " && p[1] != "D" && p[1] != "E"))
      return SampleFail("entities.txt", line, "entity type must be blank, D or E");
    if (p[5].size() != 10 || p[5][2] != '-') return SampleFail("entities.txt", line, "federal id nn-nnnnnnn");
    // The insert both detects a repeat, which the unique key could not hold, and registers the
    // code for the link checks in ReadStructures.
    if (!codes.insert(p[0]).second) return SampleFail("entities.txt", line, "entity listed twice");
    std::string rec;
    for (size_t i = 0; i < 4; ++i) rec += SampleFit(p[i], widths[i]);
    rec += std::string(60, ' ');       // text
    rec += SampleFit(p[4], 13);              // status text
    rec += SampleFit(p[5], 10);              // federal id
    rec += SampleFit(p[6], 8) + SampleFit(p[7], 8);
    // Fields the text file does not supply stay blank but keep their widths, so that the last item
    // lands at offset 263.
    rec += std::string(30 + 30 + 24 + 2 + 10 + 4, ' ');
    rec += SampleFit(p[8], 10);
    rec += std::string(24 + 14, ' ');
    // Catches a width changed in one place only: 64+60+13+10+16+100+10+38 must give the 311 of the
    // layout.
    if (rec.size() != 311) return SampleFail("entities.txt", line, "record length");
    src.entities.push_back(rec);
  }
  return src.entities.empty() ? SampleFail("entities.txt", "", "no entity") : 0;
}

// Sorts all lines by kind before checking them against each other, so S|, L| and C| lines may come
// in any order. Each link is then recorded from both sides: a subsidiary record at once, and an
// entry in parentOf for the parent records made at the end.
int ReadStructures(const SampleContext& ctx, Sources& src, const std::set<std::string>& codes) {
  std::vector<std::string> stateLines;
  std::vector<std::vector<std::string>> links;
  // the two logic-file stems of (structure, entity); blank when not given.
  std::map<std::pair<std::string, std::string>, std::string> stems;
  for (const auto& line : SampleLines(ctx, "structures.txt")) {
    if (line.rfind("S|", 0) == 0) {
      stateLines.push_back(line.substr(2));
    } else if (line.rfind("L|", 0) == 0) {
      auto p = SampleSplit(line.substr(2), '|');
      if (p.size() != 3) return SampleFail("structures.txt", line, "bad link line");
      links.push_back(p);
    } else if (line.rfind("C|", 0) == 0) {
      auto p = SampleSplit(line.substr(2), '|');
      if (p.size() != 4 || p[2].size() > 8 || p[3].size() > 8)
        return SampleFail("structures.txt", line, "bad stem line");
      // Two stems of 8 bytes fill 16 bytes of the parent record; a later line for the same pair
      // replaces the earlier one.
      stems[{p[0], p[1]}] = SampleFit(p[2], 8) + SampleFit(p[3], 8);
    } else {
      return SampleFail("structures.txt", line, "line must start with S|, L| or C|");
    }
  }
  if (int rc = ReadStates(ctx, "structures.txt", stateLines, src.states)) return rc;
  // parent of (structure, entity); every entity starts without one in every structure.
  std::map<std::pair<std::string, std::string>, std::string> parentOf;
  std::set<std::string> structures;
  for (const auto& s : src.states) structures.insert(s.substr(0, 2));
  for (const auto& [key, stem] : stems) {
    if (!structures.count(key.first) || !codes.count(key.second))
      return SampleFail("structures.txt", key.first + "|" + key.second, "bad stem line");
  }
  for (const auto& p : links) {
    if (!structures.count(p[0])) return SampleFail("structures.txt", p[0], "structure not listed");
    if (!codes.count(p[1])) return SampleFail("structures.txt", p[1], "unknown parent");
    // An empty list still yields one empty item, which is not a known code, so it is refused.
    for (const auto& sub : SampleSplit(p[2], ',')) {
      if (!codes.count(sub) || sub == p[1]) return SampleFail("structures.txt", sub, "bad subsidiary");
      // Indexing creates an empty slot at first sight. Codes have three characters, so a filled
      // slot means the entity already has a parent in this structure, even if the same link is
      // merely repeated.
      auto& slot = parentOf[{p[0], sub}];
      if (!slot.empty()) return SampleFail("structures.txt", sub, "subsidiary has two parents");
      slot = p[1];
      src.subs.push_back(p[0] + p[1] + sub);
    }
  }
  // Crosses structures with entities so that an entity without links still gets its record, with a
  // blank parent: 3 structures and 4 entities give 12 records of 2+3+3+16+8 = 32 bytes.
  for (const auto& s : src.states) {
    for (const auto& e : codes) {
      auto it = parentOf.find({s.substr(0, 2), e});
      std::string parent = it == parentOf.end() ? "   " : it->second;
      auto stem = stems.find({s.substr(0, 2), e});
      src.parents.push_back(s.substr(0, 2) + e + parent +
                            (stem == stems.end() ? std::string(16, ' ') : stem->second) +
                            std::string(8, '\0'));
    }
  }
  return 0;
}

// BuildFile takes record text, not raw bytes, so each record is encoded first; parent records, for
// instance, end in zero bytes.
int Build(const std::string& host, const char* layout, const std::vector<std::string>& recs) {
  std::vector<std::string> lines;
  for (const auto& r : recs) lines.push_back(rmtool::EncodeRecord(r));
  std::string error;
  int rc = rmtool::BuildFile(host, layout, lines, error);
  if (rc != 0) fprintf(stderr, "mksample: %s: %d %s\n", host.c_str(), rc, error.c_str());
  return rc;
}

int BuildEntityDatabase(SampleContext& ctx) {
  Sources src;
  std::set<std::string> codes;
  if (int rc = ReadGroups(ctx, src)) return rc;
  if (int rc = ReadStates(ctx, "states.txt", SampleLines(ctx, "states.txt"), src.masterStates))
    return rc;
  if (int rc = ReadEntities(ctx, src, codes)) return rc;
  if (int rc = ReadStructures(ctx, src, codes)) return rc;
  const std::string product = ctx.root + "/f/QV/";
  const std::string group = ctx.root + "/f/QVDATA/ABC/";
  struct File {
    std::string host;
    const char* layout;
    const std::vector<std::string>& recs;
  };
  // The five key bytes are structure and entity in the parent file, which are unique, but
  // structure and parent in the subsidiary file, which repeat for each subsidiary and so need dup.
  // The recs members are references into src, which must outlive this table.
  const File files[] = {
      {product + "DBGRPREC.BTV", "record 86\nkey 1:3\n", src.groups},
      {product + "DBSTREC.BTV", "record 19\nkey 1:2\n", src.masterStates},
      {group + "DBSTREC.BTV", "record 19\nkey 1:2\n", src.states},
      {group + "DBENTREC.BTV", "record 311\nkey 1:3\n", src.entities},
      {group + "DBPARREC.BTV", "record 32\nkey 1:5\n", src.parents},
      {group + "DBSUBREC.BTV", "record 8\nkey 1:5 dup\n", src.subs},
  };
  for (const auto& f : files)
    if (int rc = Build(f.host, f.layout, f.recs)) return rc;
  return 0;
}

}  // namespace

KELBRY_SAMPLE_BUILDER(40, BuildEntityDatabase);
