// The math co-processor test that guards a multi-calc run and a single calculation started
// from the option screens. Any non-empty value of NOMATH skips it.
#pragma once
#include <string>

inline constexpr char kNoCoprocessorMessage[] =
    "Math co-processor chip is not installed OR is disabled.|"
    "Cannot calculate without a math co-processor.";

// Non-zero when the BIOS equipment word reports a numeric co-processor (bit 1).
int CoprocessorInstalled();
// Non-zero when the co-processor itself answers the probe (control word high byte 3).
int CoprocessorProbe();

// 0 when a calculation may start (NOMATH set, or both checks report present); otherwise the
// message box above is shown and 1 returned.
int RequireCoprocessor();

// Stand-ins for the two checks, so that a machine without a co-processor can be played in
// tests (lib/system/wiring.h: Wire(CoprocessorChecks{...})); null members use the real checks.
struct CoprocessorChecks {
  int (*installed)() = nullptr;
  int (*probe)() = nullptr;
};
