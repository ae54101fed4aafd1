// DOS file names on the host: names are taken relative to the current directory ("\" and "/"
// both separate, a leading separator is the current directory), each component matched without
// regard to case; host errors become DOS error numbers with their report texts.
#pragma once
#include <cstdint>
#include <string>

namespace sumcheck {

enum DosError : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInsufficientMemory = 8,
  kNoCrcEntry = 19,
  kReadFault = 30,
  kGeneralFailure = 31,
};

// The report text of DOS error n, padded with blanks to 40 characters.
std::string DosErrorText(int n);

// Host errno to DOS error number.
int DosErrorFromErrno(int err);

// Host path of a DOS name. Returns 0 with the path of an existing directory entry, or of the
// entry to create when only the last component is missing (then *missing is set); otherwise
// the DOS error (path not found).
int ResolveName(const std::string& dosName, std::string& hostPath, bool* missing = nullptr);

// Looks a file up as a directory search would: 0 and its size, or the DOS error (a directory
// is not found).
int FindFile(const std::string& dosName, std::string& hostPath, uint64_t& size);

}  // namespace sumcheck
