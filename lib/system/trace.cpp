/*
 * Keeps one shared error record and turns errors and stack checks into text lines for the wired
 * line hook. A trapped error is stored in the record first and then written as a line if the trace
 * level is high enough; a procedure trace measures the free stack and writes its line whatever the
 * level. The starting level comes from the environment, and the system-control record is asked
 * only when that gives 0.
 */
#include "lib/system/trace.h"

#include <pthread.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/wiring.h"
#include "platform/screen/screen.h"

namespace {

// The module's state: the shared error record. Its outputs are wired (TraceHooks), which is
// not program state and survives ResetTraceState.
TraceState& State() {
  static TraceState s;
  return s;
}

const TraceHooks& Hooks() { return Wired<TraceHooks>(); }

void DefaultBeep() { scr::Beep(); }

void StackCheckAndWrite(const std::string& name) {
  const TraceHooks& h = Hooks();
  long freeBytes = h.freeStack ? h.freeStack() : FreeStackBytes();
  if (freeBytes < kLowStackBytes) {
    TraceBeep();
    // 1001 is above kTraceErrors, so error lines are written from here on even when the level was
    // 0.
    Trace().TraceLevel = kTraceLowStack;
  }
  WriteTraceLine("Proc Trace:" + name + " Unused stack=" + NumText(freeBytes));
}

}  // namespace

TraceState& Trace() { return State(); }
void ResetTraceState() { State() = TraceState{}; }

void WriteTraceLine(const std::string& text) {
  const TraceHooks& h = Hooks();
  if (h.line) h.line(text);
}

void TraceBeep() {
  const TraceHooks& h = Hooks();
  if (h.beep) h.beep();
  else DefaultBeep();
}

std::string NumText(long n) { return (n >= 0 ? " " : "") + std::to_string(n); }

std::string ErrorTraceLine(const std::string& name, int line, int err) {
  return "Error Trace, proc:" + name + NumText(line) + NumText(err);
}

void WriteErrorTrace(const std::string& name, int line, int err) {
  if (Trace().TraceLevel >= kTraceErrors) WriteTraceLine(ErrorTraceLine(name, line, err));
}

void TrapError(const std::string& procTraceName, int err, int line, int& status) {
  auto& t = Trace();
  status = err;
  t.ErrorNumber = err;
  t.ErrorLine = line;
  t.ErrorProcName = procTraceName;
  WriteErrorTrace(procTraceName, line, err);
}

void TrapModuleError(const std::string& moduleName, int err, int line) {
  auto& t = Trace();
  t.LastRunTimeError = err;
  t.ErrorNumber = err;
  t.ErrorLine = line;
  t.ErrorProcName = moduleName;
  WriteErrorTrace(moduleName, line, err);
}

void ProcTrace() { StackCheckAndWrite(Trace().ProcTraceName); }
void ProcTraceMod() { StackCheckAndWrite(Trace().ModuleTraceName); }

int TraceNumber(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  auto digit = [&](size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string num;
  if (i < n && (text[i] == '+' || text[i] == '-')) num += text[i++];
  bool any = false;
  while (digit(i)) { num += text[i++]; any = true; }
  if (i < n && text[i] == '.') {
    num += text[i++];
    while (digit(i)) { num += text[i++]; any = true; }
  }
  // A lone sign or point has no digit and counts as 0.
  if (!any) return 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    size_t k = i + 1;
    // strtod does not take D as an exponent mark, so either letter becomes e: "1.5D3" is read as
    // 1.5e3, giving 1500.
    std::string exp = "e";
    if (k < n && (text[k] == '+' || text[k] == '-')) exp += text[k++];
    // The exponent joins the number only when a digit follows; "12E" stays 12.
    if (digit(k)) {
      while (digit(k)) exp += text[k++];
      num += exp;
    }
  }
  double v = std::strtod(num.c_str(), nullptr);
  if (!std::isfinite(v)) return 0;
  double r = std::nearbyint(v);  // the default rounding mode: half to even, as CINT rounds
  // The range is tested after rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768
  // and gives 0.
  if (r < INT16_MIN || r > INT16_MAX) return 0;
  return static_cast<int>(r);
}

void InitTraceLevel() {
  int level = TraceNumber(EnvText("TESTFLAG"));
  // An explicit TESTFLAG of 0, or one that rounds to 0 such as 0.4, also falls through to the
  // record.
  if (level == 0) level = TraceNumber(SysCtlFld(kFldDefaultTraceLevel));
  Trace().TraceLevel = level;
}

long FreeStackBytes() {
  // The low end of a thread's stack does not move while it runs; for the main thread the C
  // library finds it by reading the process's memory map, so it is looked up once per thread
  // (the tree walk asks at every level).
  thread_local uintptr_t low = 0;
  thread_local bool known = false;
  if (!known) {
    pthread_attr_t attr;
    // A failure leaves known false, so the next call tries again; the 0 returned counts as low
    // stack in StackCheckAndWrite.
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    void* base = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    low = reinterpret_cast<uintptr_t>(base);
    known = true;
  }
  // The address of a local marks the present depth. The stack grows downward, so its distance from
  // the low end is what remains.
  char here = 0;
  auto sp = reinterpret_cast<uintptr_t>(&here);
  return sp > low ? static_cast<long>(sp - low) : 0;
}
