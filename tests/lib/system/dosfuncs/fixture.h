// A fresh program state over a temporary installation for the DOS file function tests.
#pragma once
#include <memory>

#include "lib/system/criterr.h"
#include "lib/system/filesearch.h"
#include "lib/system/trace.h"
#include "platform/device/critical_error.h"
#include "platform/dos/files.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/testenv.h"

struct ProgramState {
  ProgramState() { Reset(); }
  ~ProgramState() { Reset(); }
  static void Reset() {
    ResetTraceState();
    ResetFileSearch();
    ResetCriticalError();
    device::ResetCriticalState();
    dos::ResetHandles();
  }
};
