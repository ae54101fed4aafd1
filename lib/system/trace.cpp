#include "lib/system/trace.h"

namespace {
TraceState g_trace;
}

TraceState& Trace() { return g_trace; }
void ResetTraceState() { g_trace = TraceState{}; }

void TrapError(const std::string& procTraceName, int err, int line, int& status) {
  status = err;
  g_trace.ErrorNumber = err;
  g_trace.ErrorLine = line;
  g_trace.ErrorProcName = procTraceName;
}
