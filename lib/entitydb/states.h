// State records: the structure codes of a group ("FD", "SE" and one per state structure) in the
// group's state list (slot 2), and the product's master list of states (slot 7).
#pragma once
#include <string>

#include "lib/entitydb/records.h"

// Get equal by the code in rec's positions 1-2; rec receives the record (19 characters).
int GetState(std::string& rec, int slot);
// First record in code order.
int GetFirstState(std::string& rec, int slot);
// The record after the last one read on the slot; 19009 after the last.
int GetNextState(std::string& rec, int slot);
// Inserts the record built from code (2), name (16) and flag (1), each cut or blank-padded.
int AddState(const std::string& code, const std::string& name, const std::string& flag,
             int slot);
// Reads the record with rec's code from slot 2 into rec, then deletes it.
int DeleteState(std::string& rec);
