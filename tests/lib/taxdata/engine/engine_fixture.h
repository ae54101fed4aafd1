// What the tax-data engine tests share: a byte string shown in hexadecimal, and a workstation
// of tax year 24 and manager QV with the system directory C:\QV\, whose AP table files the
// tests write where the library looks them up.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/taxdata/aptables.h"
#include "platform/dos/path.h"
#include "tests/support/testenv.h"
#include "tests/support/workstation.h"

namespace taxfix {

inline std::string Hex(const std::string& s) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

class EngineTest : public ::testing::Test {
 protected:
  void WriteControl() {
    ws_.WriteControl(testenv::ControlRecord({{7, "24"}, {18, "QV"}, {50, "QV"}, {52, "C"}}));
  }
  // The AP table file of state.
  static void Write(const std::string& state, const std::string& bytes) {
    std::string host;
    ASSERT_EQ(dos::Resolve(APFileName(state), host), 0);
    testenv::WriteFile(host, bytes);
  }
  static void Remove(const std::string& state) {
    std::string host;
    ASSERT_EQ(dos::Resolve(APFileName(state), host), 0);
    std::filesystem::remove(host);
  }
  testenv::Workstation ws_;
};

}  // namespace taxfix
