/*
 * Reads and sets the DOS date and time of a file and turns them into fixed-width hexadecimal text
 * that can be put in order. FileStamp builds on GetFileStamp, which shares one directory search
 * with FileMissing, and StampAfter compares the texts that FileStamp makes. SetFileStamp goes
 * through a raw handle instead.
 */
#include "lib/calc/filestamp.h"

#include <cstdio>

#include "lib/system/leword.h"
#include "platform/dos/files.h"
#include "platform/dos/search.h"

namespace {

// The record of the first normal file matching name, or false.
bool FindFirstFile(const std::string& name, std::string& record) {
  dos::DirSearch search;
  return search.First(name, 0, record) == 0;
}

// A stamp as a number for comparison; the missing stamp above every real one.
bool StampValue(const std::string& s, unsigned long long& v) {
  // Has to come before the digit loop: read as hexadecimal, 999999 would be smaller than an
  // eight-digit stamp such as 50214BC0.
  if (s == kMissingStamp) {
    v = ~0ULL;
    return true;
  }
  v = 0;
  if (s.empty()) return false;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  return true;
}

}  // namespace

int GetFileStamp(const std::string& fileName, int& time, int& date) {
  try {
    std::string rec;
    if (!FindFirstFile(fileName, rec) || rec.size() < dos::kFindDataSize) return 1;
    time = LeWordAt(rec, dos::kFindTimeOffset);
    date = LeWordAt(rec, dos::kFindDateOffset);
    return 0;
  } catch (...) {
    return 1;
  }
}

int FileStamp(const std::string& fileName, std::string& stamp) {
  int time = 0, date = 0;
  if (GetFileStamp(fileName, time, date) != 0) return 1;
  char buf[16];
  // The date goes first because it outweighs the time: 1 January 2020 at 09:30 is date word 5021
  // and time word 4BC0, so the stamp is 50214BC0.
  snprintf(buf, sizeof buf, "%04X%04X", static_cast<unsigned>(date) & 0xFFFF,
           static_cast<unsigned>(time) & 0xFFFF);
  stamp = buf;
  return 0;
}

bool StampAfter(const std::string& a, const std::string& b) {
  unsigned long long va = 0, vb = 0;
  bool okA = StampValue(a, va), okB = StampValue(b, vb);
  if (okA && okB) return va > vb;
  return a > b;  // not a stamp of ours: plain text order
}

int SetFileStamp(const std::string& fileName, int time, int date) {
  int handle = DOSOpenHandle(fileName, 0);
  if (handle < 0) return -1;
  int rc = dos::SetHandleDateTime(handle, static_cast<uint16_t>(date), static_cast<uint16_t>(time));
  // Closed even when the change was refused, so that the handle is not leaked; a failed close
  // outranks the refusal in the result.
  int closeRc = DOSCloseHandle(handle);
  if (closeRc != 0) return -1;
  return rc == 0 ? 0 : 1;
}

int DOSOpenHandle(const std::string& fileName, int mode) {
  int handle = 0;
  if (dos::OpenHandle(fileName, mode, handle) != 0) return -1;
  return handle;
}

int DOSCloseHandle(int handle) { return dos::CloseHandle(handle) == 0 ? 0 : 1; }

int FileMissing(const std::string& fileName) {
  std::string rec;
  return FindFirstFile(fileName, rec) ? 0 : 1;
}
