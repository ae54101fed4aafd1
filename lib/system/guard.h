// The guard every library procedure keeps at its boundary: an exception escaping its body
// becomes a trapped run-time error (recorded and traced as TrapError does) and the procedure's
// status, so that none leaves the module. A program's main keeps the module-wide form of it
// around its work (TrappedAtModule).
#pragma once
#include <new>
#include <string>
#include <type_traits>

#include "lib/system/trace.h"

// Run-time errors an escaping exception stands for.
constexpr int kErrOutOfMemory = 7;
constexpr int kErrInternal = 51;

namespace guard_detail {

template <class Body>
int RunBody(Body& body) {
  if constexpr (std::is_invocable_v<Body&, int&>) {
    int status = 0;
    body(status);
    return status;
  } else {
    return body();
  }
}

template <class Name, class Body>
int Guard(const Name& traceName, Body& body) {
  int err = kErrInternal;
  try {
    return RunBody(body);
  } catch (const std::bad_alloc&) {
    err = kErrOutOfMemory;
  } catch (...) {
  }
  int status = err;
  try {
    TrapError(traceName(), err, 0, status);
  } catch (...) {
    status = err;  // even the trace failed: the status still tells
  }
  return status;
}

}  // namespace guard_detail

// Runs body, which either returns the status (int()) or sets it (void(int& status)); an
// exception becomes the status kErrOutOfMemory or kErrInternal, trapped under traceName.
template <class Body>
int Guarded(const std::string& traceName, Body&& body) {
  return guard_detail::Guard([&] { return traceName; }, body);
}

// The same, trapped under module + "/" + proc (the name is built only when it is needed).
template <class Body>
int Guarded(const char* module, const char* proc, Body&& body) {
  return guard_detail::Guard([&] { return std::string(module) + "/" + proc; }, body);
}

// The module-wide handler a program keeps around its main work: an exception escaping body is
// trapped as run-time error kErrInternal under the module's name (as TrapModuleError does);
// false then, true when body ran through.
template <class Body>
bool TrappedAtModule(const std::string& moduleName, Body&& body) {
  try {
    body();
    return true;
  } catch (...) {
    TrapModuleError(moduleName, kErrInternal, 0);
    return false;
  }
}
