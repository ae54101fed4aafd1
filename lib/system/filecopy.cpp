#include "lib/system/filecopy.h"

#include <cstdint>
#include <new>

#include "lib/system/criterr.h"
#include "lib/system/guard.h"  // the run-time error numbers
#include "platform/dos/files.h"
#include "platform/dos/hostinfo.h"
#include "platform/dos/path.h"

namespace {

constexpr std::size_t kMinBuffer = 65;
constexpr std::size_t kMaxName = 64;
// DOS-style codes the copy records itself.
constexpr int kCodeBadName = 19;
constexpr int kCodeDiskFull = 21;
constexpr int kCodeBufferTooSmall = 27;

struct Copy {
  const std::string& source;
  const std::string& target;
  std::string& buffer;
  int stage = 0;
  int src = 0;
  int dst = 0;
  bool complete = false;  // every byte reached the target
};

bool SameFile(const std::string& a, const std::string& b) { return dos::SameHostFile(a, b); }

// Returns true when the call failed; a device error is already recorded by the handler.
bool Failed(const DosCallResult& r) {
  if (r.resume) return true;
  if (r.result) {
    RecordPlatformError(r.result);
    return true;
  }
  return false;
}

void Run(Copy& c) {
  c.stage = 0;
  if (c.buffer.size() < kMinBuffer) {
    RecordDosError(kCodeBufferTooSmall);
    return;
  }
  c.stage = 1;
  if (c.source.empty() || c.source.size() > kMaxName) {
    RecordDosError(kCodeBadName);
    return;
  }
  if (Failed(CallDos([&] { return dos::OpenHandle(c.source, 0, c.src); }))) return;
  std::uint16_t date = 0, time = 0;
  if (Failed(CallDos([&] { return dos::GetHandleDateTime(c.src, date, time); }))) return;

  c.stage = 2;
  if (c.target.empty() || c.target.size() > kMaxName) {
    RecordDosError(kCodeBadName);
    return;
  }
  // Creating the target would empty a source that is the same file.
  if (SameFile(c.source, c.target)) {
    RecordDosError(dos::kDosAccessDenied);
    return;
  }
  DosCallResult r = CallDos([&] { return dos::CreateHandle(c.target, 0, c.dst); });
  if (r.resume) return;
  if (r.result == dos::kDosAccessDenied) {
    RecordDosError(RefineCreateError(r.result, c.target));
    return;
  }
  if (Failed(r)) return;

  for (;;) {
    std::size_t got = 0;
    r = CallDos([&] { return dos::ReadHandle(c.src, c.buffer.data(), c.buffer.size(), got); });
    if (r.resume || r.result) {
      // A read error is the source's, and the target holds only part of it.
      c.stage = 1;
      Failed(r);
      return;
    }
    if (got == 0) {
      c.complete = true;
      Failed(CallDos([&] { return dos::SetHandleDateTime(c.dst, date, time); }));
      return;
    }
    std::size_t put = 0;
    if (Failed(CallDos([&] { return dos::WriteHandle(c.dst, c.buffer.data(), got, put); }))) return;
    if (put < got) {
      c.stage = 3;
      RecordDosError(kCodeDiskFull);
      return;
    }
  }
}

void CleanUp(Copy& c) {
  if (c.dst) {
    DosCallResult r = CallDos([&] { return dos::CloseHandle(c.dst); });
    c.dst = 0;
    if (r.resume || r.result) {
      // What the close could not write is lost: the target is not a copy.
      if (!r.resume && CritErrorOccurred() == 0) RecordPlatformError(r.result);
      if (c.complete) c.stage = 2;
      c.complete = false;
    }
    if (c.stage == 3) c.stage = 2;
    if (!c.complete) dos::DeleteFile(c.target);
  }
  if (c.src) {
    dos::CloseHandle(c.src);
    c.src = 0;
  }
}

}  // namespace

void CopyFile(const std::string& source, const std::string& target, std::string& buffer, int& stage) {
  // The clean-up below is the resume point of a device error. Ctrl-Break checking and the
  // keyboard's type-ahead have no part in a copy here.
  ArmCriticalError(true);
  Copy c{source, target, buffer};
  try {
    Run(c);
  } catch (const std::bad_alloc&) {
    int code = kErrOutOfMemory;
    SetCritErrorCode(code);
  } catch (...) {
    int code = kErrInternal;
    SetCritErrorCode(code);
  }
  CleanUp(c);
  stage = c.stage;
  DisarmCriticalError();
}
