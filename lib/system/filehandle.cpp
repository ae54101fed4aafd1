/*
 * Reduces the DOS handle calls to one status: 0, 1000 + DOS error, or the run-time error that
 * Guarded makes of an exception. Stamping a file goes through DOSOpen, sets both packed words on
 * the handle and ends with DOSClose.
 */
#include "lib/system/filehandle.h"

#include <cstdint>

#include "lib/system/guard.h"
#include "lib/system/leword.h"
#include "platform/dos/files.h"

namespace {
constexpr char kModule[] = "LWSETDAT";
constexpr int kIllegalFunctionCall = 5;

std::string Trace(const char* proc) { return std::string(kModule) + "(" + proc + ")"; }

}  // namespace

int DOSOpen(const std::string& fileName, int& handle, int mode) {
  return Guarded(Trace("DOSOpen"), [&](int& status) {
    int h = 0;
    int rc = dos::OpenHandle(fileName, mode & 0xFF, h);
    if (rc == 0) handle = h;
    status = rc ? 1000 + rc : 0;
  });
}

int DOSClose(int& handle) {
  // The caller's handle is zeroed before the close is tried, so it cannot be reused even if that
  // fails.
  int h = handle;
  handle = 0;
  return Guarded(Trace("DOSClose"), [&](int& status) {
    int rc = dos::CloseHandle(h);
    status = rc ? 1000 + rc : 0;
  });
}

int SetFileDateTime(const std::string& fileName, const std::string& date, const std::string& time) {
  return Guarded(Trace("SetFileDateTime%"), [&](int& status) {
    if (date.size() < 2 || time.size() < 2) {
      // A packed word needs its two bytes.
      TrapError(Trace("SetFileDateTime%"), kIllegalFunctionCall, 0, status);
      return;
    }
    int handle = 0;
    status = DOSOpen(fileName, handle, 0);
    if (status != 0) return;
    int rc = dos::SetHandleDateTime(handle, LeWordAt(date, 0), LeWordAt(time, 0));
    status = rc ? 1000 + rc : 0;
    // Closed even when the stamp failed; a close error then replaces the stamp's status.
    int closed = DOSClose(handle);
    if (closed != 0) status = closed;
  });
}
