// A workstation for library tests: drives C and F, the work directory C:\QV\WORK\ as the
// current directory, WSID=01, the library's states reset, and helpers for control records.
#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "lib/system/startup.h"
#include "tests/support/testenv.h"

namespace testenv {

// A 3000-character record of blanks with the given fields (cut or padded to 10).
inline std::string ControlRecord(const std::map<int, std::string>& fields) {
  std::string rec(3000, ' ');
  for (auto& [n, v] : fields) {
    std::string f = v.substr(0, 10);
    f.resize(10, ' ');
    rec.replace(static_cast<size_t>(n - 1) * 10, 10, f);
  }
  return rec;
}

class Workstation {
 public:
  Workstation()
      : wsid_("WSID", "01"), common_("KELBRY_COMMON", "\x01"), testflag_("TESTFLAG", "\x01") {
    std::filesystem::create_directories(work());
    cwd_ = new ScopedCwd(work());
    ResetSystemModules();
  }
  ~Workstation() {
    ResetSystemModules();
    delete cwd_;
  }
  Workstation(const Workstation&) = delete;
  Workstation& operator=(const Workstation&) = delete;

  std::string c() const { return drives_.c(); }
  std::string f() const { return drives_.f(); }
  std::string root() const { return drives_.root(); }
  std::string work() const { return drives_.c() + "/QV/WORK"; }
  // Writes the workstation control file (QVFDSC01 unless named otherwise) into the work folder.
  void WriteControl(const std::string& record, const std::string& name = "QVFDSC01") const {
    WriteFile(work() + "/" + name, record);
  }
  std::string ReadControl(const std::string& name = "QVFDSC01") const {
    return ReadFile(work() + "/" + name);
  }

 private:
  TempDrives drives_;
  ScopedEnv wsid_;
  ScopedEnv common_;
  ScopedEnv testflag_;
  ScopedCwd* cwd_ = nullptr;
};

}  // namespace testenv
