/*
 * Builds the binary specifications of a new record-manager file in memory, has BtrieveFar create
 * the file from them, and reads the statistics of an open one. A caller joins one BTFileSpec and
 * its BTKeySpec blocks, in that order, and hands the result to CreateBtrieveFile. Both builders
 * start from zeroed 16-byte blocks, so a field they do not write stays zero.
 */
#include "lib/system/btvcreate.h"

#include "lib/system/btrieve.h"
#include "lib/system/leword.h"
#include "lib/system/strnum.h"
#include "lib/system/trace.h"
#include "platform/dos/basicfile.h"

namespace {

constexpr const char* kCreateModule = "LWBTCREA";

}  // namespace

std::string BTFileSpec(int recLen, int nKeys, int nSegs, int autoInc, int varLen) {
  std::string spec(kBtvSpecSize, '\0');
  // The page is rounded up to a multiple of 512: recLen 500 with 2 segments needs 522 bytes and
  // gets 1024.
  int needed = 8 * nSegs + recLen + 6;
  int page = ((needed + 511) / 512) * 512;
  if (varLen == 1) page += 4;
  PutLeWord(spec, 0, recLen);
  PutLeWord(spec, 2, page);
  PutLeWord(spec, 4, nKeys + (autoInc == 1 ? 1 : 0));
  PutLeWord(spec, 10, 8 + (varLen == 1 ? 1 : 0));
  // This key comes ahead of those the caller appends, so nKeys must not count it.
  if (autoInc == 1) spec += BTKeySpec(1, 4, 0, 0, 15, 0);
  return spec;
}

std::string BTKeySpec(int position, int length, int duplicates, int modifiable, int extType,
                      int segmented) {
  std::string spec(kBtvSpecSize, '\0');
  int flags = 0;
  if (duplicates == 1) flags |= kBtvKeyDuplicates;
  if (modifiable == 1) flags |= kBtvKeyModifiable;
  if (segmented == 1) flags |= kBtvKeySegmented;
  if (extType != 0) flags |= kBtvKeyExtended;
  PutLeWord(spec, 0, position);
  PutLeWord(spec, 2, length);
  PutLeWord(spec, 4, flags);
  if (extType != 0) spec[10] = static_cast<char>(extType & 0xFF);
  return spec;
}

int CreateBtrieveFile(const std::string& fileName, const std::string& spec, int noOverwrite) {
  // The name may come blank-padded from a fixed-width field; the directory knows it without.
  std::string name = QPRTrim(fileName);
  if (basic::FileExists(name)) {
    if (noOverwrite != 0) return kBtvFileExists;
    int err = basic::Kill(name);
    if (err != 0) {
      int status = 0;
      TrapError(std::string(kCreateModule) + "/CreateBtrieveFile%", err, 2, status);
      return status;
    }
  }
  std::string data = spec;
  int len = static_cast<int>(data.size());
  // The record manager reads the name up to a blank, so the trimmed name gets one back.
  std::string key = name + " ";
  int slot = 0;
  return BtrieveFar(kOpCreate, slot, data.data(), len, key, -1);
}

int BtStat(int slot, std::string& buffer) {
  buffer.assign(kBtvStatBufferSize, '\0');
  int len = kBtvStatBufferSize;
  std::string key(64, ' ');
  key += '\0';
  return BtrieveFar(kOpStat, slot, buffer.data(), len, key, 0);
}
