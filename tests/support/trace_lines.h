// Trace lines caught instead of going to the status line, and a library test on a workstation
// (workstation.h) that catches them. Header-only: the test links lib_system.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/system/trace.h"
#include "lib/system/wiring.h"
#include "tests/support/workstation.h"

namespace testenv {

// While it lives (or until Stop), every trace line is appended to into; the trace wiring is put
// back as it was after.
class TraceCapture {
 public:
  explicit TraceCapture(std::vector<std::string>& into) : before_(Wired<TraceHooks>()) {
    Sink() = &into;
    TraceHooks h;
    h.line = Capture;
    Wire(h);
  }
  ~TraceCapture() { Stop(); }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  void Stop() {
    if (!stopped_) Wire(before_);
    stopped_ = true;
    Sink() = nullptr;
  }

 private:
  static std::vector<std::string>*& Sink() {
    static std::vector<std::string>* sink = nullptr;
    return sink;
  }
  static void Capture(const std::string& line) {
    if (Sink()) Sink()->push_back(line);
  }
  TraceHooks before_;
  bool stopped_ = false;
};

class TracedWorkstationTest : public ::testing::Test {
 protected:
  void SetUp() override { capture_ = std::make_unique<TraceCapture>(lines); }
  void TearDown() override { capture_.reset(); }

  Workstation ws;
  std::vector<std::string> lines;  // the trace lines written, in order

 private:
  std::unique_ptr<TraceCapture> capture_;
};

}  // namespace testenv
