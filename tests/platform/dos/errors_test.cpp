/*
 * Checks that host errno values translate to the DOS error of the same meaning, with zero staying
 * zero. Several host errors can share one DOS error: ENOTDIR, ELOOP and ENAMETOOLONG all report a
 * missing path. EPROTO has no closer DOS meaning and ends as a general failure.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/dos/path.h"

namespace {

TEST(DosErrors, HostErrorsMapToTheDosErrorOfTheirMeaning) {
  struct Case { int err; int dos; };
  const Case cases[] = {
      {0, 0},
      {ENOENT, dos::kDosFileNotFound},
      {ENOTDIR, dos::kDosPathNotFound},
      {ELOOP, dos::kDosPathNotFound},
      {ENAMETOOLONG, dos::kDosPathNotFound},
      {EMFILE, dos::kDosTooManyOpen},
      {EACCES, dos::kDosAccessDenied},
      {EISDIR, dos::kDosAccessDenied},
      {EBADF, dos::kDosInvalidHandle},
      {EXDEV, dos::kDosNotSameDevice},
      {ENOSPC, dos::kDosDiskFull},
      {EFBIG, dos::kDosDiskFull},
      {EROFS, dos::kDosWriteProtect},
      {EIO, dos::kDosReadFault},
      {ENXIO, dos::kDosNotReady},
      {ENOMEDIUM, dos::kDosNotReady},
      {EBUSY, dos::kDosSharingViolation},
      {EAGAIN, dos::kDosLockViolation},
      {EEXIST, dos::kDosFileExists},
      {EPROTO, dos::kDosGeneralFailure},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::FromErrno(c.err), c.dos) << "errno " << c.err;
}

}  // namespace
