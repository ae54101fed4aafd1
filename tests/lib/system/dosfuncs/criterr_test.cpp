/*
 * Checks how device errors and DOS error codes turn into the error numbers a program sees. Arming
 * installs a critical error handler and clears the old code, CallDos runs one call under it, and
 * disarming puts the previous handler back. An error raised meanwhile is translated and recorded,
 * and CallDos reports whether the program should resume at its error branch or deal with the
 * returned code itself. The recorded code is global, so it lasts from one step to the next until
 * something replaces or clears it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "fixture.h"
#include "lib/system/criterr.h"

namespace {

// Raises the error directly in the device layer, as a failing drive would. What the handler makes
// of it comes back as the result of the call under test.
int RaiseCode(int code, int extended = 0) {
  device::CriticalError e;
  e.code = code;
  e.extendedError = extended;
  e.device = "A:";
  return device::RaiseCriticalError(e);
}

TEST(CritErr, Translations) {
  struct Case { int in; int out; };
  // Zero is a real error in this table, giving 70, while in the DOS table below it means success.
  // The codes 13 and 200 show the fallback to 127.
  const Case critical[] = {{0, 70}, {1, 68}, {2, 71}, {7, 72}, {9, 27}, {10, 25}, {11, 57},
                           {12, 57}, {13, 127}, {200, 127}};
  for (const auto& c : critical) EXPECT_EQ(TranslateCriticalCode(c.in), c.out) << c.in;
  // The two tables must not be mixed up: 2 gives 71 as a critical code but 53 as a DOS code.
  const Case dosCodes[] = {{0, 0},   {1, 127}, {2, 53},  {3, 76},  {4, 78},  {5, 75},  {6, 52},
                           {15, 77}, {17, 74}, {18, 53}, {19, 64}, {21, 61}, {22, 67}, {27, 83},
                           {30, 85}, {31, 86}, {32, 87}, {33, 127}, {40, 127}};
  for (const auto& c : dosCodes) EXPECT_EQ(TranslateDosCode(c.in), c.out) << c.in;
}

TEST(CritErr, ArmingClearsAnEarlierCodeAndDisarmingKeepsIt) {
  ProgramState st;
  RecordDosError(2);
  EXPECT_EQ(CritErrorOccurred(), -1);
  EXPECT_EQ(CritErrorCode(), 53);
  ArmCriticalError(false);
  EXPECT_EQ(CritErrorOccurred(), 0);
  EXPECT_EQ(CritErrorCode(), 0);
  RecordDosError(40);
  // Disarming leaves the code alone, so a caller can take the handler down first and look at the
  // error afterwards.
  DisarmCriticalError();
  EXPECT_EQ(CritErrorCode(), 127);
  int code = 0;
  // Storing 0 also withdraws the occurred flag, so no separate reset is needed.
  SetCritErrorCode(code);
  EXPECT_EQ(CritErrorOccurred(), 0);
}

// Does nothing; the test only recognises it by its address.
void Outer(const device::CriticalError&) {}

TEST(CritErr, TheHandlerRecordsAndPutsThePreviousOneBack) {
  ProgramState st;
  // Installed before arming, so that disarming has a previous handler to restore. The last line of
  // the test finds it by replacing it.
  device::SetCriticalHandler(&Outer);
  ArmCriticalError(true);
  struct Case { int code; int extended; int recorded; };
  // A general failure does not say what went wrong, so there the extended error decides: 32 is
  // recorded as 86 and 33 as 85.
  const Case cases[] = {
      {device::kCritWriteProtected, 0, 70},
      {device::kCritNotReady, 0, 71},
      {device::kCritReadFault, 0, 57},
      {device::kCritGeneralFailure, 32, 86},  // sharing violation
      {device::kCritGeneralFailure, 33, 85},  // lock violation
  };
  for (const auto& c : cases) {
    DosCallResult r = CallDos([&] { return RaiseCode(c.code, c.extended); });
    EXPECT_TRUE(r.resume) << c.code;
    EXPECT_NE(r.result, 0);
    EXPECT_EQ(CritErrorCode(), c.recorded) << c.code << "/" << c.extended;
    // The flag is cleared: the next call without a device error comes back as it is.
    r = CallDos([] { return 2; });
    EXPECT_FALSE(r.resume);
    EXPECT_EQ(r.result, 2);
  }
  DisarmCriticalError();
  EXPECT_EQ(device::SetCriticalHandler(nullptr), &Outer);
}

TEST(CritErr, WithoutAResumePointTheFailureComesBack) {
  ProgramState st;
  // False arms the handler without a resume point, so the caller must check the result itself.
  ArmCriticalError(false);
  DosCallResult r = CallDos([] { return RaiseCode(device::kCritNotReady); });
  EXPECT_FALSE(r.resume);
  // DOS reports critical codes to the caller raised by 19, so not ready, code 2, comes back as 21.
  // The recorded number is still 71.
  EXPECT_EQ(r.result, 21);
  EXPECT_EQ(CritErrorCode(), 71);
  DisarmCriticalError();
}

TEST(CritErr, HostDeviceErrorsOfAPlatformCallReachTheHandler) {
  ProgramState st;
  ArmCriticalError(true);
  struct Case { int err; bool writing; int recorded; };
  // EIO alone does not tell the direction, so the writing flag chooses between read fault 57 and
  // write fault 25.
  const Case cases[] = {
      {EROFS, true, 70},       // a write-protected diskette
      {ENOMEDIUM, false, 71},  // no diskette in the drive
      {EIO, false, 57},
      {EIO, true, 25},
  };
  for (const auto& c : cases) {
    DosCallResult r = CallDos([&] { return dos::HostFailure(c.err, "A:\\X.DAT", c.writing); });
    EXPECT_TRUE(r.resume) << c.err;
    EXPECT_EQ(CritErrorCode(), c.recorded) << c.err;
    // The device name is the drive part of the path that was passed, A: from A:\X.DAT.
    EXPECT_EQ(device::LastDevice().device, "A:");
  }
  // Not a device error: the call's DOS error comes back for the caller to record.
  DosCallResult r = CallDos([] { return dos::HostFailure(ENOSPC, "A:\\X.DAT", true); });
  EXPECT_FALSE(r.resume);
  EXPECT_EQ(r.result, dos::kDosDiskFull);
  DisarmCriticalError();
}

TEST(CritErr, PlatformErrorsAreRecordedByTheirMeaning) {
  struct Case { int dos; int recorded; };
  // These codes need their own translation. Not ready is 21 here and is recorded as 71, whereas
  // TranslateDosCode reads 21 as 61.
  const Case cases[] = {
      {dos::kDosFileNotFound, 53},  {dos::kDosPathNotFound, 76},  {dos::kDosAccessDenied, 75},
      {dos::kDosTooManyOpen, 78},   {dos::kDosWriteProtect, 70},  {dos::kDosNotReady, 71},
      {dos::kDosReadFault, 57},     {dos::kDosWriteFault, 25},    {dos::kDosDiskFull, 61},
      {dos::kDosSharingViolation, 86}, {dos::kDosLockViolation, 85}, {dos::kDosFileExists, 58},
  };
  for (const auto& c : cases) {
    RecordPlatformError(c.dos);
    EXPECT_EQ(CritErrorCode(), c.recorded) << c.dos;
  }
}

TEST(CritErr, Refinements) {
  testenv::TempDrives drives;
  ProgramState st;
  testenv::WriteFile(drives.c() + "/RO.DAT", "x");
  ASSERT_EQ(dos::SetAttributes("RO.DAT", dos::kAttrReadOnly), 0);
  testenv::WriteFile(drives.c() + "/RW.DAT", "x");
  std::filesystem::create_directories(drives.c() + "/SUB");

  // Only 5, access denied, is refined by looking at the path: a missing directory gives 22, a
  // read-only file 32, and an ordinary file leaves 5. A 2 passes through even for the read-only
  // file.
  EXPECT_EQ(RefineCreateError(5, "NODIR\\X.DAT"), 22);
  EXPECT_EQ(RefineCreateError(5, "RO.DAT"), 32);
  EXPECT_EQ(RefineCreateError(5, "RW.DAT"), 5);
  EXPECT_EQ(RefineCreateError(2, "RO.DAT"), 2);
  EXPECT_EQ(RefineMkdirError(5, "SUB"), 20);
  EXPECT_EQ(RefineMkdirError(5, "NEWDIR"), 5);
  // The second argument is the extended error. A sharing violation, 32, turns 5 into 31, which
  // TranslateDosCode maps to 86; a lock violation, 33, gives 30 and then 85.
  EXPECT_EQ(RefineShareError(5, 32), 31);
  EXPECT_EQ(RefineShareError(5, 33), 30);
  EXPECT_EQ(RefineShareError(5, 2), 5);
  EXPECT_EQ(RefineShareError(2, 32), 2);
  // A 1 becomes 29 whatever the extended error is. For 6 the extended error decides between 30 and
  // plain 5.
  EXPECT_EQ(RefineLockError(1, 0), 29);
  EXPECT_EQ(RefineLockError(6, 33), 30);
  EXPECT_EQ(RefineLockError(6, 2), 5);
}

}  // namespace
