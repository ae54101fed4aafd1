// Run-time errors of the DOS file functions: a procedure traps what goes wrong inside it and
// returns the error number as its status, as every library procedure does.
#pragma once
#include <new>
#include <string>

#include "lib/system/trace.h"

namespace dostrap {

constexpr int kOutOfMemory = 7;
constexpr int kInternalError = 51;

// Runs body (which sets status) and traps an exception escaping it under traceName.
template <class Body>
int Trapped(const std::string& traceName, Body&& body) {
  int status = 0;
  try {
    body(status);
  } catch (const std::bad_alloc&) {
    TrapError(traceName, kOutOfMemory, 0, status);
  } catch (...) {
    TrapError(traceName, kInternalError, 0, status);
  }
  return status;
}

}  // namespace dostrap
