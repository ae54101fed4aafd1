// What the entity database modules share in calling the record manager: one call on a fixed
// slot with string buffers, and the guard that turns an exception into a trapped error.
#pragma once
#include <new>
#include <string>

#include "lib/system/btrieve.h"  // the operations, statuses and BtvEndOfScan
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

}  // namespace entitydb_detail
