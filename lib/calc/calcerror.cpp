/*
 * Remembers the last calculation failure and a count of them, then passes it to the exception
 * screen; start-up clears the record.
 */
#include "lib/calc/calcerror.h"

#include "lib/system/trace.h"
#include "lib/ui/exception.h"
#include "lib/system/wiring.h"

namespace {
// A function-local static is built on first use, whatever the order of static initialisation.
CalcErrorState& State() {
  static CalcErrorState s;
  return s;
}
}

CalcErrorState& CalcErrors() { return State(); }
void ResetCalcErrorState() { State() = CalcErrorState{}; }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetCalcErrorState);
}  // namespace

int ShowCalcFailure(const std::string& proc, const std::string& message, int status) {
  State().proc = proc;
  State().message = message;
  State().status = status;
  ++State().count;
  Trace().ErrorProcName = proc;
  ProgramException(message, status, proc);
  return status;
}
