/*
 * Translates between the packed 16-byte specifications of the create and stat buffers and FileDef,
 * and turns key values into strings whose plain byte order is the key order. ParseSpec fills the
 * FileDef that the key functions work from; they rely on its check that each segment lies within
 * recordLength. KeyFromRecord and KeyFromBuffer share AppendComparable, so a search value and a
 * stored key of equal content give equal bytes. The parsed buffer lives on as def.spec, which
 * StatBuffer copies and fills with counts.
 */
#include "platform/recmgr/keyspec.h"

#include <algorithm>

#include "platform/recmgr/recmgr.h"

namespace recmgr {

// The casts stop bytes from 0x80 up being sign-extended; bytes 34 12 (hex) give 0x1234. The caller
// must ensure that at + 1 lies within s.
int GetU16(const std::string& s, size_t at) {
  return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

uint32_t GetU32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

void PutU16(std::string& s, size_t at, int v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

int FileDef::segmentCount() const {
  int n = 0;
  for (const auto& k : keys) n += static_cast<int>(k.segs.size());
  return n;
}

namespace {

constexpr int kMaxKeys = 119;
constexpr int kMaxRecord = 65535;

bool IsIntegerType(const Segment& s) {
  return s.type == kTypeInteger || s.type == kTypeAutoInc;
}

bool IsKnownType(int type) {
  return type == kTypeString || type == kTypeInteger || type == kTypeUnsigned || type == kTypeAutoInc;
}

// The binary flag matters only for type 0; any other type decides by itself.
bool IsUnsignedType(const Segment& s) {
  return s.type == kTypeUnsigned || (s.type == 0 && (s.flags & kKeyBinary) != 0);
}

// One segment's bytes in comparable form: integers big-endian with the sign bit flipped,
// unsigned binaries big-endian, strings as they are; descending segments complemented.
void AppendComparable(std::string& out, const Segment& seg, const char* bytes) {
  size_t start = out.size();
  if (IsIntegerType(seg) || IsUnsignedType(seg)) {
    for (int i = seg.length - 1; i >= 0; --i) out.push_back(bytes[i]);
    // Flipping the sign bit sorts negatives below positives: in two bytes, -1 (FF FF) becomes 7F
    // FF and 1 becomes 80 01.
    if (IsIntegerType(seg)) out[start] = static_cast<char>(out[start] ^ 0x80);
  } else {
    out.append(bytes, seg.length);
  }
  if (seg.flags & kKeyDescending) {
    // Starting at start leaves earlier segments in out untouched, so each keeps its own direction.
    for (size_t i = start; i < out.size(); ++i) out[i] = static_cast<char>(~out[i]);
  }
}

}  // namespace

// def is reset first and filled as the checks proceed, so after an error status it holds only a
// partial definition.
int ParseSpec(const std::string& buffer, FileDef& def, bool checkKinds) {
  def = FileDef{};
  if (buffer.size() < kSpecSize) return kStatBufferLength;
  def.recordLength = GetU16(buffer, 0);
  def.pageSize = GetU16(buffer, 2);
  int nKeys = GetU16(buffer, 4);
  def.fileFlags = GetU16(buffer, 10);
  if (def.recordLength < 1 || def.recordLength > kMaxRecord) return kStatRecordLength;
  if (def.pageSize < 512 || def.pageSize > 4096 || def.pageSize % 512 != 0) return kStatPageSize;
  if (nKeys > kMaxKeys) return kStatKeyCount;
  size_t at = kSpecSize;
  for (int k = 0; k < nKeys; ++k) {
    KeyDef key;
    for (;;) {
      // The header counts keys, not segments, so the length is tested again before each
      // specification is read.
      if (buffer.size() < at + kSpecSize) return kStatBufferLength;
      Segment seg;
      int position = GetU16(buffer, at);
      seg.length = GetU16(buffer, at + 2);
      seg.flags = GetU16(buffer, at + 4);
      seg.type = (seg.flags & kKeyExtended) ? static_cast<unsigned char>(buffer[at + 10]) : 0;
      seg.offset = position - 1;
      at += kSpecSize;
      if (checkKinds && (seg.flags & ~kKeyFlagsKnown)) return kStatInvalidKeyFlags;
      if (checkKinds && !IsKnownType(seg.type)) return kStatInvalidKeyType;
      if (seg.length < 1 || seg.length > 255) return kStatKeyLength;
      if ((IsIntegerType(seg) || seg.type == kTypeUnsigned) && seg.length != 1 &&
          seg.length != 2 && seg.length != 4 && seg.length != 8) {
        return kStatKeyLength;
      }
      // Position 5 with length 4 gives offset 4 and needs a recordLength of at least 8.
      if (position < 1 || seg.offset + seg.length > def.recordLength) return kStatKeyPosition;
      // The first segment's flags decide for the whole key; later segments' duplicates and
      // modifiable flags have no effect here.
      if (key.segs.empty()) {
        key.duplicates = (seg.flags & kKeyDuplicates) != 0;
        key.modifiable = (seg.flags & kKeyModifiable) != 0;
      }
      key.length += seg.length;
      bool more = (seg.flags & kKeySegmented) != 0;
      key.segs.push_back(seg);
      if (!more) break;
    }
    // Segments that pass singly can still be too long together, such as 200 + 100.
    if (key.length > 255) return kStatKeyLength;
    // An auto-increment key stands alone and is unique.
    key.autoInc = key.segs.size() == 1 && key.segs[0].type == kTypeAutoInc;
    if (key.autoInc) key.duplicates = false;
    def.keys.push_back(key);
  }
  // Bytes after the last specification are dropped, and the count fields at offset 6 are zeroed
  // because StatBuffer supplies them.
  def.spec = buffer.substr(0, at);
  PutU32(def.spec, 6, 0);
  for (size_t s = kSpecSize; s < at; s += kSpecSize) PutU32(def.spec, s + 6, 0);
  return 0;
}

std::string EncodeSpec(const FileDesc& desc) {
  int segments = 0;
  for (const auto& k : desc.keys) segments += static_cast<int>(k.segments.size());
  int page = desc.pageSize;
  if (page == 0) {
    // With two segments, a fixed record of 1000 bytes needs 16 + 1000 + 6 = 1022 and gets a
    // 1024-byte page; larger needs stop at 4096.
    int need = 8 * segments + desc.recordLength + 6 + ((desc.fileFlags & kFileVariable) ? 4 : 0);
    page = std::min(4096, (need + 511) / 512 * 512);
  }
  std::string out(kSpecSize * (1 + segments), '\0');
  PutU16(out, 0, desc.recordLength);
  PutU16(out, 2, page);
  PutU16(out, 4, static_cast<int>(desc.keys.size()));
  PutU16(out, 10, desc.fileFlags);
  size_t at = kSpecSize;
  for (const auto& k : desc.keys) {
    for (size_t i = 0; i < k.segments.size(); ++i, at += kSpecSize) {
      const SegmentDesc& s = k.segments[i];
      int flags = k.flags | s.flags | (i + 1 < k.segments.size() ? kKeySegmented : 0) |
                  (s.type != 0 ? kKeyExtended : 0);
      PutU16(out, at, s.position);
      PutU16(out, at + 2, s.length);
      PutU16(out, at + 4, flags);
      out[at + 10] = static_cast<char>(s.type);
    }
  }
  return out;
}

// The record must hold at least recordLength bytes, since segments are read through a bare
// pointer.
std::string KeyFromRecord(const FileDef& def, int k, const std::string& record) {
  std::string out;
  const KeyDef& key = def.keys[k];
  out.reserve(key.length);
  for (const auto& seg : key.segs) AppendComparable(out, seg, record.data() + seg.offset);
  return out;
}

// Segments lie back to back here, so a running offset replaces seg.offset. Padding precedes the
// conversion, so a missing byte in a descending string segment ends up as FF; excess bytes are cut
// off.
std::string KeyFromBuffer(const FileDef& def, int k, const std::string& keyBuffer) {
  const KeyDef& key = def.keys[k];
  std::string raw = keyBuffer.substr(0, key.length);
  raw.resize(key.length, '\0');
  std::string out;
  out.reserve(key.length);
  size_t at = 0;
  for (const auto& seg : key.segs) {
    AppendComparable(out, seg, raw.data() + at);
    at += seg.length;
  }
  return out;
}

// Bytes are joined as stored, without the reordering or complementing of KeyFromRecord.
std::string RawKey(const FileDef& def, int k, const std::string& record) {
  std::string out;
  for (const auto& seg : def.keys[k].segs) out.append(record, seg.offset, seg.length);
  return out;
}

std::string StatBuffer(const FileDef& def, uint32_t records, const std::vector<uint32_t>& distinct) {
  std::string out = def.spec;
  PutU32(out, 6, records);
  size_t at = kSpecSize;
  for (size_t k = 0; k < def.keys.size(); ++k) {
    for (size_t s = 0; s < def.keys[k].segs.size(); ++s) {
      // A key of three segments gets its count three times, and a key beyond the end of distinct
      // gets 0.
      PutU32(out, at + 6, k < distinct.size() ? distinct[k] : 0);
      at += kSpecSize;
    }
  }
  return out;
}

}  // namespace recmgr
