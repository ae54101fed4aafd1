// A workstation with a group's tax-data and screen-definition files for the engine's tests.
#pragma once
#include <string>

#include "lib/system/btrieve.h"
#include "lib/taxdata/records.h"
#include "lib/taxdata/taxdata.h"
#include "lib/system/startup.h"
#include "platform/ems/handles.h"
#include "tests/support/workstation.h"

namespace taxtest {

// Creates a record-manager file of variable-length records with a fixed part of fixedLength
// bytes and one unique key of keyLength bytes (compared byte by byte) at position 1.
inline int CreateFile(const std::string& dosName, int fixedLength, int keyLength) {
  std::string spec(32, '\0');
  PutLE16(spec, 0, fixedLength);
  PutLE16(spec, 2, 1024);
  PutLE16(spec, 4, 1);
  PutLE16(spec, 10, 1);  // variable-length records
  PutLE16(spec, 16, 1);
  PutLE16(spec, 18, keyLength);
  PutLE16(spec, 20, 0);  // compared as bytes, first to last
  int slot = 0, len = static_cast<int>(spec.size());
  std::string key = dosName + " ";
  return BtrieveFar(kOpCreate, slot, spec.data(), len, key, 0);
}

// Fields of the sample group's control record: group and entity ABC, data directory
// F:\GRP\ABC\, home C:\QV\, manager QV, suffix 24.
inline std::string Control(int emsPages = 0, const std::string& sdVariant = "") {
  return testenv::ControlRecord({{4, "ABC"}, {7, "24"}, {8, "ABC"}, {17, "FD"}, {18, "QV"},
                                 {50, "QV"}, {52, "C"},
                                 {59, "QV\\WORK"}, {61, "C"}, {54, "\\GRP\\ABC"}, {55, "F"},
                                 {99, std::to_string(emsPages)}, {105, sdVariant}});
}

class Installation {
 public:
  explicit Installation(int emsPages = 0) {
    ws.WriteControl(Control(emsPages));
    std::filesystem::create_directories(ws.f() + "/GRP/ABC");
    ResetTaxDataState();
    ResetBtrieveState();
    ResetEmsHandles();
  }
  ~Installation() {
    ResetBtrieveState();
    ReleaseAllEmsPages();
  }
  // A new program of the workstation: the library's states start afresh.
  void NextProgram() {
    ResetSystemModules();
    ResetBtrieveState();
    ResetTaxDataState();
    ResetEmsHandles();
  }
  testenv::Workstation ws;
};

}  // namespace taxtest
