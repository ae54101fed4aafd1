/*
 * Keeps one installed handler and the last device error, and turns host errnos and device codes
 * into the DOS error a failing call returns.
 */
#include "platform/device/critical_error.h"

#include <cerrno>

namespace device {
namespace {

struct CriticalState {
  CriticalHandler handler = nullptr;
  LastDeviceError last;
};

CriticalState& State() {
  static CriticalState s;
  return s;
}

}  // namespace

CriticalHandler SetCriticalHandler(CriticalHandler handler) {
  CriticalHandler old = State().handler;
  State().handler = handler;
  return old;
}

int RaiseCriticalError(const CriticalError& err) {
  auto& st = State();
  // Recorded before the handler runs, so a handler calling LastDevice sees the current error.
  st.last.code = err.code;
  st.last.device = err.device;
  // The handler gets a copy with extendedError filled in; the caller's error is left unchanged.
  CriticalError e = err;
  if (e.extendedError == 0) e.extendedError = DosErrorOfCritical(e.code);
  if (st.handler) st.handler(e);
  return e.extendedError;
}

int CriticalCodeFromErrno(int err, bool writing) {
  switch (err) {
    case EROFS: return kCritWriteProtected;
    case ENXIO: case ENODEV: case ENOMEDIUM: return kCritNotReady;
    case EIO: return writing ? kCritWriteFault : kCritReadFault;
    default: return -1;
  }
}

int DosErrorOfCritical(int code) {
  // Codes outside 0-12 count as a general failure: -1 gives 31, while not ready (2) gives 21.
  if (code < 0 || code > kCritGeneralFailure) code = kCritGeneralFailure;
  return 19 + code;
}

const LastDeviceError& LastDevice() { return State().last; }

void ResetCriticalState() { State() = CriticalState{}; }

}  // namespace device
