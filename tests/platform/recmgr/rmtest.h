// Helpers of the record-manager tests: create buffers, little-endian numbers, one open file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/recmgr/recmgr.h"

namespace rmtest {

struct Seg {
  int pos;       // 1-based
  int len;
  int flags;     // duplicates 1, modifiable 2, segmented 16 ...
  int type = 0;  // extended type (sets flag 256)
};

std::string Le(int64_t v, int bytes);
// File specification followed by one key specification per segment.
std::string CreateBuffer(int recLen, int nKeys, const std::vector<Seg>& segs, int fileFlags = 0);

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
