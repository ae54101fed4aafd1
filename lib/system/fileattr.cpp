/*
 * Reads and writes DOS attribute bytes, for one file or for each match of a pattern. SetRAttrs
 * walks the directory search and calls FileAttr twice per file, to read and then to write back, so
 * the bits it does not touch are kept.
 */
#include "lib/system/fileattr.h"

#include "lib/system/guard.h"
#include "lib/system/filesearch.h"
#include "platform/dos/files.h"

namespace {
constexpr char kTraceName[] = "LWSETATR(SetRAttrs)";  // both attribute functions
constexpr int kNoMoreFiles = 1018;
}  // namespace

int FileAttr(const std::string& fileName, int& attr, int setIt) {
  return Guarded(kTraceName, [&](int& status) {
    int rc;
    if (setIt == 0) {
      int a = 0;
      rc = dos::GetAttributes(fileName, a);
      // On failure the caller's attr keeps its old value.
      if (rc == 0) attr = a;
    } else {
      rc = dos::SetAttributes(fileName, attr & 0xFF);
    }
    // DOS error 5, for instance, is returned as 1005.
    status = rc ? 1000 + rc : 0;
  });
}

int SetRAttrs(const std::string& fileSpec, int op) {
  return Guarded(kTraceName, [&](int& status) {
    // The directory part is put back before each name found; a drive alone counts as one.
    std::size_t cut = fileSpec.find_last_of("\\/");
    // The search yields bare names: for "C:\DATA\*.DAT" dir is "C:\DATA\", for "A:*.DAT" it is
    // "A:".
    std::string dir;
    if (cut != std::string::npos) dir = fileSpec.substr(0, cut + 1);
    else if (fileSpec.size() >= 2 && fileSpec[1] == ':') dir = fileSpec.substr(0, 2);

    status = FindFirst(fileSpec, kAttrHiddenBit);
    std::string name = FoundName();
    while (status == 0) {
      std::string path = dir + name;
      int attr = 0;
      status = FileAttr(path, attr, 0);
      if (status != 0) break;
      switch (op) {
        case 0: attr &= ~kAttrReadOnlyBit; break;
        case 1: attr |= kAttrReadOnlyBit; break;
        case 2: attr &= ~kAttrHiddenBit; break;
        case 3: attr |= kAttrHiddenBit; break;
        default: break;
      }
      status = FileAttr(path, attr, 1);
      if (status != 0) break;
      status = FindNext(name);
    }
    // Running out of matches is how the loop normally ends.
    if (status == kNoMoreFiles) status = 0;
  });
}
