// What the entity database modules share in calling the record manager: one call on a fixed
// slot with string buffers (the guard that turns an exception into a trapped error is
// lib/system/guard.h).
#pragma once
#include <string>

#include "lib/system/btrieve.h"  // the operations, statuses and BtvEndOfScan
#include "lib/system/guard.h"
#include "lib/system/trace.h"

namespace entitydb_detail {

// One record-manager call on a fixed slot (the slot number itself is never changed). data is
// sized to len before the call.
int DbCall(int op, int slot, std::string& data, int len, std::string& key, int keyNum = 0);

// A call that needs no data buffer.
int DbCallNoData(int op, int slot, std::string& key, int keyNum = 0);

}  // namespace entitydb_detail
