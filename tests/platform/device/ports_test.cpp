// Ports on the host: a file written at its end, a command that receives the bytes, a command
// that has ended (a write fault), and a port without a setting (not ready).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/device/critical_error.h"
#include "platform/device/devices.h"
#include "tests/support/testenv.h"

namespace {

int Open(const std::string& port, int& fd) { return device::OpenDevice(port, O_WRONLY, fd); }

TEST(Ports, FileIsAppendedTo) {
  testenv::TempDir dir;
  std::string file = dir.path() + "/lpt2.out";
  testenv::WriteFile(file, "old ");
  testenv::ScopedEnv lpt("KELBRY_LPT2", file);
  int fd = -1;
  ASSERT_EQ(Open("LPT2", fd), 0);
  ASSERT_EQ(::write(fd, "new", 3), 3);
  ::close(fd);
  EXPECT_EQ(testenv::ReadFile(file), "old new");
}

TEST(Ports, CommandReceivesTheBytes) {
  testenv::TempDir dir;
  std::string file = dir.path() + "/queue.out";
  testenv::ScopedEnv lpt("KELBRY_LPT1", "|cat > " + testenv::ShellQuote(file));
  int fd = -1;
  ASSERT_EQ(Open("LPT1", fd), 0);
  ASSERT_EQ(::write(fd, "to the queue\r\n", 14), 14);
  EXPECT_EQ(device::PortFault("LPT1"), -1);
  ::close(fd);
  device::ReapPortCommands();  // the command has finished with them
  EXPECT_EQ(testenv::ReadFile(file), "to the queue\r\n");
  int rd = -1;
  EXPECT_EQ(device::OpenDevice("LPT1", O_RDONLY, rd), 5);  // nothing comes back from a printer
}

TEST(Ports, CommandThatHasEndedIsAWriteFault) {
  testenv::ScopedEnv lpt("KELBRY_LPT1", "|exit 0");
  int fd = -1;
  ASSERT_EQ(Open("LPT1", fd), 0);
  // Until the reader is gone: a full pipe waits for the command, which ends.
  std::string block(4096, 'x');
  ssize_t w = 0;
  for (int i = 0; i < 10000 && w >= 0; ++i) w = ::write(fd, block.data(), block.size());
  EXPECT_LT(w, 0);
  EXPECT_EQ(errno, EPIPE);
  EXPECT_EQ(device::PortFault("LPT1"), device::kCritWriteFault);
  ::close(fd);
  device::ReapPortCommands();
}

TEST(Ports, WithoutASettingNotReady) {
  for (const char* value : {"\x01", "", "relative/path", "|   "}) {
    testenv::ScopedEnv lpt("KELBRY_LPT3", value);
    device::ResetCriticalState();
    int fd = -1;
    EXPECT_EQ(Open("LPT3", fd), device::DosErrorOfCritical(device::kCritNotReady)) << value;
    EXPECT_EQ(device::LastDevice().code, device::kCritNotReady);
    EXPECT_EQ(device::LastDevice().device, "LPT3");
  }
}

}  // namespace
