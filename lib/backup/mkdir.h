// Making sure a directory path exists: every missing level below the drive root is created,
// and the DOS errors of that work become one status and, when asked, messages for the user.
#pragma once
#include <string>

constexpr char kMakeDirModule[] = "LWMAKDIR";

// path: drive, ":\" and the directories ("A:\VORNEX\BACKUP\"; a trailing "\" is ignored).
// show non-zero: a message box for each failure (the not-ready question is always asked).
// 0 when the directory exists at the end, else the run-time error that stopped the work
// (71 when the user declined to retry).
int MakeDirectory(const std::string& path, int show);

// The run-time error of a DOS error of a directory call (5 on a name already taken: 75).
int DirErrorFromDos(int dosError);
// A directory search's status (0 or 1000 + DOS error) as a run-time error; nothing found in
// an existing directory is no error.
int SearchError(int findStatus);
