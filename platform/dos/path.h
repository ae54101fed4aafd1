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
// Every name on the way is taken as DOS took it (DosName): one that DOS refuses is 3, and so is
// a device name ("NUL", "LPT1.TXT") as a directory.
// Returns 0 or the DOS error; host is set only on success.
int Resolve(const std::string& dosPath, std::string& host);

// The same, and reports the drive the path lies on (1 = A). A path whose last name is a device
// name is refused with 5: DOS gave the device, not a file.
int Resolve(const std::string& dosPath, std::string& host, int& drive);

// The same for the calls that reach devices as DOS did: when the last name is a device name
// (in an existing directory of a drive, or alone; "LPT1:" with its colon too), device is set to
// the device (platform/device: "NUL", "CON", "LPT1", "COM1", ...), host stays empty and 0 is
// returned. Otherwise device is cleared.
int Resolve(const std::string& dosPath, std::string& host, int& drive, std::string& device);

// One name (no directory) as DOS took it: base and extension cut to 8 and 3 characters, the
// blanks that pad each dropped ("ABC     .DAT", "ABC .DAT" are ABC.DAT; "NOEXT " is NOEXT),
// upper case. DOS refused an empty base, a second dot ("A.B.C", "NAME.."), a blank inside a
// part, control characters and the characters " / \ [ ] : | < > + = ; , : then false. With
// wildcards '?' stays and '*' fills the rest of its part with '?'; without, both are refused.
bool DosName(const std::string& name, bool wildcards, std::string& base, std::string& ext);

// Upper-case 8.3 form of one host name as DOS would show it ("longname.text" ->
// "LONGNAME.TEX", "abc .dat" -> "ABC.DAT").
std::string Name83(const std::string& name);

// Whether DOS could name a host entry at all: its 8.3 form is a name DOS takes and no device.
bool DosCanName(const std::string& hostName);

// DOS wildcard match of a name against a pattern ("*.DAT", "??FDSC01", "A*"), as find-first
// matched: the pattern becomes the eleven characters of a name template (DosName), each '?'
// matching any character of the name's blank-padded 8.3 form. So a pattern without a dot
// matches names without an extension only, "*" as well (it is "????????" and a blank
// extension); "*.*" matches all. A pattern DOS refuses matches nothing.
bool WildMatch(const std::string& pattern, const std::string& name);

// The eleven characters of a search pattern's name template ("*.DAT" -> "????????DAT");
// false for a pattern DOS refuses. "." and ".." stand as they are.
bool NameTemplate(const std::string& pattern, std::string& tmpl);

// Whether a text is usable as part of a DOS file name (no wildcards, separators, blanks,
// control or reserved characters).
bool IsValidNamePart(const std::string& text);

// Host errno to DOS error number: the one table.
int FromErrno(int err);

}  // namespace dos
