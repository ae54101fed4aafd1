// Record locks between processes: open-file-description locks on single bytes of the database
// file beyond anything SQLite uses (2^40 + the record's position). They are owned by the
// descriptor, so they vanish with the process that dies, and other descriptors of the file
// can be closed without touching them.
#pragma once
#include <cstdint>
#include <string>

namespace recmgr {

// Opens the descriptor a handle locks through (close-on-exec, so no child keeps its locks).
// Returns the descriptor or -1.
int OpenLockDescriptor(const std::string& host);

// Locks the byte of a record: 0, 84 when another descriptor holds it (no-wait), 2 on failure.
// With wait the call blocks until the record is free.
int LockRecordByte(int fd, int64_t pos, bool wait);
void UnlockRecordByte(int fd, int64_t pos);

}  // namespace recmgr
