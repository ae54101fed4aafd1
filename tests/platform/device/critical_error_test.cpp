/*
 * Checks how host device errors become critical error codes, how those become DOS error numbers,
 * and how raising one records it and calls the installed handler. The handler and the last error
 * are process-wide state, cleared by the reset call.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "platform/device/critical_error.h"

namespace {

// The handler is a plain function pointer without a context argument, so what it receives has to
// be collected in a global.
std::vector<device::CriticalError> g_seen;
void Collect(const device::CriticalError& e) { g_seen.push_back(e); }
void Other(const device::CriticalError&) {}

TEST(CriticalError, HostDeviceErrorsAndTheDosErrorTheCallThenReports) {
  struct Case { int err; bool writing; int code; int dos; };
  // EIO needs the direction to be told apart: a read gives 30, a write 29. A code of -1 means no
  // critical error, and the DOS number of such a row is not compared.
  const Case cases[] = {
      {EROFS, true, device::kCritWriteProtected, 19},
      {ENOMEDIUM, false, device::kCritNotReady, 21},
      {ENXIO, false, device::kCritNotReady, 21},
      {EIO, false, device::kCritReadFault, 30},
      {EIO, true, device::kCritWriteFault, 29},
      {ENOSPC, true, -1, 0},  // a full disk is a short write, not a device error
      {ENOENT, false, -1, 0},
  };
  for (const auto& c : cases) {
    int code = device::CriticalCodeFromErrno(c.err, c.writing);
    EXPECT_EQ(code, c.code) << "errno " << c.err;
    if (code >= 0) {
      EXPECT_EQ(device::DosErrorOfCritical(code), c.dos) << "errno " << c.err;
    }
  }
  EXPECT_EQ(device::DosErrorOfCritical(40), 31);  // beyond the known codes: general failure
}

TEST(CriticalError, RaiseCallsTheInstalledHandlerAndKeepsTheLastDeviceError) {
  device::ResetCriticalState();
  g_seen.clear();
  device::CriticalError nr;
  nr.code = device::kCritNotReady;
  nr.device = "A:";
  EXPECT_EQ(device::RaiseCriticalError(nr), 21);  // no handler: only kept
  EXPECT_TRUE(g_seen.empty());
  EXPECT_EQ(device::LastDevice().code, device::kCritNotReady);
  EXPECT_EQ(device::LastDevice().device, "A:");

  EXPECT_EQ(device::SetCriticalHandler(&Collect), nullptr);
  device::CriticalError share;
  share.code = device::kCritGeneralFailure;
  share.extendedError = 32;
  share.device = "F:";
  // An extended error that is set becomes the returned number, here 32.
  EXPECT_EQ(device::RaiseCriticalError(share), 32);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].extendedError, 32);
  EXPECT_EQ(g_seen[0].device, "F:");
  // Installing a handler returns the previous one, so a caller can put it back.
  EXPECT_EQ(device::SetCriticalHandler(&Other), &Collect);
  device::ResetCriticalState();
  EXPECT_EQ(device::SetCriticalHandler(nullptr), nullptr);
  EXPECT_EQ(device::LastDevice().code, -1);
}

}  // namespace
