// A headless user-interface test whose screen dump (the screen at the last key wait) can be
// read back: the start of a program (keys, control fields, screen, key table, windows) in
// steps that the tests put together. Header-only, like ui_fixture.h: the test links lib_ui.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"
#include "tests/support/testenv.h"
#include "tests/support/ui_fixture.h"

namespace testenv {

class UiStartTest : public ::testing::Test {
 protected:
  UiStartTest()
      : dumpPath_(ui_.drives().root() + "/screen.txt"), dump_("KELBRY_SCREEN", dumpPath_) {}

  // A fresh program start with this key script and these workstation control fields.
  void Begin(const std::string& keys, const std::map<int, std::string>& fields) {
    ui_.SetKeys(keys);
    ui_.ResetAll();
    ui_.WriteControlFile(fields);
  }
  // The screen opened, with no key table and no window.
  static void OpenScreen() {
    InitScreen();
    ResetKeyTable();
    ResetWindowState();
  }
  // A key bar of F10=Exit alone, shown.
  static void ShowExitKey() {
    SetFunctionKeys(",,,,,,,,,Exit");
    ShowKeys();
  }
  // The dumped screen's rows (UTF-8), at most 25.
  std::vector<std::string> Dump() const {
    std::vector<std::string> rows;
    std::string text = ReadFile(dumpPath_);
    size_t start = 0;
    while (start < text.size() && rows.size() < 25) {
      size_t nl = text.find('\n', start);
      rows.push_back(text.substr(start, nl - start));
      start = nl + 1;
    }
    return rows;
  }

  HeadlessUi ui_;
  std::string dumpPath_;
  ScopedEnv dump_;
};

}  // namespace testenv
