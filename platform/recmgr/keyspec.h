// Record-manager file and key specifications: building and parsing the create buffer, the
// byte-comparable form of a key, the raw key bytes of a record and the stat buffer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace recmgr {

// Key flags of the create and stat buffers.
constexpr int kKeyDuplicates = 1;
constexpr int kKeyModifiable = 2;
constexpr int kKeyBinary = 4;
constexpr int kKeySegmented = 16;
constexpr int kKeyDescending = 64;
constexpr int kKeyExtended = 256;
// The flags this record manager orders and compares by. Others (null keys 8, alternate
// collating sequence 32, supplemental 128, manual keys 512, case-insensitive 1024, ...) are
// refused at create rather than silently taken as plain bytes.
constexpr int kKeyFlagsKnown =
    kKeyDuplicates | kKeyModifiable | kKeyBinary | kKeySegmented | kKeyDescending | kKeyExtended;

// Extended key types: strings compare as bytes, the others as numbers. No other type is kept.
constexpr int kTypeString = 0;
constexpr int kTypeInteger = 1;
constexpr int kTypeUnsigned = 14;
constexpr int kTypeAutoInc = 15;

// File flags.
constexpr int kFileVariable = 1;

constexpr int kSpecSize = 16;   // one file or key specification

struct Segment {
  int offset = 0;   // 0-based byte offset in the record
  int length = 0;
  int flags = 0;
  int type = 0;     // extended key type (0 when none was given)
};

struct KeyDef {
  std::vector<Segment> segs;
  int length = 0;          // total bytes
  bool duplicates = false;
  bool modifiable = false;
  bool autoInc = false;    // a single auto-increment segment
};

struct FileDef {
  int recordLength = 0;
  int pageSize = 0;
  int fileFlags = 0;
  std::vector<KeyDef> keys;
  std::string spec;        // the create buffer as stored (counts zeroed)
  bool variable() const { return (fileFlags & kFileVariable) != 0; }
  int segmentCount() const;
};

// Parses a create buffer. Returns 0 or the record manager's status (22 buffer too short,
// 24 page size, 26 number of keys, 27 key position, 28 record length, 29 key length,
// 45 key flags not kept, 49 key type not kept). A file made before such flags and types were
// refused is read with its own specification (checkKinds false), so that its records stay
// within reach.
int ParseSpec(const std::string& buffer, FileDef& def, bool checkKinds = true);

// A create buffer in readable form, for tools, tests and benchmarks.
struct SegmentDesc {
  int position = 1;  // 1-based byte position in the record
  int length = 0;
  int flags = 0;     // flags of this segment only (descending, binary, ...)
  int type = 0;      // extended key type; not 0 sets the extended-type flag
};
struct KeyDesc {
  std::vector<SegmentDesc> segments;
  int flags = 0;     // flags of every segment of the key (duplicates, modifiable)
};
struct FileDesc {
  int recordLength = 0;
  int pageSize = 0;   // 0: the smallest multiple of 512 that holds the record and key entries
  int fileFlags = 0;  // variable length 1, ...
  std::vector<KeyDesc> keys;
};

// The create buffer of a description: the file specification, then one key specification per
// segment in key order; every segment but the last of its key carries the segmented flag.
std::string EncodeSpec(const FileDesc& desc);

// The byte-comparable form of key k taken from a record.
std::string KeyFromRecord(const FileDef& def, int k, const std::string& record);
// The byte-comparable form of a key value as the caller gives it (segments one after another;
// a shorter buffer is filled with zero bytes).
std::string KeyFromBuffer(const FileDef& def, int k, const std::string& keyBuffer);
// The key value of key k as it stands in a record (what a read hands back in the key buffer).
std::string RawKey(const FileDef& def, int k, const std::string& record);

// The stat buffer: the file specification with the record count, then one key specification
// per segment with the number of distinct values of its key.
std::string StatBuffer(const FileDef& def, uint32_t records, const std::vector<uint32_t>& distinct);

// Little-endian helpers.
int GetU16(const std::string& s, size_t at);
uint32_t GetU32(const std::string& s, size_t at);
void PutU16(std::string& s, size_t at, int v);
void PutU32(std::string& s, size_t at, uint32_t v);

}  // namespace recmgr
