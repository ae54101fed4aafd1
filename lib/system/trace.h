// Error trace and trace levels: the program-wide error state, the handler convention, the
// procedure traces and the error-trace line. Every trace line goes to the wired line sink: in a
// program with a screen the status line (StatusMessage), whose message-trace mode decides
// whether it is shown, prompted or filed.
#pragma once
#include <string>

// Program-wide error and trace state (one per running program; not carried across a chain).
struct TraceState {
  int TraceLevel = 0;
  std::string ProcTraceName;
  std::string ModuleTraceName;
  std::string ErrorProcName;
  int ErrorNumber = 0;
  int ErrorLine = 0;
  int LastRunTimeError = 0;
  int LastDosError = 0;
  std::string LastDosFile;
  int LastBtrieveError = 0;
  std::string LastBtrieveFile;
};

TraceState& Trace();
void ResetTraceState();

// Levels the library tests.
constexpr int kTraceErrors = 1000;    // error-trace lines, library procedure traces
constexpr int kTraceLowStack = 1001;  // set when the stack runs low
constexpr int kTraceDosFiles = 1500;  // DOS-file table actions
constexpr int kLowStackBytes = 512;

// What a local error handler does with a trapped run-time error: status := err, records
// ErrorNumber/ErrorLine/ErrorProcName, writes the error-trace line at level 1000 or more.
void TrapError(const std::string& procTraceName, int err, int line, int& status);

// What a module-wide handler does: as TrapError without a status, and LastRunTimeError := err.
void TrapModuleError(const std::string& moduleName, int err, int line);

// "Error Trace, proc:" + name + line + error number (numbers with a leading blank when not
// negative).
std::string ErrorTraceLine(const std::string& name, int line, int err);
// Writes that line when TraceLevel is 1000 or more.
void WriteErrorTrace(const std::string& name, int line, int err);

// "Proc Trace:" + ProcTraceName (ProcTraceMod: ModuleTraceName) + " Unused stack=" + free
// stack bytes. With fewer than 512 bytes free the program beeps once and TraceLevel := 1001.
void ProcTrace();
void ProcTraceMod();

// The trace level of the start of a program: TESTFLAG read as a number and rounded; when that
// gives 0, field 12 of the system-control record read the same way.
void InitTraceLevel();

// A text read as a number as BASIC's VAL read it (leading blanks, sign, digits, point, exponent;
// the first other character ends it; no number = 0), rounded half to even to a 16-bit integer.
// A value outside -32768..32767 gives 0.
int TraceNumber(const std::string& text);

// A number as BASIC's STR$ wrote it: a leading blank when not negative.
std::string NumText(long n);

// Free bytes of the running thread's stack.
long FreeStackBytes();

// Where trace lines go, and where beeps and the stack figure come from (wired through
// lib/system/wiring.h). lib/ui wires line to its status line (StatusMessage) when it is linked;
// tests wire their own. A null member keeps the default: the line is dropped (there is no
// screen to show it on), a beep on the terminal, the measured stack.
struct TraceHooks {
  void (*line)(const std::string& text) = nullptr;
  void (*beep)() = nullptr;
  long (*freeStack)() = nullptr;
};

// Writes one trace line (through the line hook, normally StatusMessage).
void WriteTraceLine(const std::string& text);
// One beep through the beep hook.
void TraceBeep();
