// Parent records: one per entity and structure code of the group's state list, naming the
// entity's parent in that structure (three blanks = none), two data-file name stems and the
// entity's lock counters. Keys are structure (2) + entity (3).
#pragma once
#include <string>

#include "lib/entitydb/records.h"

// parent := the parent field of (structure, entity).
int GetParent(const std::string& entity, const std::string& structure, std::string& parent);
// Sets the parent field of (structure, entity) to parent; afterwards the three arguments hold
// the record's structure, entity and parent.
int SetParent(std::string& entity, std::string& structure, std::string& parent);
// Inserts the record of (structure, entity): no parent, blank stems, free lock counters.
int AddParRec(const std::string& entity, const std::string& structure);
// Reads the record whose key is rec's positions 1-5 into rec and deletes it.
int DeleteParRec(std::string& rec);
// Detaches the entity from its parent and from its subsidiaries in the structure and deletes
// its parent record there.
int RemoveFromStructure(const std::string& entity, const std::string& structure);
// Inserts a parent record in the structure for every entity of the entity file.
int AddStructure(const std::string& structure);
// The first parent record at or after the structure's start, and the one after (structure,
// entity); neither checks that the record read still belongs to the structure.
int GetFirstInStructure(std::string& entity, const std::string& structure, std::string& parent);
int GetNextInStructure(std::string& entity, const std::string& structure, std::string& parent);

// Record-level access for the modules that rewrite a parent record. A rewrite always reads the
// record under a record lock, so that counters another workstation changes meanwhile are not
// overwritten with stale values. Outside a transaction the read waits while another
// workstation holds the record. Inside one it does not wait: the transaction already holds the
// files it has read, and the holder of the record may be waiting for them to finish its own
// change; the read then fails with 19084 (in use) and the transaction is abandoned.
namespace parent_io {
// Reads (structure, entity) into rec (32 bytes) under a record lock.
int ReadLocked(const std::string& structure, const std::string& entity, std::string& rec);
// Writes back the record last read under lock (which releases the lock); when the write fails
// the lock is released all the same.
int Rewrite(std::string& rec);
// Releases the record lock taken by ReadLocked.
void Release();
}  // namespace parent_io
