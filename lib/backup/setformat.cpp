/*
 * Turns the backup set's block and control records into fixed-length byte strings and back, and
 * builds the set's names and list text. The pack routines start from a zero-filled string and
 * write each field at a fixed offset; the unpack routines read the same offsets, so the two sides
 * must change together. Numbers go low byte first, and text is cut or blank-padded by Field.
 */
#include "lib/backup/setformat.h"

#include "lib/system/leword.h"
#include "lib/system/trace.h"

namespace {

std::string Field(const std::string& text, std::size_t width) {
  std::string f = text.substr(0, width);
  f.resize(width, ' ');
  return f;
}

// The cast to unsigned keeps the bit pattern of a negative value. A size of 8193 (hex 2001) is
// stored as 01 20 00 00.
void PutLe32(std::string& s, std::size_t pos, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) s[pos + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

}  // namespace

std::string PackFileBlock(const FileBlock& b) {
  // The fields end at byte 57; bytes 58-66 stay zero.
  std::string s(kFileBlockLen, '\0');
  PutLe32(s, 0, b.size);
  PutLeWord(s, 4, b.part);
  PutLeWord(s, 6, b.complete);
  PutLeWord(s, 8, b.attr & 0xFF);
  PutLeWord(s, 10, b.date);
  PutLeWord(s, 12, b.time);
  s.replace(14, kBlockDirWidth, Field(b.directory, kBlockDirWidth));
  s.replace(44, kBlockNameWidth, Field(b.name, kBlockNameWidth));
  s[57] = b.mark;
  return s;
}

bool UnpackFileBlock(const std::string& bytes, FileBlock& b) {
  // A short block is refused before b is touched, so the caller's fields keep their values.
  if (bytes.size() < static_cast<std::size_t>(kFileBlockLen)) return false;
  b.size = static_cast<std::int32_t>(LeUnsignedAt(bytes, 0, 4));
  b.part = LeInt16At(bytes, 4);
  b.complete = LeInt16At(bytes, 6);
  b.attr = static_cast<unsigned char>(bytes[8]);
  b.date = LeWordAt(bytes, 10);
  b.time = LeWordAt(bytes, 12);
  b.directory = bytes.substr(14, kBlockDirWidth);
  b.name = bytes.substr(44, kBlockNameWidth);
  b.mark = bytes[57];
  return true;
}

std::string PackControlRecord(const BackupControlRecord& r) {
  std::string s(kControlRecordLen, '\0');
  s.replace(0, kControlTitleWidth, Field(r.title, kControlTitleWidth));
  s.replace(80, 10, Field(r.date, 10));
  s.replace(90, 8, Field(r.time, 8));
  PutLeWord(s, 98, r.volumes);
  PutLeWord(s, 100, r.files);
  PutLe32(s, 102, r.bytes);
  return s;
}

bool UnpackControlRecord(const std::string& bytes, BackupControlRecord& r) {
  if (bytes.size() < static_cast<std::size_t>(kControlRecordLen)) return false;
  r.title = bytes.substr(0, kControlTitleWidth);
  r.date = bytes.substr(80, 10);
  r.time = bytes.substr(90, 8);
  r.volumes = LeInt16At(bytes, 98);
  r.files = LeInt16At(bytes, 100);
  r.bytes = static_cast<std::int32_t>(LeUnsignedAt(bytes, 102, 4));
  return true;
}

std::string BackupTitle(const std::string& group, const std::string& flags) {
  return "PN Data Backup - " + group + " - " + flags;
}

std::string VolumeName(int volume, const std::string& group) {
  std::string n = std::to_string(volume);
  if (n.size() < 2) n = "0" + n;
  return "PNB" + n + group;
}

std::string ControlFileName(const std::string& group) { return "PNBCK" + group + ".CTL"; }
std::string ListFileName(const std::string& group) { return "PNBCK" + group + ".LST"; }

std::string ListFileText(const std::vector<std::string>& entries) {
  std::string text = NumText(static_cast<long>(entries.size())) + "\r\n";
  for (const std::string& e : entries) text += e + "\r\n";
  return text;
}

std::string CompressedName(const std::string& name) {
  // A NUL and any padding blanks are cut first; otherwise a name without a dot would keep its
  // blanks in front of ".FIL". "REPORT.DAT   " becomes "REPORT.FIL".
  std::string n = name.substr(0, name.find('\0'));
  while (!n.empty() && n.back() == ' ') n.pop_back();
  std::size_t dot = n.find('.');
  return (dot == std::string::npos ? n : n.substr(0, dot)) + ".FIL";
}
