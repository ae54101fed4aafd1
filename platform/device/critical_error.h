// Device errors of host calls, standing in for the critical-error interrupt: a platform call
// that meets a device error (a write-protected or missing medium, an I/O error) raises it here
// before the call fails. A program may install a handler for a time (the old interrupt vector);
// without one the error is only kept as the last device error, for the diagnostic panel.
#pragma once
#include <string>

namespace device {

// Device error codes as the interrupt handler received them (low byte).
enum CriticalCode {
  kCritWriteProtected = 0,
  kCritUnknownUnit = 1,
  kCritNotReady = 2,
  kCritUnknownCommand = 3,
  kCritDataError = 4,
  kCritBadRequestLength = 5,
  kCritSeekError = 6,
  kCritUnknownMedia = 7,
  kCritSectorNotFound = 8,
  kCritOutOfPaper = 9,
  kCritWriteFault = 10,
  kCritReadFault = 11,
  kCritGeneralFailure = 12,
};

struct CriticalError {
  int code = kCritGeneralFailure;  // CriticalCode
  int extendedError = 0;           // the DOS error the failed call reports (19 + code, or 32/33)
  std::string device;              // "A:", "C:", "LPT1", ...
};

// A handler never asks and never fails; the call that raised the error then fails with the
// error's extended code. Only the answer "fail" exists here: nothing retries on its own.
using CriticalHandler = void (*)(const CriticalError&);

// Installs handler (nullptr = none) and returns the one it replaces.
CriticalHandler SetCriticalHandler(CriticalHandler handler);

// Raises a device error: keeps it as the last device error and calls the installed handler.
// Returns the DOS error the failing call reports (err.extendedError, or 19 + code when 0).
int RaiseCriticalError(const CriticalError& err);

// The device error of a host errno, or -1 when err is not a device error. writing tells a
// write fault from a read fault.
int CriticalCodeFromErrno(int err, bool writing);

// The DOS error a call reports after a device error of that code (19 + code).
int DosErrorOfCritical(int code);

// The last device error raised (code -1: none since start-up).
struct LastDeviceError {
  int code = -1;
  std::string device;
};
const LastDeviceError& LastDevice();

// Program start-up: no handler, no last device error.
void ResetCriticalState();

}  // namespace device
