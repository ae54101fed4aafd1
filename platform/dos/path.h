// Drives and DOS paths on the host: the drive table, path resolution, 8.3 names, wildcards,
// and the one table from host errors to DOS error numbers.
#pragma once
#include <string>
#include <vector>

namespace dos {

// DOS error numbers the system tests.
enum DosError {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpen = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosInsufficientMemory = 8,
  kDosInvalidAccess = 12,
  kDosInvalidData = 13,
  kDosInvalidDrive = 15,
  kDosNotSameDevice = 17,
  kDosNoMoreFiles = 18,
  kDosWriteProtect = 19,
  kDosNotReady = 21,
  kDosSeekError = 25,
  kDosWriteFault = 29,
  kDosReadFault = 30,
  kDosGeneralFailure = 31,
  kDosSharingViolation = 32,
  kDosLockViolation = 33,
  kDosDiskFull = 39,  // the extended DOS error for a full disk
  kDosFileExists = 80,
};

struct Drive {
  char letter = 0;         // upper-case A..Z
  std::string root;        // host folder, absolute, no trailing '/'
  bool remote = false;     // network drive for the remote-drive test
  long floppyKB = 0;       // > 0: diskette drive of this capacity
};

// The drive table from KELBRY_DRIVES ("C=/srv/c;F=/srv/f,remote;A=/srv/a,floppy=1440").
// Read at first use; ReloadDriveTable() reads the setting again (tests change it).
const std::vector<Drive>& DriveTable();
void ReloadDriveTable();
const Drive* FindDrive(char letter);

// The current drive (1 = A) and directory ("C:\APPS\QV", no trailing '\' except at the root),
// both the host working directory seen through the table. 0 / empty when it lies on no drive.
int CurrentDrive();
std::string CurrentDir();

// The drive a path without a drive letter lies on: the current drive, or the table's first
// drive when the working directory lies on none (as Resolve takes it); 0 with an empty table.
int WorkingDrive();

// Resolves a DOS path (drive letter optional, '\' or '/' separators, any case) to a host path.
// Each existing component is matched case-insensitively through its 8.3 form; a component
// that does not exist yet becomes its upper-case 8.3 form. A missing directory on the way is
// DOS error 3; a drive not in the table is 15 (a missing diskette folder: 21); a path that
// would leave its drive's folder ('..' above the root, a link outward) is 3.
// Returns 0 or the DOS error; host is set only on success.
int Resolve(const std::string& dosPath, std::string& host);

// The same, and reports the drive the path lies on (1 = A).
int Resolve(const std::string& dosPath, std::string& host, int& drive);

// Upper-case 8.3 form of one name as DOS stored it ("longname.text" -> "LONGNAME.TEX").
std::string Name83(const std::string& name);

// DOS wildcard match of an 8.3 name against a pattern ("*.DAT", "??FDSC01", "A*").
// Both sides are compared in their upper-case 8.3 form; a pattern without a dot matches
// names without an extension only (as "NAME" does in DOS), "*" alone or "*.*" matches all.
bool WildMatch(const std::string& pattern, const std::string& name);

// Whether a text is usable as part of a DOS file name (no wildcards, separators, blanks,
// control or reserved characters).
bool IsValidNamePart(const std::string& text);

// Host errno to DOS error number: the one table.
int FromErrno(int err);

}  // namespace dos
