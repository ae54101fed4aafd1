/*
 * Wraps the record manager's single entry point, RecMgrCall, for tests and builds the byte buffers
 * it takes. A File keeps its position block between calls, so Open comes before the other calls on
 * the same object, while Create and TxnOp each use a fresh zeroed block that is dropped on return.
 * The wrappers hand back the manager's status unchanged.
 */
#include "tests/platform/recmgr/rmtest.h"

namespace rmtest {

std::string Le(int64_t v, int bytes) {
  std::string s(bytes, '\0');
  // Lowest byte first: Le(0x1234, 2) gives the bytes 34 12 in hex.
  for (int i = 0; i < bytes; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

recmgr::KeyDesc Key(std::vector<recmgr::SegmentDesc> segs, int flags) { return {std::move(segs), flags}; }

std::string Spec(int recLen, std::vector<recmgr::KeyDesc> keys, int fileFlags) {
  return recmgr::EncodeSpec({recLen, 1024, fileFlags, std::move(keys)});
}

int File::Open(const std::string& dosName, int mode) {
  std::string key = dosName + '\0';
  int len = 0;
  return recmgr::RecMgrCall(recmgr::kOpOpen, pb, nullptr, len, key, mode);
}

int File::Call(int op, std::string& data, std::string& key, int keyNum, int bufLen) {
  // A negative bufLen, the default, sends data at its own size.
  if (bufLen >= 0) data.resize(bufLen, '\0');
  int len = static_cast<int>(data.size());
  int st = recmgr::RecMgrCall(op, pb, data.data(), len, key, keyNum);
  // The call may change len; a value beyond the buffer leaves data at full size.
  if (len >= 0 && len <= static_cast<int>(data.size())) data.resize(len);
  return st;
}

int File::Insert(const std::string& record, int keyNum) {
  std::string data = record, key;
  return Call(recmgr::kOpInsert, data, key, keyNum);
}

int File::Close() {
  std::string key;
  int len = 0;
  return recmgr::RecMgrCall(recmgr::kOpClose, pb, nullptr, len, key, 0);
}

int Create(const std::string& dosName, const std::string& buffer, int keyNum) {
  std::string data = buffer, key = dosName + " ";
  int len = static_cast<int>(data.size());
  char pb[recmgr::kPosBlockSize] = {};
  return recmgr::RecMgrCall(recmgr::kOpCreate, pb, data.data(), len, key, keyNum);
}

int TxnOp(int op) {
  std::string key;
  int len = 0;
  char pb[recmgr::kPosBlockSize] = {};
  return recmgr::RecMgrCall(op, pb, nullptr, len, key, 0);
}

}  // namespace rmtest
