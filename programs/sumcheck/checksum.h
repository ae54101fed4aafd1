// The 16-bit file checksum of the installation lists.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace sumcheck {

// Files are read in pieces of this size; it is a multiple of 128, so only the last piece of a
// file is ever padded.
inline constexpr size_t kPieceSize = 56320;
inline constexpr size_t kBlockSize = 128;

// Running checksum: each byte shifts the sum left, adds into the low byte without carry and
// folds the bit shifted out back in with A097h.
class Checksum16 {
 public:
  void Add(const unsigned char* data, size_t n);
  void Add(const std::string& data) {
    Add(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  }
  // Zero bytes up to the next multiple of 128 of everything added so far.
  void PadToBlock();
  uint16_t value() const { return h_; }

 private:
  uint16_t h_ = 0;
  uint64_t total_ = 0;
};

// Replaces the four characters after the first " VER " starting at offsets 0-250 of piece by
// "X.XX"; true when it did.
bool MaskVersion(std::string& piece);

// True for a file name whose extension begins with the letters PCD (any case).
bool HasVersionedExtension(const std::string& name);

}  // namespace sumcheck
