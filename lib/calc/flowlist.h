// The flow list: the (program id, state) steps that a program leaves in the workstation's
// system-control record (fields 168-192) for whatever started it to run after it ends.
//
// The list is an array in the caller's memory, used from index 1, plus `count` (entries in use)
// and `cur` (the running step, 0 = none). Only FlowLoad, FlowSave and FlowCurrentId touch the
// control record; FlowSave changes the record in memory only, so the list reaches the disk with
// the caller's next write-through of the record.
//
// States: 1 stops a step back and drops what follows it; 3 is removed when the list moves on from
// it (with its predecessor when its id is 2001-3000) and passed over when stepping back; 4 is
// passed over when the list moves on to it.
//
// The argument order is part of the interface: FlowPush and FlowDropLast take (count, cur), the
// others (cur, count).
#pragma once
#include <array>
#include <cstdint>

#include "lib/system/sysctl.h"

inline constexpr char kFlowModuleName[] = "FLO_MGMT";

inline constexpr int kFlowCapacity = 25;
inline constexpr int kFlowFirstField = kFldFlowList;  // entry i lives in field 167 + i

struct FlowEntry {
  int16_t id = 0;
  int16_t state = 0;
};

// Index 0 is unused (it reads as id 0); entries 1..count are live, the rest stale.
using FlowArray = std::array<FlowEntry, kFlowCapacity + 1>;

// Reads fields 168 on, up to the first empty one and never past 192; cur := the last entry
// marked "*" (0 when none). Fields that are not numeric load as 0. Always 0.
int FlowLoad(FlowArray& flow, int& cur, int& count);
// Stores all 25 fields into the in-memory record (10 blanks for entries above count). Always 0.
int FlowSave(const FlowArray& flow, int cur, int count);
// Appends (id, state); 1 (nothing changed) when the list is full, else 0. cur 0 becomes 1.
int FlowPush(FlowArray& flow, int id, int state, int& count, int& cur);
// Drops every entry after the current one; 0, or 1 when the list ran empty first (cur > count).
int FlowTruncate(FlowArray& flow, int cur, int& count);
// Drops the last entry (its values stay, stale); 1 when the list is empty, else 0.
int FlowDropLast(FlowArray& flow, int& count, int& cur);
// Steps the current entry back, over state-3 entries, truncating after a state-1 entry;
// 1 when a truncation failed, else 0.
int FlowBack(FlowArray& flow, int& cur, int& count);
// Moves on from the current entry, removing it when it is in state 3 and passing over state-4
// entries; 1 at the end of the list, else 0.
int FlowSkip(FlowArray& flow, int& cur, int& count);
// Program id of the current entry of the stored list (0 when none is current). Always 0.
int FlowCurrentId(int& id);
