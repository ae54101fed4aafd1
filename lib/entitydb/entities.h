// Entity records of the group's entity file (slot 1): reads and scans by code, and the
// insertion and deletion of an entity together with its parent and subsidiary records.
// rec is the caller's 311-character entity record buffer.
#pragma once
#include <string>

#include "lib/entitydb/records.h"

// Get equal by the code in rec's positions 1-3; rec receives the record.
int GetEntity(std::string& rec);
// First / last entity in code order.
int GetFirstEntity(std::string& rec);
int GetLastEntity(std::string& rec);
// Next / previous entity after the one last read on slot 1; 19009 at the end.
int GetNextEntity(std::string& rec);
int GetPrevEntity(std::string& rec);
// Inserts the entity with one parent record per structure of the group's state list, in one
// transaction.
int AddEntity(const std::string& rec);
// Replaces the stored record that has rec's code.
int UpdateEntity(const std::string& rec);
// Deletes an entity that is not in use and detaches it from every structure, in one
// transaction; 19084 when it is in use.
int DeleteEntity(std::string& rec);
