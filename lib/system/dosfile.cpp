/*
 * Keeps a table of up to 20 files opened by name, so that a second open of the same name returns
 * the number already in use. OpenCloseDOSFile dispatches the action to the helpers, which return 0
 * or a run-time error number, and then does the error recording and tracing for all actions in one
 * place. An entry is entered only after its open succeeds and is freed when its number is closed.
 */
#include "lib/system/dosfile.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "platform/dos/basicfile.h"

namespace {

const char kTraceName[] = "LWDBXXOC/OpenCloseDOSFile%";

struct DosFileState {
  std::array<DosFileEntry, kDosFileEntries> entries;
};

DosFileState& State() {
  static DosFileState s;
  return s;
}

// The trace file itself is opened through the table; tracing it would recurse.
bool Traced(const std::string& name) {
  return UpperAscii(name).find("WKDSPM") == std::string::npos;
}

// Only the low 16 bits are shown, so -1 prints as FFFF rather than eight digits.
std::string Hex(int v) {
  char buf[16];
  snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(v) & 0xFFFFu);
  return buf;
}

// Names are compared exactly as given: the same file under another case or path counts as a
// different name.
DosFileEntry* ByName(const std::string& name) {
  for (auto& e : State().entries)
    if (!e.name.empty() && e.name == name) return &e;
  return nullptr;
}

DosFileEntry* ByNumber(int fileNo) {
  for (auto& e : State().entries)
    if (!e.name.empty() && e.fileNo == fileNo) return &e;
  return nullptr;
}

int OpenByModeWord(const std::string& name, int fileNo, int mode, int recLen) {
  // When several kind bits are set the first one tested wins, binary before random, append, output
  // and input. Mode 0x4220 gives a binary file, write access and shared use.
  int kind = mode & 0xFF;
  basic::Mode m;
  if (kind & kModeBinary) m = basic::Mode::Binary;
  else if (kind & kModeRandom) m = basic::Mode::Random;
  else if (kind & kModeAppend) m = basic::Mode::Append;
  else if (kind & kModeOutput) m = basic::Mode::Output;
  else if (kind & kModeInput) m = basic::Mode::Input;
  else return basic::kErrBadFileMode;
  basic::Access access = basic::Access::Default;
  switch ((mode >> 8) & 0x0F) {
    case 1: access = basic::Access::Read; break;
    case 2: access = basic::Access::Write; break;
    case 3: access = basic::Access::ReadWrite; break;
    default: break;
  }
  basic::Share share = basic::Share::Default;
  switch ((mode >> 12) & 0x0F) {
    case 1: share = basic::Share::Exclusive; break;
    case 2: share = basic::Share::DenyWrite; break;
    case 3: share = basic::Share::DenyRead; break;
    case 4: share = basic::Share::Shared; break;
    default: break;
  }
  return basic::Open(name, fileNo, m, access, share, recLen > 0 ? recLen : 0);
}

int OpenAction(int& fileNo, const std::string& name, int& mode, int& recLen, int flags) {
  fileNo = 0;
  if (DosFileEntry* e = ByName(name)) {
    fileNo = e->fileNo;
    // The caller's mode and record length are replaced by those of the first open, so the
    // end-of-file step below tests the mode the file really has.
    mode = e->mode;
    recLen = e->recLen;
    if (flags & kDosFileRewind) {
      if (int rc = basic::Seek(fileNo, 1)) return rc;
    }
  } else {
    // The -1 is stored in the entry and returned to the caller, while OpenByModeWord passes 0 for
    // it.
    if ((mode & kModeBinary) || recLen == 0) recLen = -1;
    int no = basic::FreeFile();
    if (no == 0) return basic::kErrTooManyFiles;
    // This must be tested before the open, because most BASIC open modes create a missing file.
    if ((flags & kDosFileMustExist) && !basic::FileExists(name)) return basic::kErrFileNotFound;
    if (int rc = OpenByModeWord(name, no, mode, recLen)) return rc;
    fileNo = no;
    // With every entry taken the file stays open, known only by its number.
    for (auto& slot : State().entries) {
      if (slot.name.empty()) {
        slot = DosFileEntry{name, no, mode, recLen};
        break;
      }
    }
  }
  if ((mode & kModeBinary) && (flags & kDosFileToEnd)) {
    long len = 0;
    if (int rc = basic::Lof(fileNo, len)) return rc;
    // File positions count from 1, so the end of a 100-byte file is position 101.
    if (int rc = basic::Seek(fileNo, len + 1)) return rc;
  }
  return 0;
}

int CloseAction(int action, int& fileNo) {
  int rc = basic::Close(fileNo);
  // A number without an entry is closed, but its file is not deleted because the name is unknown,
  // and the caller's fileNo stays as it was.
  if (DosFileEntry* e = ByNumber(fileNo)) {
    fileNo = 0;
    // The entry goes even when the delete fails: its file is closed either way.
    std::string name = e->name;
    *e = DosFileEntry{};
    if (action == kDosFileCloseDelete) {
      int krc = basic::Kill(name);
      // A close error takes precedence over the result of the delete.
      if (!rc) rc = krc;
    }
  }
  return rc;
}

}  // namespace

int OpenCloseDOSFile(int action, int& fileNo, std::string& name, int& mode, int& recLen,
                     int flags) {
  int rc = 0;
  switch (action) {
    case kDosFileOpen:
      rc = OpenAction(fileNo, name, mode, recLen, flags);
      break;
    case kDosFileClose:
    case kDosFileCloseDelete:
      rc = CloseAction(action, fileNo);
      break;
    case kDosFileCloseAll:
      basic::CloseAll();
      State().entries.fill(DosFileEntry{});
      break;
    case kDosFileLookUp:
      name.clear();
      if (DosFileEntry* e = ByNumber(fileNo)) {
        mode = e->mode;
        recLen = e->recLen;
        name = e->name;
      }
      // Being negative, -1 skips the error recording below: a number not found is an answer, not a
      // failure.
      if (name.empty()) rc = -1;
      break;
    default:
      break;
  }
  auto& t = Trace();
  if (rc > 0) {
    fileNo = 0;
    t.LastDosError = rc;
    t.LastDosFile = name;
    t.ErrorNumber = rc;
    t.ErrorLine = 0;
    t.ErrorProcName = kTraceName;
    if (Traced(name)) WriteErrorTrace(kTraceName, 0, rc);
  }
  if (t.TraceLevel >= kTraceDosFiles && Traced(name)) {
    WriteTraceLine("OCDOSFile:(" + NumText(action) + ")file=" + name + ";" + NumText(fileNo) +
                   ";" + Hex(mode) + ";" + NumText(recLen));
  }
  return rc;
}

const DosFileEntry& DosFileTableEntry(int i) {
  static const DosFileEntry kNone;
  // Out-of-range indexes give a shared empty entry. Otherwise the reference is to the live table,
  // and a later open or close can change it.
  if (i < 1 || i > kDosFileEntries) return kNone;
  return State().entries[static_cast<size_t>(i - 1)];
}

// Forgets the entries without closing their files; kDosFileCloseAll does both.
void ResetDosFileState() { State() = DosFileState{}; }
