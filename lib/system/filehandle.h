// Raw file handles and a file's date and time stamp.
#pragma once
#include <string>

// Opens fileName with access mode mode (low byte: 0 read, 1 write, 2 read and write); handle
// is set only on success. 0, a run-time error or 1000 + DOS error.
int DOSOpen(const std::string& fileName, int& handle, int mode);

// Closes handle; handle := 0 whatever happens. 1006 for a handle that is not open.
int DOSClose(int& handle);

// Sets the file's date and time from two 2-byte little-endian packed DOS words. 0, the status
// of the open or the close, a run-time error or 1000 + DOS error.
int SetFileDateTime(const std::string& fileName, const std::string& date, const std::string& time);
