/*
 * Opens and closes the database files on their fixed slots, brackets multi-record changes in
 * transactions and reads a file's statistics. Callers get a status back, 0 for success. The one
 * piece of shared state is the inTransaction flag: BeginTrans sets it on success, EndTrans and
 * AbortTrans clear it whatever status they return.
 */
#include "lib/entitydb/entity_files.h"

#include <cstdlib>
#include <cstring>

#include "lib/entitydb/dbcall.h"
#include "lib/system/text.h"
#include "lib/system/wiring.h"

using namespace entitydb_detail;

namespace {

constexpr const char* kModule = "QVDBFILS";

constexpr int kModeNormal = 0;
constexpr int kModeVerify = -3;

// Length of the data buffer passed with an open (the record manager looks at none of it).
constexpr int kOpenDataLen = 65;

// The file name travels in the key buffer and the open mode in the key number, which is how the
// record manager takes an open.
int OpenOn(int slot, const char* dirVar, const char* file, int mode) {
  std::string key = DbFileName(dirVar, file);
  std::string data(kOpenDataLen, ' ');
  return DbCall(kOpOpen, slot, data, kOpenDataLen, key, mode);
}

int CloseSlot(int slot) {
  std::string key;
  return DbCallNoData(kOpClose, slot, key);
}

int Transaction(int op) {
  std::string key;
  return DbCallNoData(op, kSlotScratch, key);
}

// Assembles four bytes lowest first, whatever the machine's byte order: 02 01 00 00 gives 258. The
// memcpy keeps the bit pattern, so a set top bit yields a negative number.
int32_t GetI32(const std::string& buf, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(buf[at + i]);
  int32_t out;
  std::memcpy(&out, &v, sizeof out);
  return out;
}

}  // namespace

std::string DbFileName(const char* dirVar, const std::string& file) {
  return Fit(EnvText(dirVar) + file + " ", kDbFileNameLen);
}

int OpenDB() {
  return Guarded(kModule, "OpenDB%", [] {
    int st = OpenOn(kSlotGroup, "QVP", "dbgrprec.btv", kModeNormal);
    if (st == 0) st = OpenEntityFiles();
    return st;
  });
}

int CloseDB() {
  return Guarded(kModule, "CloseDB%", [] {
    int groupSt = CloseSlot(kSlotGroup);
    int entSt = CloseEntityFiles();
    return entSt != 0 ? entSt : groupSt;
  });
}

int OpenEntityFiles() {
  return Guarded(kModule, "OpenEntityFiles%", [] {
    int st = OpenOn(kSlotState, "GID", "dbstrec.btv", kModeNormal);
    if (st == 0) st = OpenOn(kSlotEntity, "GID", "dbentrec.btv", kModeVerify);
    if (st == 0) st = OpenOn(kSlotParent, "GID", "dbparrec.btv", kModeNormal);
    if (st == 0) st = OpenOn(kSlotSub, "GID", "dbsubrec.btv", kModeNormal);
    // The status of the open that failed is the one returned; those of the closes, which also
    // reach slots not yet opened, are dropped.
    if (st != 0) CloseEntityFiles();
    return st;
  });
}

int CloseEntityFiles() {
  return Guarded(kModule, "CloseEntityFiles%", [] {
    int result = 0;
    for (int slot : {kSlotState, kSlotEntity, kSlotParent, kSlotSub}) {
      int st = CloseSlot(slot);
      if (st != 0) result = st;
    }
    return result;
  });
}

int OpenStateMaster() {
  return Guarded(kModule, "OpenStateMaster%",
                 [] { return OpenOn(kSlotStateMaster, "QVP", "dbstrec.btv", kModeNormal); });
}

int CloseStateMaster() {
  return Guarded(kModule, "CloseStateMaster%", [] { return CloseSlot(kSlotStateMaster); });
}

// Built on first use, so static initialisers in other files can call it before this file's own
// have run.
EntityDbState& EntityDb() {
  static EntityDbState state;
  return state;
}

void ResetEntityDbState() { EntityDb() = EntityDbState{}; }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetEntityDbState);
}  // namespace

bool InTransaction() { return EntityDb().inTransaction; }

int BeginTrans() {
  return Guarded(kModule, "BeginTrans%", [] {
    int st = Transaction(kOpBeginTrans);
    // A begin that fails leaves the flag as it was, so one refused while a transaction is running
    // does not mark that transaction as ended.
    if (st == 0) EntityDb().inTransaction = true;
    return st;
  });
}

int EndTrans() {
  return Guarded(kModule, "EndTrans%", [] {
    int st = Transaction(kOpEndTrans);
    // A commit that could not be made is given up rather than left open for the next
    // change of the program to run into.
    if (st != 0) Transaction(kOpAbortTrans);
    EntityDb().inTransaction = false;
    // The commit's status is returned even when the abort succeeded, so the caller still learns
    // that its changes were not committed.
    return st;
  });
}

int AbortTrans() {
  return Guarded(kModule, "AbortTrans%", [] {
    int st = Transaction(kOpAbortTrans);
    EntityDb().inTransaction = false;
    return st;
  });
}

int GetFileStats(int32_t& nRecords, int32_t& nKeys, int slot) {
  return Guarded(kModule, "GetFileStats%", [&] {
    constexpr int kStatDataLen = 48;
    constexpr int kStatKeyLen = 64;
    // The zero fill makes both counts 0 when the call fails without writing to the buffer.
    std::string data(kStatDataLen, '\0');
    std::string key(kStatKeyLen, ' ');
    int st = DbCall(kOpStat, slot, data, kStatDataLen, key, 0);
    data.resize(kStatDataLen, '\0');
    nRecords = GetI32(data, 6);
    nKeys = GetI32(data, 22);
    return st;
  });
}
