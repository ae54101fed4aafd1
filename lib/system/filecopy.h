// A buffered file copy that keeps the source's date and time.
#pragma once
#include <string>

// Copies source to target through buffer (its length is the chunk size; it must be longer
// than 64 bytes). The outcome is read afterwards from the critical-error module
// (CritErrorOccurred, CritErrorCode); stage then says which file failed: 1 the source, 2 the
// target. A failed copy never leaves a partial target behind.
void CopyFile(const std::string& source, const std::string& target, std::string& buffer, int& stage);
