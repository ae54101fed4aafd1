/*
 * Reads and rewrites a list file of states and modules that has a fixed layout. Each reader loads
 * the whole file and slices it into parallel lists of codes and names; the Add functions change
 * such a list in memory and pass it to the matching Put function. A Put function reads the file
 * again, replaces only its own part and writes everything back through Rewrite. The caller opens
 * the file with OpenDCFile first and closes it afterwards, and the number it holds stays usable
 * across a rewrite.
 */
#include "programs/setupmod/dcfile.h"

#include <algorithm>

#include "lib/system/dosfile.h"
#include "lib/system/guard.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "platform/dos/basicfile.h"
#include "platform/dos/files.h"
#include "programs/setupmod/tables.h"

namespace {

constexpr char kGetModules[] = "LWDBDCIN/GetDCModuleList";
constexpr char kGetStates[] = "LWDBDCIN/GetDCStateList";
constexpr char kPutModules[] = "LWDBDCOT/PutDCModuleList";
constexpr char kPutStates[] = "LWDBDCOT/PutDCStateList";
constexpr int kErrSubscript = 9;  // a 61st state: the slot table is full

// The file's whole content; a file shorter than its state part is damaged (62, nothing is
// read from it then, so nothing is written back over it).
int ReadAll(int fileNo, std::string& bytes) {
  long len = 0;
  if (int rc = basic::Lof(fileNo, len)) return rc;
  if (len < kDCHeadLength) return basic::kErrInputPastEnd;
  bytes.assign(static_cast<size_t>(len), ' ');
  return basic::Get(fileNo, 1, bytes);
}

// Replaces the file of fileNo by bytes and opens it again under its name, mode and length.
int Rewrite(int& fileNo, const std::string& bytes) {
  std::string name;
  int mode = 0, recLen = 0;
  // The look-up has to come before the close: name, mode and record length are needed to open the
  // file again.
  if (OpenCloseDOSFile(kDosFileLookUp, fileNo, name, mode, recLen, 0) != 0) return basic::kErrBadFileNumber;
  if (int rc = OpenCloseDOSFile(kDosFileClose, fileNo, name, mode, recLen, 0)) return rc;
  int rc = dos::ReplaceFileContent(name, bytes);
  if (rc) rc = basic::ErrorFromDos(rc);
  // The file is opened again even when the replacement failed, so the caller still holds an open
  // number. The replacement's error takes precedence over that of the open.
  int rcOpen = OpenCloseDOSFile(kDosFileOpen, fileNo, name, mode, recLen, 0);
  return rc ? rc : rcOpen;
}

bool Blank(const std::string& s) { return RTrimBlanksAndZeros(s).empty(); }

// Cuts or pads to exactly width characters, as the fixed slots need: "FD" at width 4 becomes "FD"
// and two blanks.
std::string Fit(const std::string& s, size_t width) {
  std::string v = s.substr(0, width);
  v.resize(width, ' ');
  return v;
}

// A failure of one of the four list procedures: recorded and traced under its name.
int Trapped(const char* name, int err) {
  int status = 0;
  TrapError(name, err, 0, status);
  return status;
}

}  // namespace

int OpenDCFile(int& fileNo, std::string& name, int mode) {
  int recLen = 0;
  int word = 0;
  if (mode == kDCClose) return OpenCloseDOSFile(kDosFileClose, fileNo, name, word, recLen, 0);
  if (name.empty())
    name = HomeDir() + SysCtlFld(kFldManagerCode) + "FDDC" + SysCtlFld(kFldFileSuffix);
  // A mode other than shared or update gets the third word. kDosFileMustExist applies to each of
  // them, so creating a new file is left to the caller.
  word = mode == kDCOpenShared ? 0x4320 : mode == kDCOpenUpdate ? 0x2320 : 0x4120;
  return OpenCloseDOSFile(kDosFileOpen, fileNo, name, word, recLen, kDosFileMustExist);
}

int GetDCModuleList(int fileNo, std::vector<std::string>& ids, std::vector<std::string>& names) {
  ids.clear();
  names.clear();
  return Guarded(kGetModules, [&](int& status) {
    std::string bytes;
    if (int rc = ReadAll(fileNo, bytes)) {
      status = Trapped(kGetModules, rc);
      return;
    }
    // The division drops an incomplete entry at the end: 1414 bytes leave 88 after the head, which
    // makes 2 entries of 39 and ignores the last 10 bytes. A file of just the head gives 0 and so
    // status -1.
    long n = (static_cast<long>(bytes.size()) - kDCHeadLength) / kDCModuleEntry;
    if (n < 1) {
      status = -1;
      return;
    }
    for (long k = 0; k < n; ++k) {
      size_t at = static_cast<size_t>(kDCHeadLength + k * kDCModuleEntry);
      ids.push_back(bytes.substr(at, kModuleIdWidth));
      names.push_back(bytes.substr(at + kModuleIdWidth, kModuleNameMax));
    }
  });
}

int GetDCStateList(int fileNo, int addFederal, std::vector<std::string>& codes,
                   std::vector<std::string>& names) {
  codes.clear();
  names.clear();
  return Guarded(kGetStates, [&](int& status) {
    if (addFederal < 0 || addFederal > 1) {
      status = 5;
      return;
    }
    std::string bytes;
    if (int rc = ReadAll(fileNo, bytes)) {
      status = Trapped(kGetStates, rc);
      return;
    }
    for (int slot = 0; slot < kStateSlots; ++slot) {
      // The positions count from 1, hence the - 1. Slot 2 has its code at offset 6 + 4 = 10 and
      // its name at 126 + 40 = 166.
      std::string code = bytes.substr(kDCCodesAt - 1 + slot * kStateCodeWidth, kStateCodeWidth);
      if (Blank(code)) continue;
      codes.push_back(code);
      names.push_back(bytes.substr(kDCNamesAt - 1 + slot * kStateNameWidth, kStateNameWidth));
    }
    if (codes.empty() && addFederal == 0) {
      status = -1;
      return;
    }
    // The federal row is added before the sort, so it lands in code order among the states. It
    // exists only in the returned lists, not in the file.
    if (addFederal == 1) {
      codes.push_back("FD");
      names.push_back("FEDERAL");
    }
    // After pass g the last g elements are in place, so each pass is one step shorter. Names are
    // swapped along with their codes to keep the two lists parallel.
    const size_t n = codes.size();
    for (size_t g = 1; g <= n; ++g) {
      for (size_t l = 0; l + 1 < n - g + 1; ++l) {
        if (codes[l] > codes[l + 1]) {
          std::swap(codes[l], codes[l + 1]);
          std::swap(names[l], names[l + 1]);
        }
      }
    }
  });
}

int AddDCModule(int& fileNo, const std::string& id, const std::string& name) {
  std::vector<std::string> ids, names;
  int status = GetDCModuleList(fileNo, ids, names);
  // Status -1 means an empty list, which is a valid start for the first entry; other failures end
  // here before anything is written.
  if (status != 0 && status != -1) return status;
  if (status == -1) {
    ids = {id};
    names = {name};
  } else {
    // The loop runs one step past the last entry; reaching that step means no entry fitted, and
    // the new one is appended.
    for (size_t k = 0; k <= ids.size(); ++k) {
      if (k == ids.size()) {
        ids.push_back(id);
        names.push_back(name);
        break;
      }
      if (ids[k] == id || Blank(ids[k])) {
        ids[k] = id;
        names[k] = name;
        break;
      }
    }
  }
  return PutDCModuleList(fileNo, ids, names);
}

int PutDCModuleList(int& fileNo, const std::vector<std::string>& ids,
                    const std::vector<std::string>& names) {
  return Guarded(kPutModules, [&](int& status) {
    std::string block;
    for (size_t k = 0; k < ids.size(); ++k) {
      if (Blank(ids[k])) continue;
      block += Fit(ids[k], kModuleIdWidth);
      // A list of names shorter than the ids is allowed; the missing names are written as blanks.
      block += Fit(k < names.size() ? names[k] : "", kModuleNameMax);
    }
    if (Trace().TraceLevel >= 2000) WriteTraceLine(block);
    std::string bytes;
    if (int rc = ReadAll(fileNo, bytes)) {
      status = Trapped(kPutModules, rc);
      return;
    }
    // The head comes from the file as it is now and the module part is replaced as a whole, so a
    // shorter list also shortens the file.
    bytes = bytes.substr(0, kDCHeadLength) + block;
    if (int rc = Rewrite(fileNo, bytes)) status = Trapped(kPutModules, rc);
  });
}

int AddDCState(int& fileNo, const std::string& code, const std::string& name) {
  std::vector<std::string> codes, names;
  // addFederal is 0 so that the added federal row cannot find its way into the file.
  int status = GetDCStateList(fileNo, 0, codes, names);
  if (status != 0 && status != -1) return status;
  if (status == -1) {
    codes = {code};
    names = {name};
  } else {
    for (size_t k = 0; k <= codes.size(); ++k) {
      if (k == codes.size()) {
        codes.push_back(code);
        names.push_back(name);
        break;
      }
      if (codes[k] == code) {
        names[k] = name;
        break;
      }
    }
  }
  // Renaming a state in a full list still works, since the size stays 60; only a new 61st code is
  // refused.
  if (codes.size() > static_cast<size_t>(kStateSlots)) return -1;
  return PutDCStateList(fileNo, codes, names);
}

// Takes the lists by value because it sorts them, leaving the caller's own lists as they are.
int PutDCStateList(int& fileNo, std::vector<std::string> codes, std::vector<std::string> names) {
  return Guarded(kPutStates, [&](int& status) {
    // Makes both lists equally long, so the swaps and the names[i] below stay in range.
    names.resize(codes.size());
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (size_t l = 0; l + 1 < codes.size(); ++l) {
        if (codes[l] > codes[l + 1] && !RTrimBlanks(codes[l + 1]).empty()) {
          std::swap(codes[l], codes[l + 1]);
          std::swap(names[l], names[l + 1]);
          swapped = true;
        }
      }
    }
    // Covers all 120 code characters and the 1200 name characters behind them. Starting from
    // blanks clears the slots that are no longer used.
    std::string block(kStateSlots * (kStateCodeWidth + kStateNameWidth), ' ');
    size_t k = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
      if (Blank(codes[i])) continue;
      // Only entries that are not blank count towards the 60. The overflow is found before the
      // file is touched.
      if (k == static_cast<size_t>(kStateSlots)) {
        status = Trapped(kPutStates, kErrSubscript);
        return;
      }
      block.replace(k * kStateCodeWidth, kStateCodeWidth, Fit(codes[i], kStateCodeWidth));
      block.replace(kStateSlots * kStateCodeWidth + k * kStateNameWidth, kStateNameWidth,
                    Fit(names[i], kStateNameWidth));
      // k moves on only for a written entry, so dropped blanks leave no gaps between the slots.
      ++k;
    }
    std::string bytes;
    if (int rc = ReadAll(fileNo, bytes)) {
      status = Trapped(kPutStates, rc);
      return;
    }
    // The block is 1320 characters and starts at offset 6, so it ends exactly at the head's end,
    // 1326, and the modules behind it do not move.
    bytes.replace(kDCCodesAt - 1, block.size(), block);
    if (int rc = Rewrite(fileNo, bytes)) status = Trapped(kPutStates, rc);
  });
}
