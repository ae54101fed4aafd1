// Raw DOS file handles, attribute bytes and date/time stamps on the host.
//
// Every call returns 0 or a DOS error number. A device error on the way (a write-protected or
// missing medium, a host I/O error) is raised as a critical error (platform/device) first; the
// call then fails with the DOS error of that device error (19 + device code).
//
// Handles are the platform's own small numbers (from 5, the lowest free one first, as DOS gave
// them); only handles opened here can be used or closed, so a stale number never reaches a
// host descriptor of someone else. Host descriptors are close-on-exec. Opens, creates and deletes
// go along the resolved path again (WalkToEntry), so no link is followed that was not checked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace dos {

// Attribute byte bits.
enum Attr {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrDevice = 0x40,  // reported for a device name, never stored
};

// A device name ("NUL", "PRN", "LPT1.TXT", in any existing directory; platform/device) opens the
// device, for OpenHandle and CreateHandle alike; DeleteFile and SetAttributes refuse it with 5,
// GetAttributes gives the device bit alone.
//
// Opens an existing file (function 3Dh). mode: low bits 0 read, 1 write, 2 read and write
// (others: 12); the sharing and inheritance bits are accepted and not enforced. A directory or
// a read-only file opened for writing is refused with 5.
int OpenHandle(const std::string& dosPath, int mode, int& handle);

// Creates or truncates a file (function 3Ch) for reading and writing with the attribute attr
// (read-only, hidden, system, archive). An existing read-only file or a directory: 5.
int CreateHandle(const std::string& dosPath, int attr, int& handle);

// Closes a handle (function 3Eh): 6 when it is not open. A host error reported by the close
// (data that did not reach the disk) is returned after the handle is gone.
int CloseHandle(int handle);

// Reads up to count bytes (function 3Fh); got = 0 at the end of the file.
int ReadHandle(int handle, char* buffer, std::size_t count, std::size_t& got);

// Writes count bytes (function 40h). A full disk is no error: put is then less than count, as
// DOS reported it. On a diskette drive the drive's capacity counts.
int WriteHandle(int handle, const char* buffer, std::size_t count, std::size_t& put);

// The DOS date and time words of an open file (functions 5700h and 5701h).
int GetHandleDateTime(int handle, std::uint16_t& date, std::uint16_t& time);
int SetHandleDateTime(int handle, std::uint16_t date, std::uint16_t time);

// The host path of an open handle ("" when not open or a device).
std::string HandlePath(int handle);

// Deletes a file (function 41h): 2 missing, 5 read-only or a directory.
int DeleteFile(const std::string& dosPath);

// Replaces the whole content of a file in one step: the bytes go to a new file in the same
// folder, which is then renamed over the name, so that a failure or a kill half-way leaves the
// old file (or none) and never a short one. An existing file keeps its attribute byte; a
// read-only one or a directory is refused with 5. A full disk is 39 (the old file stays).
int ReplaceFileContent(const std::string& dosPath, const std::string& bytes);

// The attribute byte of a file or directory (function 4300h).
int GetAttributes(const std::string& dosPath, int& attr);
// Sets it (function 4301h): the volume bit, or the directory bit on a file, is refused with 5.
int SetAttributes(const std::string& dosPath, int attr);

// The attribute byte of a host file: directory from its type, read-only from its write
// permission, hidden, system and archive from the extended attribute user.dos.attrib (a file
// system without extended attributes keeps none of them).
int HostAttributes(const std::string& hostPath, int& attr);

// DOS date and time words of a host time (local time; clamped to 1980..2107) and back.
void ToDosDateTime(std::int64_t unixTime, std::uint16_t& date, std::uint16_t& time);
std::int64_t FromDosDateTime(std::uint16_t date, std::uint16_t time);

// A host failure of a call: device errors are raised as critical errors for dosName's drive
// (writing tells a write fault from a read fault); the DOS error to report is returned.
int HostFailure(int err, const std::string& dosName, bool writing);

// Resolve for a call: a diskette drive without its folder raises "not ready" as a critical
// error for that drive and returns the DOS error of it. A device name is refused with 5.
int ResolveForCall(const std::string& dosPath, std::string& host, int& drive);
// The same, and a device name gives the device (host empty), as Resolve gives it.
int ResolveForCall(const std::string& dosPath, std::string& host, int& drive, std::string& device);

// Program start-up: closes every handle still open.
void ResetHandles();

}  // namespace dos
