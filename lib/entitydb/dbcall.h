// What the entity database modules share in calling the record manager: one call on a fixed
// slot with string buffers, and the guard that turns an exception into a trapped error.
#pragma once
#include <new>
#include <string>

#include "lib/system/trace.h"

namespace entitydb_detail {

// One record-manager call on a fixed slot (the slot number itself is never changed). data is
// sized to len before the call.
int DbCall(int op, int slot, std::string& data, int len, std::string& key, int keyNum = 0);

// A call that needs no data buffer.
int DbCallNoData(int op, int slot, std::string& key, int keyNum = 0);

// Run-time error numbers a guarded procedure reports.
constexpr int kErrOutOfMemory = 7;
constexpr int kErrInternal = 51;

// Runs body; an exception becomes a run-time error trapped under module + "/" + proc, so that
// none leaves the module.
template <class Body>
int Guarded(const char* module, const char* proc, Body&& body) {
  int status = 0;
  int err = kErrInternal;
  try {
    return body();
  } catch (const std::bad_alloc&) {
    err = kErrOutOfMemory;
  } catch (...) {
  }
  try {
    TrapError(std::string(module) + "/" + proc, err, 0, status);
  } catch (...) {
    status = err;
  }
  return status;
}

// The record manager's operations the entity database uses.
constexpr int kOpOpen = 0;
constexpr int kOpClose = 1;
constexpr int kOpInsert = 2;
constexpr int kOpUpdate = 3;
constexpr int kOpDelete = 4;
constexpr int kOpGetEqual = 5;
constexpr int kOpGetNext = 6;
constexpr int kOpGetPrevious = 7;
constexpr int kOpGetGreaterOrEqual = 9;
constexpr int kOpGetFirst = 12;
constexpr int kOpGetLast = 13;
constexpr int kOpStat = 15;
constexpr int kOpBeginTrans = 19;
constexpr int kOpEndTrans = 20;
constexpr int kOpAbortTrans = 21;
constexpr int kOpGetPosition = 22;
constexpr int kOpGetDirect = 23;
constexpr int kOpUnlock = 27;
constexpr int kKeyOnly = 50;
constexpr int kWaitLock = 100;
constexpr int kNoWaitLock = 200;

// A status that ends a scan rather than failing it.
inline bool EndOfScan(int st) { return st == 19004 || st == 19009; }

}  // namespace entitydb_detail
