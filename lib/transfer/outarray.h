// The output array: the values a transfer is going to write, each under an 8-byte key, kept in
// key order over one buffer that holds the values back to back, so that all values of one
// screen occurrence are written together.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kOutputEntries = 1000;
constexpr int kOutputBufferLimit = 32767;
constexpr int kOutputKeySize = 8;

struct OutputEntry {
  std::string key = std::string(kOutputKeySize, '\0');
  int16_t start = 0;   // 1-based position of the value in the buffer
  int16_t length = 0;
  int16_t next = 0;    // entry with the next key; 0 after the last
};

// Entries numbered from 1 (entry 0 is never used), the value buffer, the entry with the lowest
// key (0 when empty) and the entry count.
struct OutputArray {
  std::vector<OutputEntry> entries = std::vector<OutputEntry>(kOutputEntries + 1);
  std::string buffer;
  int16_t head = 0;
  int16_t count = 0;
};

// The import key: BE state (2 characters), screen, sequence and field number (each 16-bit,
// least significant byte first). It is also the target of an import transform.
struct TransformTarget {
  std::string state = "  ";
  int16_t screen = 0;
  int16_t sequence = 0;
  int16_t field = 0;
  std::string Bytes() const;
  static TransformTarget FromBytes(const std::string& bytes);
};

// The export and rollup key: a kind character, a 2-character code, a 16-bit number, a further
// 2-character part; stored with the number most significant byte first and a code 0 at the end.
struct OutputFieldKey {
  char kind = ' ';
  std::string code = "  ";
  int16_t number = 0;
  std::string part = "  ";
};

int ClearOutputArray(OutputArray& array);
// -1 when adding value would pass a limit (1000 entries, 32767 characters of values), else 0.
int CheckOutputRoom(const std::string& value, const OutputArray& array);
int InsertGuideKey(const TransformTarget& key, const std::string& value, OutputArray& array);
int InsertOutputField(const OutputFieldKey& key, const std::string& value, OutputArray& array);
// The sorted insert: before the first entry whose key is not smaller. 0, or -1 (nothing
// added) when the array has no room for it.
int AddOutputEntry(const std::string& key, const std::string& value, OutputArray& array);

// The value of an entry (1..count).
std::string OutputValue(const OutputArray& array, int entry);
