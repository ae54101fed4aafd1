// MCDEFINE's program-wide state: the directories and codes taken at start, the batch table's
// slot, the four code lists (groups, entities, states, requests) and the group being worked on.
#pragma once
#include <string>

#include "lib/ui/picklist.h"

inline constexpr char kMcDefineModule[] = "MCDEFINE";

// What the request list's hook decided about the key it saw.
enum class RequestListAction { kNone, kAgain, kNewRequest };

// Which pick list is open, for the list hook.
enum class OpenList { kNone, kRequests, kEntities, kStates, kGroups };

struct McDefineState {
  std::string groupDir;  // GID
  std::string manager;   // field 18
  std::string state;     // field 17
  std::string product;   // QVP
  std::string station;   // field 21
  int batchSlot = 0;
  ListControl groups, entities, states, requests;
  std::string code;         // the group on the screen
  std::string description;
  bool held = false;        // this station holds the group in code
  std::string heldCode;
  OpenList openList = OpenList::kNone;
  RequestListAction listAction = RequestListAction::kNone;
  std::string editSeq;      // the request loaded into the edit line
  bool failed = false;      // the program ends with a failure exit code
};

McDefineState& McDefine();
void ResetMcDefineState();

// The federal manager code; every other code is a state group.
bool FederalGroup();
