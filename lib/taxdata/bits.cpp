/*
 * Tests and changes one bit in a text's first character; both functions share Mask and treat the
 * code as unsigned. SetBit returns the result and leaves a non-empty argument unchanged.
 */
#include "lib/taxdata/bits.h"

namespace {
int Mask(int bit) { return (bit >= 1 && bit <= 7) ? (1 << (bit - 1)) : 128; }
}  // namespace

std::string SetBit(int bit, std::string& byte, int on) {
  if (byte.empty()) byte = std::string(1, '\0');
  int v = static_cast<unsigned char>(byte[0]);
  v = on ? (v | Mask(bit)) : (v & ~Mask(bit));
  return std::string(1, static_cast<char>(v));
}

int BitIsSet(int bit, std::string& byte) {
  if (byte.empty()) byte = std::string(1, '\0');
  return (static_cast<unsigned char>(byte[0]) & Mask(bit)) ? -1 : 0;
}
