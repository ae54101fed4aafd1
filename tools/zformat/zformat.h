// The compressed copy the stand-in tools write and read: "KBZ1", the original DOS file name in
// 13 bytes (zero-padded), then one zstd frame of the file's bytes. Paths on the command lines
// are DOS paths, resolved through the drive table as the system's own programs resolve them.
#pragma once
#include <string>

namespace zfile {

constexpr char kMagic[] = "KBZ1";
constexpr int kNameBytes = 13;

// Compresses the file at host path in into host path out under the DOS name name.
// false with why on failure (no partial out is left).
bool Compress(const std::string& in, const std::string& out, const std::string& name,
              long long& inBytes, long long& outBytes, std::string& why);
// Recreates the file of the compressed copy in inside host folder outDir under its own name,
// which must be a plain DOS file name. name: that name.
bool Decompress(const std::string& in, const std::string& outDir, std::string& name,
                std::string& why);
// A DOS path (or, when it names no drive, a host path as it stands) to a host path.
bool HostPathOf(const std::string& path, std::string& host, std::string& why);

}  // namespace zfile
