// Entity and structure locks between workstations. A lock of a kind is a counter in the
// entity's parent record of one structure (byte n of the counters for kind n, 1 to 8), so every
// workstation sees it and it outlives the program until released. A new lock is refused with
// 19084 while a lock of a conflicting kind is counted; kind 0 only tests.
#pragma once
#include <string>

#include "lib/entitydb/records.h"

// Lock kinds in use: 0 tests before an entity is deleted, 2 is taken by consolidation structure
// maintenance; the multi-entity programs map their data-entry locks onto the others.
constexpr int kLockTest = 0;
constexpr int kLockStructure = 2;
constexpr int kLockKinds = 8;
constexpr int kLockCountMax = 255;

// Whether a lock of kind on a parent record holding these counters conflicts with them; a kind
// outside 0 to 8 always does.
bool LockConflict(const std::string& parentRec, int kind, const std::string& structure);
// The count of kind (1 to 8) in a parent record; 0 for another kind.
int LockCount(const std::string& parentRec, int kind);

// The structure an entity is locked in for the running manager: "FD" under the federal return
// manager ("HN" in field 18), else "SE".
std::string TypeStructure();

int LockEntity(const std::string& entity, int kind, const std::string& structure);
int UnlockEntity(const std::string& entity, int kind, const std::string& structure);
// Every entity of the entity file, all or nothing.
int LockAllEntities(int kind, const std::string& structure);
int UnlockAllEntities(int kind, const std::string& structure);
// The entity in every structure of the group's state list except "FD", all or nothing.
int LockInAllStates(const std::string& entity, int kind);
int UnlockInAllStates(const std::string& entity, int kind);
// "FD" under the federal return manager, every state structure under any other.
int LockEntityForMgr(const std::string& entity, int kind);
int UnlockEntityForMgr(const std::string& entity, int kind);
// In the given structure (unless "FD" or "SE"), then in the type structure.
int LockEntityTyped(const std::string& entity, int kind, const std::string& structure);
int UnlockEntityTyped(const std::string& entity, int kind, const std::string& structure);
// The entity and its whole subtree in a structure, all or nothing.
int LockEntityTree(const std::string& entity, int kind, const std::string& structure);
int LockSubTree(const std::string& entity, int kind, const std::string& structure);
int UnlockEntityTree(const std::string& entity, int kind, const std::string& structure);
int UnlockSubTree(const std::string& entity, int kind, const std::string& structure);
