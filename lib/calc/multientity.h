// The multi-entity cycle shared by FEDSHIFT, BULKEXPO and BULKIMPO: a program re-entered once
// per entity through the flow list. While a run is in progress field 218 (RunProgress) holds
// "1" in column 1 (and for the two programs with an entity work list its slot in columns 2-3);
// field 234 (SavedUserContext) keeps the user's entity and state from the first entry until
// they are put back at the end. The data-entry locks (QVDBDLK) belong here too.
#pragma once
#include <string>

#include "lib/ui/picklist.h"

inline constexpr char kDataLockModuleName[] = "QVDBDLK";
inline constexpr int kDataLockFedmove = 9;  // the kind FEDSHIFT takes

// The numeric value of columns 2-3 of field 218: the slot of the entity work list, 0 = idle.
int RunProgressSlot();
// Field 218 for a run over the work list of slot: "1", the slot's digits, blanks; column 10
// as given (BULKEXPO's flag; blank for FEDSHIFT).
std::string RunProgressText(int slot, char column10 = ' ');

// Data-entry locks: kind 9 is the manager's kind-6 entity lock, kind 4 its kind-4 lock, any
// other kind the entity lock of that kind in the structure of field 17. 19084 (after the
// "Access denied" box) when the entity's data is in use.
int LockData(const std::string& entity, int kind);
int UnlockData(const std::string& entity, int kind);

// The multiple-selection entity list under title; with fedmoveRule an entity without its
// fedmove source file (PrintDir + code + field 9 + "FXS.DIS") cannot be marked. 0 accepted, -1
// ended without a selection, else the status (lc.slot: the list's slot, 0 when none was made).
int SelectEntities(std::string& sel, const std::string& title, ListControl& lc, bool fedmoveRule);
std::string FedmoveSourceName(const std::string& entity);

// Makes entity record rec the current entity: fields 3, 128 and 129, then field 8 with mode
// ("W" writes the record through).
void SetCurrentEntity(const std::string& rec, const std::string& mode);

// Takes the first entry of the list of slot still marked: the entity becomes current (in memory:
// it reaches the control file with the hand-over, together with its queued steps) and the status
// line shows action + code + " - " + name. Its mark stays until UnmarkEntity, after the
// hand-over was written, so that a run broken off in between takes the entity again instead of
// losing it. 0, -1 when none is left, or an error status (reported under program's names).
int ProcessEntTable(int slot, const std::string& action, const std::string& program);
// Blanks the mark of entity's entry in the list of slot when it is still marked; 0 or the
// status (reported as "Error Unmarking Processed Entity").
int UnmarkEntity(int slot, const std::string& entity, const std::string& program);

// The end of a cycle: the user's entity and state of field 234 back in fields 17 and 8 (with
// 3, 128 and 129 from its record); a failed read is reported under program. Returns the read's
// status.
int RestoreUserContext(const std::string& program);

// Whether the stored flow list still holds steps after the running one: the steps queued at the
// last hand-over have not run (the run was broken off after the hand-over and before them).
bool StepsStillQueued();
