// A headless screen over a temporary installation, for the tests of the screen and keyboard
// layers and of the user-interface library. Header-only: the test that includes it links
// lib_ui (and with it the screen and keyboard platform).
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/ui/screen_output.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"
#include "tests/support/headless.h"
#include "tests/support/testenv.h"
#include "tests/support/workstation.h"

namespace testenv {

class HeadlessUi {
 public:
  // keys: the key script's text.
  explicit HeadlessUi(const std::string& keys = "")
      : headless_(drives_.root() + "/keys.txt", keys), wsid_("WSID", "01"), filt_("TESTFILT", "\x01") {
    ResetAll();
  }
  ~HeadlessUi() {
    scr::Reset();
    kbd::Reset();
  }
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  // Everything back to the start of a program (after settings changed).
  void ResetAll() {
    scr::Reset();
    kbd::Reset();
    ResetSystemModules();
    ResetScreenOutput();
  }
  void SetKeys(const std::string& keys) { headless_.SetKeys(keys); }

  // The workstation control file QVFDSC01 in the current directory with these fields.
  void WriteControlFile(const std::map<int, std::string>& fields) {
    WriteFile(drives_.c() + "/QVFDSC01", ControlRecord(fields));
    ResetSysCtlState();
  }

  // Row (1-based) as CP437 text, and attribute bytes of a 1-based cell.
  static std::string Row(int row) { return scr::GetText(row - 1, 0, scr::kColumns); }
  static std::string Text(int row, int col, int width) {
    return scr::GetText(row - 1, col - 1, width);
  }
  static int Attr(int row, int col) { return scr::GetCell(row - 1, col - 1).attr; }

  const TempDrives& drives() const { return drives_; }

 private:
  TempDrives drives_;
  HeadlessKeys headless_;
  ScopedEnv wsid_;
  ScopedEnv filt_;
};

}  // namespace testenv
