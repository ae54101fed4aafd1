// File stamps and existence: the DOS date and time of a file as a text that sorts in time
// order, setting them, raw handles, and whether a name matches any file.
#pragma once
#include <cstdint>
#include <string>

inline constexpr char kFileSetModuleName[] = "FILESET";
inline constexpr char kFileExistModuleName[] = "LWFILEXT";

// The stamp the walk uses for a file that does not exist; it ranks after every real stamp.
inline constexpr char kMissingStamp[] = "999999";

// Find-first on fileName (normal files only): 0 with the time and date words of the first
// match, 1 when nothing matches or the search fails.
int GetFileStamp(const std::string& fileName, int& time, int& date);

// 0 and stamp := date word + time word as four upper-case hexadecimal digits each, or 1 when
// GetFileStamp fails (stamp unchanged). The fixed width keeps text order equal to time order at
// every hour of the day.
int FileStamp(const std::string& fileName, std::string& stamp);

// Whether stamp a is later than stamp b; kMissingStamp is later than every real stamp, and
// stamps of other widths (older tools) compare by their numeric value.
bool StampAfter(const std::string& a, const std::string& b);

// Sets the file's date and time: 0, 1 when DOS refuses the change, -1 when the file cannot be
// opened or the close fails.
int SetFileStamp(const std::string& fileName, int time, int date);

// Function 3Dh with access mode mode: the handle, or -1.
int DOSOpenHandle(const std::string& fileName, int mode);
// Function 3Eh: 0, or 1 on failure.
int DOSCloseHandle(int handle);

// 1 when a directory search for fileName (wildcards allowed) finds no file, else 0.
int FileMissing(const std::string& fileName);
