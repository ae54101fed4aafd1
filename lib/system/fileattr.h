// The DOS attribute byte of a file and of every file matching a pattern.
#pragma once
#include <string>

// Attribute bits used here.
constexpr int kAttrReadOnlyBit = 0x01;
constexpr int kAttrHiddenBit = 0x02;

// setIt 0: attr := the file's attribute byte; otherwise the byte becomes attr. 0, a run-time
// error or 1000 + DOS error.
int FileAttr(const std::string& fileName, int& attr, int setIt);

// For every file matching fileSpec (hidden ones too): op 0 clears read-only, 1 sets it, 2
// clears hidden, 3 sets it. 0 when the files are done or nothing matched with "no more
// files"; otherwise the first failure (files before it keep their change).
int SetRAttrs(const std::string& fileSpec, int op);
