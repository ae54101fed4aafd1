/*
 * Calls the record manager through local copies of slot and length, so a caller's slot constant
 * stays untouched and the length handed back is dropped.
 */
#include "lib/entitydb/dbcall.h"

#include "lib/system/btrieve.h"

namespace entitydb_detail {

int DbCall(int op, int slot, std::string& data, int len, std::string& key, int keyNum) {
  data.resize(static_cast<size_t>(len), ' ');
  int s = slot;
  int dataLen = len;
  return BtrieveFar(op, s, data.data(), dataLen, key, keyNum);
}

int DbCallNoData(int op, int slot, std::string& key, int keyNum) {
  int s = slot;
  int dataLen = 0;
  return BtrieveFar(op, s, nullptr, dataLen, key, keyNum);
}

}  // namespace entitydb_detail
