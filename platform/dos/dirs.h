// Making and removing directories (functions 39h and 3Ah) through the drive table.
#pragma once
#include <string>

namespace dos {

// Creates one directory. 0, or the DOS error: 3 the directory above is missing, 5 the name is
// already taken (a file or a directory), 15 no such drive, 21 a diskette drive without its
// diskette, 19 a write-protected medium.
int MakeDir(const std::string& dosPath);
// Removes an empty directory: 3 missing, 5 not empty or a file.
int RemoveDir(const std::string& dosPath);

}  // namespace dos

namespace dos {

// Puts the file from in the place of the file to in one step (the host's rename): whoever
// reads to sees the old file or the new one, never a part of either, also when the process
// is killed on the way. Both on one drive (17 otherwise); 2 when from is missing.
int ReplaceFile(const std::string& from, const std::string& to);

}  // namespace dos
