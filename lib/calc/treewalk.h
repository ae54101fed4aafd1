// The consolidation tree walk: which entities and consolidations of a calculation must be
// (re)calculated and printed, from the dates of their history and print files; the lines it
// leaves in the calculation control, entity-print control and affiliations files; and its
// helpers over the parent and subsidiary records.
#pragma once
#include <string>

#include "lib/calc/reportreq.h"

inline constexpr char kTreeWalkModuleName[] = "TreeWalk";

// The deepest structure the walk follows below the requested entity.
constexpr int kMaxWalkLevel = 64;

// Settings of one calculation the walk reads (set by the calculation's start).
struct TreeWalkState {
  std::string structure = "  ";   // options positions 6-7
  std::string returnKind = " ";   // options position 12
  std::string memberKinds = " E";  // entity types walked as members
  std::string divisionsParent;    // the entity in divisions mode, else empty
  std::string flatList;           // flattened member list (3 characters a code)
  std::string remainderList;      // its elimination entities after the first
  std::string laserKind = "L";
  std::string entityRec;          // entity record last read
  std::string path;               // consolidation parents being walked (cycle check)
};

TreeWalkState& TreeWalkSettings();
void ResetTreeWalkState();

// The parameters the walk passes from node to node.
struct TreeWalkParams {
  std::string state;        // "FD" federal
  int calcFile = 0;         // open calculation control file (appending)
  int printFile = 0;        // entity-print control file (0 = not open)
  int affFile = 0;          // affiliations file (0 = not open)
  std::string printChoice = "N";  // "N", "A", "R"; "Z" once the "N" line was written
  int level = 0;
  std::string reportMode = "N";  // "N", "Y", "D"
  std::string reportCodes;
  std::string structOption;  // options position 4
  std::string reportFlags = "NNN0";
  ReportTable* reportTable = nullptr;
  std::string anyListed = "N";
  int divisionCount = 0;
};

// Walks entity as kind ("S" single, "C" consolidation): 0, 19004/19009, 1 after a shown limit
// or failure, or a record-manager status.
int TreeWalk(TreeWalkParams& w, const std::string& entity, const std::string& kind);

// kind := "C" when the entity has a subsidiary whose type is in the member-kind list, else "S".
int DetermType(const std::string& entity, const std::string& structure, std::string& kind);
// list := the codes of the subsidiaries of type type reached through subsidiaries of that type,
// depth first.
int FindDivisions(const std::string& entity, const std::string& structure, std::string& list,
                  const std::string& type);
// The first subsidiary of type "E" and its federal id as 9 digits; both empty when none.
int FindElim(const std::string& entity, const std::string& structure, std::string& elim,
             std::string& fedId);
// Takes the next code off the flattened member list; 19004 when it is used up.
int NextListEntity(std::string& code);
// 1 when an expected print file of entity is missing or not newer than stamp, else 0.
int PrintFilesStale(const std::string& entity, const std::string& code2,
                    const std::string& kindLetter, const std::string& stamp,
                    const std::string& codes, const std::string& laserKind);

// The print-file report code of a code of the list: the laser code as "__" or "_A"; "" for
// "00", which names no file.
std::string PrintFileCode(const std::string& code, const std::string& laserKind);
