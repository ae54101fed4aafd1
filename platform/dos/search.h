// Directory search (functions 4Eh and 4Fh): the search record DOS filled for each file found.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dos {

// The search record: 21 bytes DOS kept between searches (here: drive, the name template as
// eleven characters, the attribute mask and the index of the next entry), attribute 1, time 2,
// date 2 (packed, little-endian), size 4 (unsigned, little-endian), name 13 (name, dot,
// extension, zero byte, zeros).
constexpr std::size_t kFindDataSize = 43;
constexpr std::size_t kFindAttrOffset = 21;
constexpr std::size_t kFindTimeOffset = 22;
constexpr std::size_t kFindDateOffset = 24;
constexpr std::size_t kFindSizeOffset = 26;
constexpr std::size_t kFindNameOffset = 30;

// One directory search. Files are found in name order ("." and ".." first, in a subdirectory,
// when the mask asks for directories); hidden, system and directory entries only when the
// attribute mask holds their bit. Names are the 8.3 forms of the host names; host names that
// begin with a dot or that DOS could not name (DosCanName), entries that are neither files nor
// directories and links that lead out of the drive are not found. The pattern is matched as
// find-first matched it (WildMatch: "*" finds names without an extension only). A device name
// without wildcards ("NUL", "DIR\LPT1.TXT") is found once in any existing directory, under
// its name and with the device bit (how "IF EXIST DIR\NUL" tested for a directory).
class DirSearch {
 public:
  // Starts a search for spec ("C:\DIR\*.DAT"; the drive and directory are optional).
  // 0 and record filled, or 2 (a name without wildcards that is not there), 3 (no such
  // directory), 15 (no such drive), 18 (nothing matches), or the DOS error of a device error.
  int First(const std::string& spec, int attrMask, std::string& record);
  // The next file of the search into record: 0 or 18.
  int Next(std::string& record);

 private:
  struct Entry {
    std::string name;
    int attr = 0;
    std::uint16_t date = 0;
    std::uint16_t time = 0;
    std::uint32_t size = 0;
  };
  void Fill(const Entry& e, std::string& record) const;

  std::vector<Entry> entries_;
  std::size_t next_ = 0;
  int drive_ = 0;
  int mask_ = 0;
  std::string template_;  // 11 characters
};

}  // namespace dos
