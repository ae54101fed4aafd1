// Helpers of the record-manager tests: create buffers, little-endian numbers, one open file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/recmgr/keyspec.h"
#include "platform/recmgr/recmgr.h"

namespace rmtest {

std::string Le(int64_t v, int bytes);
// One key of a create buffer: its segments (position, length, segment flags, type) and the
// flags of the whole key.
recmgr::KeyDesc Key(std::vector<recmgr::SegmentDesc> segs, int flags = 0);
// A create buffer with 1024-byte pages.
std::string Spec(int recLen, std::vector<recmgr::KeyDesc> keys, int fileFlags = 0);

// One handle on a record-manager file.
struct File {
  char pb[recmgr::kPosBlockSize] = {};
  int Open(const std::string& dosName, int mode = 0);
  int Call(int op, std::string& data, std::string& key, int keyNum, int bufLen = -1);
  int Insert(const std::string& record, int keyNum = 0);
  int Close();
};

int Create(const std::string& dosName, const std::string& buffer, int keyNum = 0);
int TxnOp(int op);

}  // namespace rmtest
