// The consolidation structure STRUCTED edits: the structure table (one entry per entity of the
// entity file, in code order), its load from the parent and subsidiary records, and the edit
// steps. Every step is one record-manager transaction across the files it touches, so that it
// happens whole or not at all, and each checks the records themselves (not only the table)
// before it writes: no entity ends up under two parents or as its own ancestor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kStructedTrace = "Structed";

// One entity of the structure table.
struct StructEntry {
  std::string code;                     // 3
  std::string name = std::string(30, ' ');
  char type = ' ';                      // entity type of the entity record
  char parentMark = 'N';                // N not a parent, S a parent with a non-division, Y other
  char available = 'N';                 // may be placed as a parent or a subsidiary
  std::string elimCode = "   ";         // the parent's elimination entity
  std::string elimName = std::string(30, ' ');
  char elimAvailable = 'N';             // an elimination entity not given to a parent
  char division = 'N';
  char topLevel = 'N';                  // no parent in the structure
  // What the records say, for the checks and for the screens.
  std::string parent = "   ";           // the parent field of its parent record
  bool damaged = false;                 // its records contradict each other: not editable
};

// Statuses of the edit steps beside 0 and the record manager's (19000 + status).
constexpr int kStepCycle = -20;       // the link would make an entity its own ancestor
constexpr int kStepLinked = -21;      // the entity already has a parent
constexpr int kStepDamaged = -22;     // the records of an entity involved cannot be edited

// Program-wide state of the structure (reset by the program's start-up).
struct StructureState {
  std::string structure;  // field 17
  std::string manager;    // field 18
  std::vector<StructEntry> table;
  std::vector<std::string> problems;  // what the load found that cannot be edited
};
StructureState& Structure();
void ResetStructureState();

// Loads the table from the entity file (slot 1); 0 or the failing read (after the exception
// screen). With no more than 71 bytes of freeMemory per entity the table stays empty.
int ListLoad(int32_t freeMemory);
// Connects the table with the parent and subsidiary records of the structure; 0 or the failing
// read (after the exception screen). Contradicting records are noted in problems and their
// entities marked damaged.
int ListConn();

// The table index of code when its entry satisfies kind, else -1: 1 parent mark "Y" or "S",
// 2 available, 3 elimination available, 4 and 5 top level, 6 division, 9 any.
int FindEntityIndex(int kind, const std::string& code);
// top := the entity without parent at the end of code's parent chain. 0, or -1 when the chain
// leaves the entity file or runs in a circle.
int FindTopParent(const std::string& code, std::string& top);

// The subsidiaries of parent in record order without its elimination entity (per the table).
int ReadSubsidiaries(const std::string& parent, std::vector<std::string>& subs);

// The edit steps. Each writes the records in one transaction and then brings the table up to
// date; on a failure nothing is written and the table is unchanged.
// Links sub under parent; at = 0 after the other subsidiaries, at = n before the n-th of them.
int StepAddSub(const std::string& parent, const std::string& sub, int at);
int StepRemoveSub(const std::string& parent, const std::string& sub);
// Gives parent the elimination entity elim (releasing the one it had); elim blank: releases it.
int StepSetElimination(const std::string& parent, const std::string& elim);
// Removes every link of parent (its elimination entity first); failedText := the exception text
// of a failure.
int StepRemoveParent(const std::string& parent, std::string& failedText);

// Deletes parent's history files of the structure (every kind when all, else kinds C and X),
// then kinds C and X of each of its ancestors. 0, or the failing parent read.
int RmConslFls(const std::string& parent, bool all);
// The host-independent DOS name of a history file: GID + entity + field 9 + structure + kind +
// ".HIS".
std::string HistoryFileName(const std::string& entity, const std::string& kind);
