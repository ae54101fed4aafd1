// Little-endian integers inside byte strings, as the records and buffers of the original hold
// them (the caller sees that the bytes are there).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The 16-bit word at pos, unsigned and signed.
inline uint16_t LeWordAt(const std::string& s, size_t pos) {
  return static_cast<uint16_t>(static_cast<unsigned char>(s[pos]) |
                               (static_cast<unsigned char>(s[pos + 1]) << 8));
}
inline int16_t LeInt16At(const std::string& s, size_t pos) {
  return static_cast<int16_t>(LeWordAt(s, pos));
}
// The unsigned value of bytes (1-4) bytes at pos.
inline uint32_t LeUnsignedAt(const std::string& s, size_t pos, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[pos + i]);
  return v;
}

// The low 16 bits of v written at pos.
inline void PutLeWord(std::string& s, size_t pos, int v) {
  s[pos] = static_cast<char>(v & 0xFF);
  s[pos + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// The low 16 bits of v as two bytes.
inline std::string LeWord(int v) {
  std::string s(2, '\0');
  PutLeWord(s, 0, v);
  return s;
}
// The low bytes (1-4) bytes of v, least significant first.
inline std::string LeBytes(uint32_t v, int bytes) {
  std::string s(static_cast<size_t>(bytes), '\0');
  for (int i = 0; i < bytes; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
