// IMPASCII's import: ASCII records (transfer source "1") or fedmove records (source "2") of
// the file named in fields 163-167, mapped through the transform database into the current
// entity's tax-data file, with the exception log, field 106 and the tax-history list.
#pragma once
#include <string>
#include <vector>

#include "lib/transfer/outarray.h"

extern const char kImportTraceName[];  // "IMPASCII"

constexpr int kMaxHistoryStates = 60;

// What the import takes from the control record at its start.
struct TransferContext {
  std::string homeDir, dataDir;
  std::string managerCode;       // field 18
  std::string installQualifier;  // field 11
  std::string entity;            // field 8
  std::string group;             // field 4
  std::string entityFedId;       // field 3: the entity number of every guide key written
};

TransferContext LoadTransferContext();

// Posts the output array into the entity's tax-data file, screen occurrence by screen
// occurrence; history := the states posted to. Returns the status.
int WriteOutputArray(const TransferContext& context, const OutputArray& array,
                     std::vector<std::string>& history);
// 0, or -60 when the list holds 60 codes and state is new.
int AddHistoryState(std::vector<std::string>& history, const std::string& state);
// Writes the list file (work directory + field 18 + "HSTLST." + WSID) when it holds a state.
int WriteHistoryList(const std::vector<std::string>& history);
std::string HistoryListName();

// The whole run for a transfer source; ends the program through EndTransfer.
[[noreturn]] void RunImport(const std::string& source);
// The fatal ending of a run whose import broke off with a run-time error.
[[noreturn]] void EndImportAfterError(int err);
