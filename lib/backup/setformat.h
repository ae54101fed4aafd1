// The backup set's records, byte for byte: the 67-byte block before each file piece of a
// volume, the 126-byte control record, the list file and the volume names. The backup writes
// them and the restore reads them; nothing here touches a file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kFileBlockLen = 67;
constexpr int kBlockDirWidth = 30;
constexpr int kBlockNameWidth = 13;
constexpr int kControlRecordLen = 126;
constexpr int kControlTitleWidth = 80;
constexpr int kBackupChunk = 8192;

// The block field by field (text fields hold their padded width once packed).
struct FileBlock {
  std::int32_t size = 0;      // the whole file (compressed: the compressed copy)
  std::int16_t part = 1;      // 1 on the first piece
  std::int16_t complete = 0;  // -1 on the piece that completes the file
  int attr = 0;               // DOS attribute byte
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  std::string directory;      // with drive and trailing "\"
  std::string name;           // 8.3 with the dot
  char mark = '\0';           // "*" for a compressed backup
};

// The 67 bytes of a block: directory and name blank-padded and cut to their fields.
std::string PackFileBlock(const FileBlock& b);
// The block of 67 bytes (false when shorter); text fields keep their padding.
bool UnpackFileBlock(const std::string& bytes, FileBlock& b);

struct BackupControlRecord {
  std::string title;           // blank-padded to 80
  std::string date;            // "MM-DD-YYYY"
  std::string time;            // "HH:MM:SS"
  std::int16_t volumes = 0;
  std::int16_t files = 0;
  std::int32_t bytes = 0;
};
std::string PackControlRecord(const BackupControlRecord& r);
bool UnpackControlRecord(const std::string& bytes, BackupControlRecord& r);

// "PN Data Backup - " + group + " - " + the ten class flags.
std::string BackupTitle(const std::string& group, const std::string& flags);

// The volume's name: "PNB" + the number with at least two digits + the group (no extension).
std::string VolumeName(int volume, const std::string& group);
std::string ControlFileName(const std::string& group);  // "PNBCK" + group + ".CTL"
std::string ListFileName(const std::string& group);     // "PNBCK" + group + ".LST"

// The list file: the count as a signed number (" 5"), then each entry, every line ended by
// CR LF.
std::string ListFileText(const std::vector<std::string>& entries);

// The name of a file's compressed copy as the block carries it: the base name + ".FIL".
std::string CompressedName(const std::string& name);
