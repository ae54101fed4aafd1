// Names and wildcards as DOS took them, at every entry point of the file calls: resolution,
// open, create, search, delete and the numbered files give the same answer for one name.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/device/critical_error.h"
#include "platform/dos/basicfile.h"
#include "platform/dos/files.h"
#include "platform/dos/path.h"
#include "platform/dos/search.h"
#include "tests/support/testenv.h"

namespace {

constexpr int kNotFound = dos::kDosFileNotFound;
constexpr int kNoPath = dos::kDosPathNotFound;
constexpr int kDenied = dos::kDosAccessDenied;

std::set<std::string> HostNames(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename());
  return out;
}

std::string FirstFound(const std::string& spec, int& err) {
  dos::DirSearch s;
  std::string rec;
  err = s.First(spec, 0, rec);
  if (err) return "";
  std::string n = rec.substr(dos::kFindNameOffset);
  return n.substr(0, n.find('\0'));
}

TEST(DosNames, EveryEntryPointGivesDosAnswer) {
  testenv::TempDrives drives;
  dos::ResetHandles();
  basic::ResetBasicFiles();
  device::ResetCriticalState();
  // target: the host name the name resolves to, "dev:" + the device, or "" when refused.
  // found: what a search for the name finds first. basic: OPEN FOR INPUT of the name.
  struct Case {
    std::string name;
    int resolve; std::string target;
    int open, create;
    int search; std::string found;
    int del, basic;
  };
  const std::string ctl = std::string("A\x01") + "B";
  const Case cases[] = {
      {"ABC.DAT", 0, "ABC.DAT", 0, 0, 0, "ABC.DAT", 0, 0},
      {"abc.dat", 0, "ABC.DAT", 0, 0, 0, "ABC.DAT", 0, 0},
      {"ABC     .DAT", 0, "ABC.DAT", 0, 0, 0, "ABC.DAT", 0, 0},  // blank padding before the dot
      {"ABC .DAT", 0, "ABC.DAT", 0, 0, 0, "ABC.DAT", 0, 0},
      {"ABC.DAT  ", 0, "ABC.DAT", 0, 0, 0, "ABC.DAT", 0, 0},
      {"NOEXT ", 0, "NOEXT", 0, 0, 0, "NOEXT", 0, 0},
      {"NOEXT.", 0, "NOEXT", 0, 0, 0, "NOEXT", 0, 0},
      {"LONGNAMEX.TEXT", 0, "LONGNAME.TEX", kNotFound, 0, kNotFound, "", 0, 53},
      // "*" is eight '?' and a blank extension: names without an extension only.
      {"*", kNoPath, "", kNotFound, kNoPath, 0, "NOEXT", kNotFound, 64},
      {"*.", kNoPath, "", kNotFound, kNoPath, 0, "NOEXT", kNotFound, 64},
      {"*.*", kNoPath, "", kNotFound, kNoPath, 0, "ABC.DAT", kNotFound, 64},
      {"A*.D*", kNoPath, "", kNotFound, kNoPath, 0, "ABC.DAT", kNotFound, 64},
      {"?????", kNoPath, "", kNotFound, kNoPath, 0, "NOEXT", kNotFound, 64},
      // Names DOS refuses.
      {"NAME..", kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 64},
      {"A.B.C", kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 64},
      {".DAT", kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 64},
      {"A B.DAT", kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 64},
      {"A<B", kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 64},
      {"A|B", kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 64},
      {"A;B", kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 64},
      {"A,B", kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 64},
      {"A=B", kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 64},
      {"A[B].X", kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 64},
      {"A\"B", kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 64},
      {"A+B", kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 64},
      {ctl, kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 64},
      // Devices, in any directory that exists and with any extension.
      {"NUL", 0, "dev:NUL", 0, 0, 0, "NUL", kDenied, 0},
      {"nul.dat", 0, "dev:NUL", 0, 0, 0, "NUL", kDenied, 0},
      {"NUL ", 0, "dev:NUL", 0, 0, 0, "NUL", kDenied, 0},
      {"C:\\SUB\\NUL", 0, "dev:NUL", 0, 0, 0, "NUL", kDenied, 0},
      {"C:\\NODIR\\NUL", kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 76},
      {"NUL\\X.DAT", kNoPath, "", kNoPath, kNoPath, kNoPath, "", kNoPath, 76},
      {"CON", 0, "dev:CON", 0, 0, 0, "CON", kDenied, 0},
      {"PRN.TXT", 0, "dev:LPT1", -1, -1, 0, "PRN", kDenied, -1},
      {"AUX", 0, "dev:COM1", -1, -1, 0, "AUX", kDenied, -1},
      {"LPT3", 0, "dev:LPT3", -1, -1, 0, "LPT3", kDenied, -1},
      {"COM4.", 0, "dev:COM4", -1, -1, 0, "COM4", kDenied, -1},
      {"LPT1:", 0, "dev:LPT1", -1, -1, 0, "LPT1", kDenied, -1},
      {"COM5", 0, "COM5", kNotFound, 0, kNotFound, "", 0, 53},
      {"LPT4.DAT", 0, "LPT4.DAT", kNotFound, 0, kNotFound, "", 0, 53},
      {"NULL", 0, "NULL", kNotFound, 0, kNotFound, "", 0, 53},
  };
  const std::set<std::string> fixture = {"ABC.DAT", "NOEXT", "SUB"};
  for (const auto& c : cases) {
    std::filesystem::remove_all(drives.c());
    testenv::WriteFile(drives.c() + "/ABC.DAT", "abc");
    testenv::WriteFile(drives.c() + "/NOEXT", "n");
    std::filesystem::create_directories(drives.c() + "/SUB");

    std::string host, device;
    int drive = 0;
    EXPECT_EQ(dos::Resolve(c.name, host, drive, device), c.resolve) << c.name;
    if (c.resolve == 0) {
      EXPECT_EQ(device.empty() ? host : "dev:" + device,
                device.empty() ? drives.c() + "/" + c.target : c.target)
          << c.name;
    }

    int h = 0;
    if (c.open >= 0) {
      EXPECT_EQ(dos::OpenHandle(c.name, 0, h), c.open) << c.name;
      if (c.open == 0) dos::CloseHandle(h);
    }
    int err = 0;
    EXPECT_EQ(FirstFound(c.name, err), c.found) << c.name;
    EXPECT_EQ(err, c.search) << c.name;
    if (c.basic >= 0) {
      EXPECT_EQ(basic::Open(c.name, 1, basic::Mode::Input), c.basic) << c.name;
      basic::Close(1);
    }
    if (c.create >= 0 && c.target != "dev:CON") {
      EXPECT_EQ(dos::CreateHandle(c.name, 0, h), c.create) << c.name;
      if (c.create == 0) {
        size_t put = 0;
        EXPECT_EQ(dos::WriteHandle(h, "new", 3, put), 0) << c.name;
        EXPECT_EQ(put, 3u) << c.name;
        dos::CloseHandle(h);
      }
    }
    // Nothing but the name DOS meant was made: no second ABC.DAT, no file named NUL.
    std::set<std::string> want = fixture;
    if (c.create == 0 && c.target.rfind("dev:", 0) != 0) want.insert(c.target);
    EXPECT_EQ(HostNames(drives.c()), want) << c.name;

    EXPECT_EQ(dos::DeleteFile(c.name), c.del) << c.name;
  }
}

TEST(DosNames, DevicesReachTheDeviceLayer) {
  testenv::TempDrives drives;
  dos::ResetHandles();
  basic::ResetBasicFiles();
  device::ResetCriticalState();
  const std::string lpt1 = drives.root() + "/printer.out";
  testenv::ScopedEnv port("KELBRY_LPT1", lpt1);
  testenv::ScopedEnv com3("KELBRY_COM3", "\x01");

  // NUL takes everything and gives nothing.
  int h = 0;
  ASSERT_EQ(dos::CreateHandle("C:\\SUB\\NUL.TXT", 0, h), kNoPath);  // no such directory
  ASSERT_EQ(dos::CreateHandle("NUL.TXT", 0, h), 0);
  size_t n = 0;
  EXPECT_EQ(dos::WriteHandle(h, "gone", 4, n), 0);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(dos::HandlePath(h), "");
  dos::CloseHandle(h);
  ASSERT_EQ(dos::OpenHandle("nul", 0, h), 0);
  char buf[4];
  EXPECT_EQ(dos::ReadHandle(h, buf, sizeof buf, n), 0);
  EXPECT_EQ(n, 0u);
  dos::CloseHandle(h);

  // PRN is LPT1, which its setting sends to a host file; each open writes at its end.
  for (const char* name : {"PRN", "LPT1.LST", "lpt1:"}) {
    ASSERT_EQ(dos::CreateHandle(name, 0, h), 0) << name;
    EXPECT_EQ(dos::WriteHandle(h, "x", 1, n), 0);
    dos::CloseHandle(h);
  }
  ASSERT_EQ(basic::Open("PRN", 1, basic::Mode::Output), 0);
  EXPECT_EQ(basic::PrintLine(1, "line"), 0);
  EXPECT_EQ(basic::Close(1), 0);
  EXPECT_EQ(testenv::ReadFile(lpt1), "xxxline\r\n");
  EXPECT_EQ(dos::OpenHandle("PRN", 0, h), kDenied);  // a printer is not read

  // A port without a setting is not ready, raised as a device error of that port.
  EXPECT_EQ(dos::CreateHandle("COM3", 0, h), device::DosErrorOfCritical(device::kCritNotReady));
  EXPECT_EQ(device::LastDevice().code, device::kCritNotReady);
  EXPECT_EQ(device::LastDevice().device, "COM3");
  EXPECT_EQ(basic::Open("COM3", 1, basic::Mode::Output), basic::kErrDiskNotReady);

  int attr = 0;
  EXPECT_EQ(dos::GetAttributes("NUL", attr), 0);
  EXPECT_EQ(attr, dos::kAttrDevice);
  EXPECT_EQ(dos::SetAttributes("NUL", 0), kDenied);
  EXPECT_EQ(basic::Kill("NUL"), basic::kErrPermissionDenied);
  std::string host;
  EXPECT_EQ(dos::Resolve("NUL", host), kDenied);  // a caller that wants files gets none
  EXPECT_EQ(HostNames(drives.c()), std::set<std::string>{});
}

}  // namespace
