// BASIC-style numbered files over the drive table: OPEN/CLOSE by file number, sequential
// input/output/append (LINE INPUT, PRINT # with CR LF), random records and binary access
// (GET/PUT at a position), EOF/LOF/SEEK, KILL. Every call returns 0 or a BASIC run-time error
// number; host errors reach those numbers through one table (ErrorFromDos).
//
// File numbers are 1 to 255 and belong to the process (state in one struct, reset by
// ResetBasicFiles). Names are DOS paths and go through dos::Resolve; a device name ("NUL",
// "PRN", "LPT1:") opens the device (platform/device) and is never locked. OPEN and KILL go
// along the resolved path again (WalkToEntry), so no link is followed that was not checked.
//
// Sharing: locks are advisory (flock) and hold between the system's own processes only.
// An exclusive open (ShareExclusive) takes an exclusive lock and fails with 70 while any other
// open of the file holds a lock; every other open takes a shared lock, so it fails only while
// an exclusive open holds the file. Deny-read and deny-write are kept as shared opens.
#pragma once
#include <string>
#include <vector>

namespace basic {

// BASIC run-time error numbers the numbered files return.
enum RunTimeError {
  kOk = 0,
  kErrBadFileNumber = 52,
  kErrFileNotFound = 53,
  kErrBadFileMode = 54,
  kErrFileAlreadyOpen = 55,
  kErrDeviceIO = 57,
  kErrFileExists = 58,
  kErrBadRecordLength = 59,
  kErrDiskFull = 61,
  kErrInputPastEnd = 62,
  kErrBadRecordNumber = 63,
  kErrBadFileName = 64,
  kErrTooManyFiles = 67,
  kErrDeviceUnavailable = 68,
  kErrPermissionDenied = 70,
  kErrDiskNotReady = 71,
  kErrPathFileAccess = 75,
  kErrPathNotFound = 76,
};

enum class Mode { Input, Output, Append, Random, Binary };

// ACCESS clause. Default: Input reads, Output/Append write; Random/Binary try read and write,
// then read only (as BASIC did on a read-only file).
enum class Access { Default, Read, Write, ReadWrite };

// Sharing clause (see the note at the top).
enum class Share { Default, Exclusive, DenyWrite, DenyRead, Shared };

constexpr int kMaxFileNo = 255;
constexpr int kDefaultRecLen = 128;  // random files without a record length

// The lowest file number not in use (FREEFILE); 0 when all 255 are taken.
int FreeFile();

// OPEN name FOR mode ACCESS access share AS #fileNo LEN = recLen.
// recLen applies to Random (<= 0: 128); other modes ignore it.
// Input and read-only Random/Binary need an existing file (53); Output truncates or creates;
// Append, and Random/Binary with write access, create a missing file. Append starts at the end.
// Errors: 52 fileNo outside 1..255, 55 fileNo in use, 64 bad name (empty, wildcards, characters
// DOS refuses), 76 missing directory, 68 unknown drive, 71 drive not ready, 70 refused by the
// host or by another open's lock, 75 a directory, 67 no descriptor left.
int Open(const std::string& dosPath, int fileNo, Mode mode, Access access = Access::Default,
         Share share = Share::Default, int recLen = 0);

// CLOSE #fileNo. A number that is not open is no error (as BASIC). Returns 0 or the host's
// error on the final flush.
int Close(int fileNo);
// CLOSE: every open file of the process.
void CloseAll();
// Closes everything and forgets all numbers; program start-up calls it.
void ResetBasicFiles();

bool IsOpen(int fileNo);
std::vector<int> OpenFileNumbers();        // ascending
std::string FileName(int fileNo);          // the DOS name given to Open; empty when not open
std::string HostName(int fileNo);          // the resolved host path; empty when not open
Mode FileMode(int fileNo);                 // meaningful only when open

// LINE INPUT #fileNo: the next line without its end. A line ends at CR (an LF right after it is
// skipped) or at a lone LF; code 26 (Ctrl-Z) ends the file. 62 when nothing is left,
// 54 on a file not open for Input.
int LineInput(int fileNo, std::string& line);

// PRINT #fileNo, text; (no line end) and PRINT #fileNo, text (CR LF appended).
// Output/Append files only (54 otherwise); 61 disk full, 57 other write failures.
int Print(int fileNo, const std::string& text);
int PrintLine(int fileNo, const std::string& text);

// GET/PUT. position 0 = the current position (SEEK), else 1-based: a byte for Binary, a record
// number for Random (63 when negative). Binary GET reads data.size() bytes; Random GET reads
// one record into data (resized to the record length). Bytes past the end of the file are left
// as they were in data; *got (optional) receives the count actually read. Random PUT writes
// data padded with code 0 to the record length (59 when longer); Binary PUT writes data as it
// is. After a GET or PUT the position is the byte/record after it. 54 on other modes and on a
// GET from a write-only or a PUT to a read-only file.
int Get(int fileNo, long position, std::string& data, long* got = nullptr);
int Put(int fileNo, long position, const std::string& data);

// EOF(fileNo): Input - nothing left to read (or a Ctrl-Z next); Binary/Random - the position is
// at or past the end; Output/Append - always true.
int Eof(int fileNo, bool& atEnd);
// LOF(fileNo): length in bytes.
int Lof(int fileNo, long& length);
// SEEK #fileNo, position (1-based byte, or record for Random; 63 when < 1).
int Seek(int fileNo, long position);
// SEEK(fileNo): the 1-based position of the next read or write (byte, or record for Random).
int SeekPos(int fileNo, long& position);

// KILL name: deletes one file (no wildcards: 64). 53 missing, 70 refused, 76 missing directory,
// 55 while this process has it open, 75 a directory.
int Kill(const std::string& dosPath);

// Whether a DOS path names an existing regular file (false also when it does not resolve).
bool FileExists(const std::string& dosPath);

// The one table from DOS error numbers to run-time errors; host errno values go through
// dos::FromErrno first (ErrorFromErrno).
int ErrorFromDos(int dosError);
int ErrorFromErrno(int err);

}  // namespace basic
