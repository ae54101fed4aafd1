#include "lib/calc/calcerror.h"

#include "lib/system/trace.h"
#include "lib/ui/exception.h"
#include "lib/system/wiring.h"

namespace {
CalcErrorState g_state;
}

CalcErrorState& CalcErrors() { return g_state; }
void ResetCalcErrorState() { g_state = CalcErrorState{}; }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetCalcErrorState);
}  // namespace

int ShowCalcFailure(const std::string& proc, const std::string& message, int status) {
  g_state.proc = proc;
  g_state.message = message;
  g_state.status = status;
  ++g_state.count;
  Trace().ErrorProcName = proc;
  ProgramException(message, status, proc);
  return status;
}
