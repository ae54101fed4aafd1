// Directory search with the full search record (one search at a time per program).
#pragma once
#include <cstdint>
#include <string>

// The search record field by field.
struct FindData {
  std::string reserved;  // 21 bytes DOS kept between searches
  int attr = 0;
  std::uint16_t time = 0;  // DOS packed
  std::uint16_t date = 0;  // DOS packed
  std::uint32_t size = 0;
  std::string name;  // 13 bytes: name, dot, extension, zero byte
};

// Starts a search for fileSpec (cut to 49 characters) with the attribute mask attr: 0, a
// run-time error, or 1000 + DOS error (1002 file not found, 1003 path not found, 1018 no more
// files).
int FindFirst(const std::string& fileSpec, int attr);

// The next file of the search: 0 and name := its name, or 1000 + DOS error and name := "".
int FindNext(std::string& name);

// The search record of the last file found.
void GetFindData(FindData& rec);

// The name in the search record, up to its zero byte.
std::string FoundName();

// Program start-up: no search.
void ResetFileSearch();
