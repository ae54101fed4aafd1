/*
 * Wraps fcntl locks on one byte per record and turns errno into record-manager statuses.
 */
#include "platform/recmgr/reclock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/recmgr/recmgr.h"

namespace recmgr {

namespace {

constexpr off_t kLockBase = off_t{1} << 40;

int SetLock(int fd, int64_t pos, short type, int cmd) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + pos;
  fl.l_len = 1;
  // Open-file-description lock commands require l_pid to be 0, else fcntl fails with EINVAL.
  fl.l_pid = 0;
  int rc;
  do {
    rc = fcntl(fd, cmd, &fl);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

int OpenLockDescriptor(const std::string& host) {
  int fd;
  do {
    fd = open(host.c_str(), O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int LockRecordByte(int fd, int64_t pos, bool wait) {
  if (SetLock(fd, pos, F_WRLCK, wait ? F_OFD_SETLKW : F_OFD_SETLK) == 0) return 0;
  // Either errno can mean that a conflicting lock exists; other errors count as failures.
  if (errno == EAGAIN || errno == EACCES) return kStatRecordLocked;
  return kStatIoError;
}

void UnlockRecordByte(int fd, int64_t pos) { SetLock(fd, pos, F_UNLCK, F_OFD_SETLK); }

}  // namespace recmgr
