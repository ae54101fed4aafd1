/*
 * Keeps the values to be written as a singly linked list in key order laid over a fixed entry
 * table, with their text appended to one shared buffer. The two insert functions only build an
 * 8-byte key and pass it to AddOutputEntry, which checks the room, finds the place and links the
 * entry in. Entries and text stay in arrival order and the links alone carry the sorting, so a
 * reader starts at head, follows next and takes each text through OutputValue.
 */
#include "lib/transfer/outarray.h"

#include "lib/taxdata/records.h"

std::string TransformTarget::Bytes() const {
  std::string b = Fit(state, 2);
  b.resize(kOutputKeySize, '\0');
  PutLE16(b, 2, screen);
  PutLE16(b, 4, sequence);
  PutLE16(b, 6, field);
  return b;
}

TransformTarget TransformTarget::FromBytes(const std::string& bytes) {
  TransformTarget t;
  const std::string b = Fit(bytes, kOutputKeySize, '\0');
  t.state = b.substr(0, 2);
  t.screen = GetLE16(b, 2);
  t.sequence = GetLE16(b, 4);
  t.field = GetLE16(b, 6);
  return t;
}

int ClearOutputArray(OutputArray& array) {
  // Old entries stay in the table; with head and count at 0 nothing reaches them, and later
  // inserts overwrite them.
  array.buffer.clear();
  array.head = 0;
  array.count = 0;
  return 0;
}

int CheckOutputRoom(const std::string& value, const OutputArray& array) {
  // The string space left beyond the buffer is not bounded here: only the two fixed limits.
  if (value.size() + array.buffer.size() > static_cast<size_t>(kOutputBufferLimit)) return -1;
  if (array.count + 1 > kOutputEntries) return -1;
  return 0;
}

int InsertGuideKey(const TransformTarget& key, const std::string& value, OutputArray& array) {
  return AddOutputEntry(key.Bytes(), value, array);
}

int InsertOutputField(const OutputFieldKey& key, const std::string& value, OutputArray& array) {
  std::string k(1, key.kind);
  k += Fit(key.code, 2);
  // The high byte goes first so that comparing keys as bytes orders non-negative numbers by value:
  // 2 is 00 02 and sorts before 256, 01 00.
  const uint16_t n = static_cast<uint16_t>(key.number);
  k += static_cast<char>(n >> 8);
  k += static_cast<char>(n & 0xFF);
  k += Fit(key.part, 2);
  k += '\0';
  return AddOutputEntry(k, value, array);
}

int AddOutputEntry(const std::string& key, const std::string& value, OutputArray& array) {
  // A caller that skipped the room check must not write past the entries or the buffer.
  if (CheckOutputRoom(value, array) != 0) return -1;
  const std::string k = Fit(key, kOutputKeySize, '\0');
  int prev = 0, cur = array.head, passed = 0;
  // An equal key stops the walk too, so a duplicate lands before the entries already there.
  // Counting the passed entries ends the walk even if the links formed a loop.
  while (cur != 0 && passed < array.count && k > array.entries[cur].key) {
    prev = cur;
    cur = array.entries[cur].next;
    ++passed;
  }
  const int n = array.count + 1;
  OutputEntry& e = array.entries[n];
  if (prev == 0) array.head = static_cast<int16_t>(n);
  else array.entries[prev].next = static_cast<int16_t>(n);
  e.next = static_cast<int16_t>(cur);
  e.key = k;
  e.start = static_cast<int16_t>(array.buffer.size() + 1);
  e.length = static_cast<int16_t>(value.size());
  array.buffer += value;
  array.count = static_cast<int16_t>(n);
  return 0;
}

std::string OutputValue(const OutputArray& array, int entry) {
  if (entry < 1 || entry > array.count) return "";
  const OutputEntry& e = array.entries[entry];
  if (e.length <= 0) return "";
  return array.buffer.substr(static_cast<size_t>(e.start - 1), static_cast<size_t>(e.length));
}
