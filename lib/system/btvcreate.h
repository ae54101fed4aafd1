// Record-manager file creation from specifications built in memory, and the statistics of an
// open record-manager file. Buffers are the record manager's create and stat layouts
// (little-endian integers).
#pragma once
#include <string>

constexpr int kBtvSpecSize = 16;       // one file or key specification
constexpr int kBtvStatBufferSize = 80;  // the caller's stat buffer

// Key flags of a key specification.
constexpr int kBtvKeyDuplicates = 1;
constexpr int kBtvKeyModifiable = 2;
constexpr int kBtvKeySegmented = 16;
constexpr int kBtvKeyExtended = 256;

// The 16-byte file specification. autoInc 1 adds the key specification of a 4-byte
// auto-increment key at position 1 (32 bytes in all, key count nKeys + 1); varLen 1 asks for
// variable-length records.
std::string BTFileSpec(int recLen, int nKeys, int nSegs, int autoInc, int varLen);

// One 16-byte key specification; the flag arguments count only when they are exactly 1, and
// extType 0 means no extended type.
std::string BTKeySpec(int position, int length, int duplicates, int modifiable, int extType,
                      int segmented);

// Creates fileName from the buffer given (the file specification, then one key specification
// per segment).
// An existing file is replaced, or left alone with 19059 when noOverwrite is not 0.
// Returns 0, 19000 + record-manager status, or a run-time error number.
int CreateBtrieveFile(const std::string& fileName, const std::string& spec, int noOverwrite);

// The stat operation on the file open in slot into buffer (resized to 80 bytes). Returns the
// status.
int BtStat(int slot, std::string& buffer);
