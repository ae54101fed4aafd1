// A library test on a workstation (workstation.h) whose trace lines are caught instead of going
// to the status line. Header-only: the test links lib_system.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/system/trace.h"
#include "tests/support/workstation.h"

namespace testenv {

class TracedWorkstationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sink() = &lines;
    TraceHooks h;
    h.line = Capture;
    SetTraceHooks(h);
  }
  void TearDown() override {
    SetTraceHooks(TraceHooks{});
    Sink() = nullptr;
  }

  Workstation ws;
  std::vector<std::string> lines;  // the trace lines written, in order

 private:
  static std::vector<std::string>*& Sink() {
    static std::vector<std::string>* sink = nullptr;
    return sink;
  }
  static void Capture(const std::string& line) {
    if (Sink()) Sink()->push_back(line);
  }
};

}  // namespace testenv
