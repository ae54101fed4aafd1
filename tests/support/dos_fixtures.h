// Fixtures for the DOS file tests: an installation with a diskette drive A beside C and F,
// and host files with chosen local modification times.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/dos/path.h"
#include "tests/support/testenv.h"

namespace testenv {

// Drives C (local), F (remote) and A, a diskette drive of capacityKB; A's folder ROOT/a exists
// only when inserted.
class FloppyDrives {
 public:
  FloppyDrives(long capacityKB, bool inserted)
      : env_("KELBRY_DRIVES", "C=" + drives_.c() + ";F=" + drives_.f() + ",remote;A=" +
                                  drives_.root() + "/a,floppy=" + std::to_string(capacityKB)) {
    if (inserted) std::filesystem::create_directories(a());
    dos::ReloadDriveTable();
  }
  std::string a() const { return drives_.root() + "/a"; }
  std::string c() const { return drives_.c(); }
  std::string f() const { return drives_.f(); }

 private:
  TempDrives drives_;
  ScopedEnv env_;
};

// Sets a host file's modification time to the local time given.
inline void SetLocalMTime(const std::string& host, int year, int month, int day, int hour, int min,
                          int sec) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = min;
  tm.tm_sec = sec;
  tm.tm_isdst = -1;
  struct timespec ts[2];
  ts[0].tv_sec = ts[1].tv_sec = mktime(&tm);
  ts[0].tv_nsec = ts[1].tv_nsec = 0;
  utimensat(AT_FDCWD, host.c_str(), ts, 0);
}

inline std::uint16_t DosDate(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
inline std::uint16_t DosTime(int hour, int min, int sec) {
  return static_cast<std::uint16_t>((hour << 11) | (min << 5) | (sec / 2));
}

}  // namespace testenv
