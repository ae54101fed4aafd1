/*
 * Computes a running 16-bit checksum over data fed in pieces, and offers two text helpers for
 * version marks and file extensions. The sum carries over between Add calls, so pieces must come
 * in file order, with PadToBlock last.
 */
#include "programs/sumcheck/checksum.h"

#include <cctype>

namespace sumcheck {

void Checksum16::Add(const unsigned char* data, size_t n) {
  uint16_t h = h_;
  for (size_t i = 0; i < n; ++i) {
    const bool top = (h & 0x8000u) != 0;
    h = static_cast<uint16_t>(h << 1);
    // Example: sum 80FFh and byte 05h shift to 01FEh, the low byte becomes 03h with its carry
    // dropped, and 0103h xor A097h gives A194h.
    h = static_cast<uint16_t>((h & 0xFF00u) | ((h + data[i]) & 0x00FFu));
    if (top) h ^= 0xA097u;
  }
  h_ = h;
  total_ += n;
}

void Checksum16::PadToBlock() {
  static const unsigned char zeros[kBlockSize] = {};
  // After 130 bytes the rest is 2, so 126 zeros follow; a full block adds none.
  const size_t rest = static_cast<size_t>(total_ % kBlockSize);
  if (rest != 0) Add(zeros, kBlockSize - rest);
}

bool MaskVersion(std::string& piece) {
  static const std::string kVer = " VER ";
  for (size_t at = 0; at <= 250 && at + kVer.size() <= piece.size(); ++at) {
    if (piece.compare(at, kVer.size(), kVer) != 0) continue;
    static const char kMask[] = "X.XX";
    // A mark cut off by the end of piece is masked only as far as it goes; the length never
    // changes.
    for (size_t k = 0; k < 4 && at + kVer.size() + k < piece.size(); ++k)
      piece[at + kVer.size() + k] = kMask[k];
    return true;
  }
  return false;
}

bool HasVersionedExtension(const std::string& name) {
  size_t base = name.find_last_of("\\/:");
  base = base == std::string::npos ? 0 : base + 1;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot < base) return false;
  if (dot == std::string::npos || name.size() < dot + 4) return false;
  return std::toupper(static_cast<unsigned char>(name[dot + 1])) == 'P' &&
         std::toupper(static_cast<unsigned char>(name[dot + 2])) == 'C' &&
         std::toupper(static_cast<unsigned char>(name[dot + 3])) == 'D';
}

}  // namespace sumcheck
