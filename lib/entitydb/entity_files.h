// The entity database's files on their fixed slots: opening and closing the group's entity
// files, the product's group file and state list, the transactions that keep multi-record
// changes together, and the record manager's statistics of a slot.
#pragma once
#include <cstdint>
#include <string>

#include "lib/entitydb/records.h"

// The name under which a database file is opened: the value of the environment variable
// dirVar (a directory ending in "\") + file + one blank, blank-padded to 65 characters.
std::string DbFileName(const char* dirVar, const std::string& file);

// The group file (slot 5), then the entity files; the first failure.
int OpenDB();
// The group file, then the entity files; the entity files' status when not 0, else the group
// file's.
int CloseDB();

// Opens slots 2, 1, 3, 4 from the group directory; a failure closes all four again.
int OpenEntityFiles();
// Closes slots 2, 1, 3, 4, always all four; the status of the last close that failed.
int CloseEntityFiles();

// The product's master state list on slot 7.
int OpenStateMaster();
int CloseStateMaster();

// Begin, end and abort a transaction on the scratch slot. An end that fails aborts the
// transaction, so that none is left open.
int BeginTrans();
int EndTrans();
int AbortTrans();
// Whether a transaction begun here is running.
bool InTransaction();

// The module's program-wide state; ResetEntityDbState is for program start-up.
struct EntityDbState {
  bool inTransaction = false;
};
EntityDbState& EntityDb();
void ResetEntityDbState();

// Record count and number of distinct values of key 0 of the file open in slot; the two
// numbers are taken from the stat buffer whatever the status.
int GetFileStats(int32_t& nRecords, int32_t& nKeys, int slot);
