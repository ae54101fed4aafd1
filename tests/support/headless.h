// The settings of a headless run: keys come from a script file, no screen dump is taken, the
// temporary folder is C:\ (TMP) with no TEMP beside it. Header-only: the test links the
// keyboard platform (lib_ui brings it).
#pragma once
#include <string>

#include "platform/keyboard/keyboard.h"
#include "tests/support/testenv.h"

namespace testenv {

class HeadlessKeys {
 public:
  // scriptPath: the host file that holds the key script; keys: its first text.
  explicit HeadlessKeys(const std::string& scriptPath, const std::string& keys = "")
      : path_(scriptPath),
        keys_("KELBRY_KEYS", path_),
        screen_("KELBRY_SCREEN", "\x01"),
        tmp_("TMP", "C:\\"),
        temp_("TEMP", "\x01") {
    WriteFile(path_, keys);
  }
  HeadlessKeys(const HeadlessKeys&) = delete;
  HeadlessKeys& operator=(const HeadlessKeys&) = delete;

  // A new script, read from its first key on.
  void SetKeys(const std::string& keys) {
    WriteFile(path_, keys);
    kbd::Reset();
  }

 private:
  std::string path_;
  ScopedEnv keys_;
  ScopedEnv screen_;
  ScopedEnv tmp_;
  ScopedEnv temp_;
};

}  // namespace testenv
