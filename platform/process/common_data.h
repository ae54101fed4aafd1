// The common data a program hands to the program it runs in its place: written to a
// per-workstation file that only its owner can read and write, in a per-user runtime folder,
// and taken over (read, then removed) by the next program, which finds it through
// KELBRY_COMMON.
#pragma once
#include <cstdint>
#include <string>

namespace proc {

// The five items, in the order they are handed over.
struct CommonData {
  std::string record;
  int16_t fileNo = 0;
  std::string fileName;
  std::string chainFlag;
  std::string returnProgram;
};

// The setting that names the hand-over file for the program that starts.
constexpr const char* kCommonEnv = "KELBRY_COMMON";

// The per-user runtime folder: $XDG_RUNTIME_DIR/kelbry, else /tmp/kelbry-<uid>; created with
// mode 0700. A folder that is a link, owned by another user or open to others is refused.
// Returns 0, or -1 with message set.
int RuntimeDir(std::string& dir, std::string& message);

// The hand-over file of a workstation in that folder, "common-" + wsid + "-" + process id +
// ".dat". wsid must be a plain name part (or empty); -1 with message otherwise.
int CommonFilePath(const std::string& wsid, std::string& path, std::string& message);

// Removes the hand-over files of wsid in the runtime folder that no program will take over any
// more: those of processes that are gone (a program that was not one of ours, or one that was
// killed, left them), with their unfinished temporary files. current stays, as do the files of
// processes still running (another run on the same workstation id may be about to take its
// own). Returns the number removed.
int RemoveStaleCommonFiles(const std::string& wsid, const std::string& current);

// The file's bytes: a magic text and version, each item with its length, and a CRC-32.
std::string EncodeCommonData(const CommonData& data);
// 0, or -1 with message when the bytes are damaged; data is changed only on success.
int DecodeCommonData(const std::string& bytes, CommonData& data, std::string& message);

// Writes the file whole (a temporary file of mode 0600 renamed into place). 0 or -1.
int WriteCommonFile(const std::string& path, const CommonData& data, std::string& message);

// Takes over the file at path: it must be a regular file (not a link) of this user with no
// access for others; it is read, decoded and removed. A refused or damaged file is left in
// place and data stays as it was. 0 or -1 with message.
int TakeCommonFile(const std::string& path, CommonData& data, std::string& message);

}  // namespace proc
