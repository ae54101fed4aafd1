// The entity list of the group: a code list of every entity (code, first 30 characters of the
// name) in code order, the pickers built on it, and the context line of the current entity.
#pragma once
#include <cstdint>
#include <string>

#include "lib/ui/picklist.h"

// Builds the entity list into a new code-list slot (lc.slot); count := entities loaded. No list
// is made for a group without entities (result 0, count 0).
int EntList(ListControl& lc, int& count);

// Single selection; the chosen entity becomes the current one (fields 8, 3, 128 and 129 in
// memory). 0 chosen, 1 no entity in the group, else the status of the list or the read.
int SelectEntity(std::string& code);

// Multiple selection over the entity list; lc is set up for it and its list keeps the chosen
// entities marked for the caller, who deletes it. 1 when the group has no entity (no list).
int SelectEntities(const std::string& value, const std::string& title, ListControl& lc);

// Multiple selection of the entities to print, handed to the program's EtpInit
// (EntityListHooks).
int SelectEntitiesToPrint(const std::string& value);

// The entity list's program hook, wired by the program (lib/system/wiring.h:
// Wire(EntityListHooks{...})). EtpInit is called with the list whose marked entries are the
// chosen entities; 0 or an error number. Not wired: 0.
struct EntityListHooks {
  int (*EtpInit)(ListControl& lc) = nullptr;
};

// The context line: federal number and status of the current entity, and with opt 1 the release.
void ShowStatusLine(int opt);

// The entity list's setting of a list control (mode 0 single framed, 2 multiple framed).
ListControl EntityListControl(int mode);

// Capacity of the list for n entity records with freeMemory bytes of far memory.
int32_t EntityListCapacity(int32_t n, int32_t freeMemory);

// Program-wide state: the far memory the capacity is measured against.
struct EntityListState {
  int32_t freeFarMemory = 512000;
};
EntityListState& EntityLists();
void ResetEntityListState();
