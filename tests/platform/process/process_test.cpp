/*
 * Checks how a program hands its common data to the next one, and how programs are found on the
 * drives and started. The data is encoded to bytes, written to a private file named after the
 * workstation and the process, and decoded by whoever takes it over, which also removes the file.
 * The Runtime tests point XDG_RUNTIME_DIR at a temporary folder and try refusals by mode, owner,
 * link and damage. The Programs tests put shell scripts on temporary drives. Sample and Same
 * supply the data and the comparison that the hand-over tests share.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos/basicfile.h"
#include "platform/process/common_data.h"
#include "platform/process/run.h"
#include "tests/support/testenv.h"

namespace {

proc::CommonData Sample() {
  proc::CommonData d;
  d.record = std::string(3000, ' ');
  // The length 6 keeps the zero byte, at which a plain literal would end. Ten bytes replace ten
  // blanks, so the record stays 3000 long and holds a zero, 0xFF, CR and LF for the encoding to
  // carry.
  d.record.replace(0, 10, std::string("AB\0\xff\r\n", 6) + "1234");
  d.fileNo = 3;
  d.fileName = "QVFDSC01";
  d.chainFlag = "1";
  d.returnProgram = "C:\\QV\\QVMENU.EXE";
  return d;
}

bool Same(const proc::CommonData& a, const proc::CommonData& b) {
  return a.record == b.record && a.fileNo == b.fileNo && a.fileName == b.fileName &&
         a.chainFlag == b.chainFlag && a.returnProgram == b.returnProgram;
}

TEST(CommonData, RoundTripsAndRefusesEveryDamagedByteOrLength) {
  std::string bytes = proc::EncodeCommonData(Sample());
  proc::CommonData d;
  std::string msg;
  ASSERT_EQ(proc::DecodeCommonData(bytes, d, msg), 0) << msg;
  EXPECT_TRUE(Same(d, Sample()));
  proc::CommonData untouched;
  untouched.fileName = "UNTOUCHED";
  // One flipped bit at any position must be noticed. Each round starts from a fresh copy of
  // untouched, so the name still being there shows that a failed decode did not overwrite it.
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string bad = bytes;
    bad[i] = static_cast<char>(bad[i] ^ 0x01);
    proc::CommonData out = untouched;
    EXPECT_EQ(proc::DecodeCommonData(bad, out, msg), -1) << "byte " << i;
    EXPECT_EQ(out.fileName, "UNTOUCHED");
  }
  // The cut lengths start at 0 and go up in steps of 7; after the loop, one byte too many must be
  // refused as well.
  for (size_t n = 0; n < bytes.size(); n += 7) {
    proc::CommonData out = untouched;
    EXPECT_EQ(proc::DecodeCommonData(bytes.substr(0, n), out, msg), -1) << "length " << n;
    EXPECT_NE(msg.find("damaged"), std::string::npos);
  }
  EXPECT_EQ(proc::DecodeCommonData(bytes + "x", d, msg), -1);
}

struct Runtime : ::testing::Test {
  testenv::TempDir tmp;
  // Members are destroyed in reverse order, so this setting goes before the folder it points to.
  std::unique_ptr<testenv::ScopedEnv> xdg;
  void SetUp() override {
    xdg = std::make_unique<testenv::ScopedEnv>("XDG_RUNTIME_DIR", tmp.path());
  }
  std::string dir() const { return tmp.path() + "/kelbry"; }
};

TEST_F(Runtime, TheFolderIsCreatedPrivateAndARiskyOneIsRefused) {
  std::string d, msg;
  ASSERT_EQ(proc::RuntimeDir(d, msg), 0) << msg;
  EXPECT_EQ(d, dir());
  struct stat sb;
  ASSERT_EQ(stat(d.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0700u);

  // The folder that was just made with mode 0700 is refused once others may read it. It is then
  // removed so that the link below can take its name.
  chmod(d.c_str(), 0755);
  EXPECT_EQ(proc::RuntimeDir(d, msg), -1);
  EXPECT_NE(msg.find("open to other users"), std::string::npos);
  rmdir(dir().c_str());

  testenv::TempDir elsewhere;
  // The link leads to a real folder and is refused all the same.
  ASSERT_EQ(symlink(elsewhere.path().c_str(), dir().c_str()), 0);
  EXPECT_EQ(proc::RuntimeDir(d, msg), -1);
  unlink(dir().c_str());

  // Only root can give a folder to another owner, so this part is left out for other users. The
  // mode is 0700, which leaves the owner as the reason for the refusal.
  if (geteuid() == 0) {
    mkdir(dir().c_str(), 0700);
    ASSERT_EQ(chown(dir().c_str(), 65534, 65534), 0);
    EXPECT_EQ(proc::RuntimeDir(d, msg), -1);
    EXPECT_NE(msg.find("not a folder of this user"), std::string::npos);
  }
}

TEST_F(Runtime, FilePathRefusesABadWorkstationId) {
  std::string path, msg;
  ASSERT_EQ(proc::CommonFilePath("01", path, msg), 0);
  // The process id in the name is what later lets RemoveStaleCommonFiles tell a file of a finished
  // program from one still in use.
  EXPECT_EQ(path, dir() + "/common-01-" + std::to_string(getpid()) + ".dat");
  for (const char* bad : {"*", "../x", "a/b", "a b", "0?"})
    EXPECT_EQ(proc::CommonFilePath(bad, path, msg), -1) << bad;
}

TEST_F(Runtime, TakeOverReadsAndRemovesAPrivateFileOnly) {
  std::string path, msg;
  ASSERT_EQ(proc::CommonFilePath("01", path, msg), 0);
  ASSERT_EQ(proc::WriteCommonFile(path, Sample(), msg), 0) << msg;
  struct stat sb;
  ASSERT_EQ(stat(path.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);

  // A file others can read must be refused and must also survive the refusal. Mode 0600 is put
  // back afterwards so that the next steps are decided by the link and by the content alone.
  chmod(path.c_str(), 0644);
  proc::CommonData d;
  EXPECT_EQ(proc::TakeCommonFile(path, d, msg), -1);
  EXPECT_NE(msg.find("not private"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(path));
  chmod(path.c_str(), 0600);

  std::string link = dir() + "/link.dat";
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  EXPECT_EQ(proc::TakeCommonFile(link, d, msg), -1);

  ASSERT_EQ(proc::TakeCommonFile(path, d, msg), 0) << msg;
  EXPECT_TRUE(Same(d, Sample()));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(proc::TakeCommonFile(path, d, msg), -1);  // gone
}

TEST_F(Runtime, ADamagedFileIsRefusedAndLeftAlone) {
  std::string path = dir() + "/common-01.dat";
  std::string msg, d0;
  ASSERT_EQ(proc::RuntimeDir(d0, msg), 0);
  std::string bytes = proc::EncodeCommonData(Sample());
  // Ten bytes are missing at the end. The mode is set to 0600 so that the refusal comes from the
  // damage and not from the privacy check.
  testenv::WriteFile(path, bytes.substr(0, bytes.size() - 10));
  chmod(path.c_str(), 0600);
  proc::CommonData d;
  EXPECT_EQ(proc::TakeCommonFile(path, d, msg), -1);
  EXPECT_NE(msg.find("damaged"), std::string::npos);
  EXPECT_TRUE(d.record.empty());
}

// A process id that is surely gone: a child's, once it has been waited for.
pid_t GonePid() {
  pid_t pid = 0;
  char arg0[] = "true";
  char* argv[] = {arg0, nullptr};
  // A result of 0 means that the child could not be started; the caller rejects it before building
  // file names from it.
  if (posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, nullptr) != 0) return 0;
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

TEST_F(Runtime, AWorkstationKeepsOnlyHandOversThatCanStillBeTakenOver) {
  std::string current, msg;
  ASSERT_EQ(proc::CommonFilePath("01", current, msg), 0);
  ASSERT_EQ(proc::WriteCommonFile(current, Sample(), msg), 0) << msg;
  const std::string gone = std::to_string(GonePid());
  ASSERT_NE(gone, "0");
  // The parent is a running process other than this one, whose own id is already used by the
  // current file.
  const std::string running = std::to_string(getppid());
  struct Case { std::string name; bool kept; } cases[] = {
      {"common-01-" + gone + ".dat", false},
      {"common-01-" + gone + ".dat.Ab12Cd", false},  // a writer killed before its rename
      {"common-01-" + running + ".dat", true},       // its program may not have started yet
      {"common-02-" + gone + ".dat", true},          // another workstation's
      {"common-01-x-" + gone + ".dat", true},
      {"common-01-" + gone + ".txt", true},
      {"common-01-.dat", true},
      {"other-01-" + gone + ".dat", true},
  };
  // The files have the same one-byte content, so only the name can decide which of them go.
  for (const auto& c : cases) testenv::WriteFile(dir() + "/" + c.name, "x");
  // The two rows marked false are the ones removed; the current file is not among them although it
  // matches the same pattern.
  EXPECT_EQ(proc::RemoveStaleCommonFiles("01", current), 2);
  EXPECT_TRUE(std::filesystem::exists(current));
  for (const auto& c : cases)
    EXPECT_EQ(std::filesystem::exists(dir() + "/" + c.name), c.kept) << c.name;
}

struct Programs : ::testing::Test {
  testenv::TempDrives drives;
  void Script(const std::string& rel, const std::string& body, mode_t mode = 0755) {
    testenv::WriteFile(drives.c() + "/" + rel, "#!/bin/sh\n" + body + "\n");
    chmod((drives.c() + "/" + rel).c_str(), mode);
  }
};

TEST_F(Programs, DosProgramPathsResolveToExecutables) {
  Script("QV/TREEWALK.EXE", "exit 0");
  Script("QV/PLAIN.TXT", "exit 0", 0644);
  Script("QV/TOOL.COM", "exit 0");
  // A folder with a program's name: it exists but cannot be run, so it gives an access error
  // instead of "not found".
  std::filesystem::create_directories(drives.c() + "/QV/SUB.EXE");
  struct Case { const char* dos; std::string host; int err; };
  // A name without an extension is found as .EXE or .COM. A missing file and a missing folder give
  // different errors, and a path that climbs above the drive's root counts as a missing path.
  Case cases[] = {
      {"C:\\QV\\TREEWALK.EXE", drives.c() + "/QV/TREEWALK.EXE", 0},
      {"c:\\qv\\treewalk.exe", drives.c() + "/QV/TREEWALK.EXE", 0},
      {"C:\\QV\\TREEWALK", drives.c() + "/QV/TREEWALK.EXE", 0},
      {"C:\\QV\\TOOL", drives.c() + "/QV/TOOL.COM", 0},
      {"C:\\QV\\NONE.EXE", "", basic::kErrFileNotFound},
      {"C:\\QV\\NONE", "", basic::kErrFileNotFound},
      {"C:\\NODIR\\X.EXE", "", basic::kErrPathNotFound},
      {"Q:\\X.EXE", "", basic::kErrDeviceUnavailable},
      {"C:\\QV\\SUB.EXE", "", basic::kErrPathFileAccess},
      {"C:\\..\\X.EXE", "", basic::kErrPathNotFound},
  };
  for (auto& c : cases) {
    std::string host;
    EXPECT_EQ(proc::ResolveProgram(c.dos, host), c.err) << c.dos;
    if (c.err == 0) {
      EXPECT_EQ(host, c.host) << c.dos;
    }
  }
  if (geteuid() != 0) {
    std::string host;
    // PLAIN.TXT exists but has mode 0644, so the answer is about permission and not about a
    // missing file.
    EXPECT_EQ(proc::ResolveProgram("C:\\QV\\PLAIN.TXT", host), basic::kErrPermissionDenied);
  }
}

TEST_F(Programs, ChildProgramsAndCommandLinesGiveTheirExitCodes) {
  // The script finds its own folder through $0, so the output lands beside it whatever folder it
  // is started in.
  Script("BIN/ARGS.EXE", "echo \"$@\" > \"$(dirname \"$0\")/out.txt\"; exit 7");
  int code = -1;
  ASSERT_EQ(proc::RunChild("C:\\BIN\\ARGS.EXE", {"a b", "c"}, code), 0);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/BIN/out.txt"), "a b c\n");

  struct Case { const char* line; int code; };
  Case cases[] = {
      {"C:\\BIN\\ARGS.EXE x y", 7},   // first word resolved through the drive table
      {"c:\\bin\\args x", 7},
      {"exit 5", 5},                  // not a program on a drive: the shell's own
      {"kill -9 $$", 128 + 9},
  };
  for (auto& c : cases) {
    // Resetting the code keeps the result of the previous row from passing for this one. The
    // killed shell is reported as 128 plus the signal, 137.
    code = -1;
    ASSERT_EQ(proc::RunShell(c.line, code), 0) << c.line;
    EXPECT_EQ(code, c.code) << c.line;
  }
  // The script overwrites its output on each run, so the "x" of the second row is left; the last
  // two rows never start it.
  EXPECT_EQ(testenv::ReadFile(drives.c() + "/BIN/out.txt"), "x\n");
  EXPECT_EQ(proc::RunChild("C:\\BIN\\NONE.EXE", {}, code), basic::kErrFileNotFound);
}

TEST_F(Programs, AFailedRunInPlaceLeavesNoHandOverFileBehind) {
  testenv::TempDir rt;
  testenv::ScopedEnv xdg("XDG_RUNTIME_DIR", rt.path());
  testenv::ScopedEnv common("KELBRY_COMMON", "before");
  std::string msg;
  EXPECT_EQ(proc::RunInPlace("C:\\NONE.EXE", {}, Sample(), "01", msg),
            basic::kErrFileNotFound);
  Script("QV/BROKEN.EXE", "", 0755);
  // The file resolves as a program but its content cannot be executed, so the failure comes later
  // than for NONE.EXE. The literal is split because \x would otherwise take the E as a further hex
  // digit.
  testenv::WriteFile(drives.c() + "/QV/BROKEN.EXE", "\x7f" "ELF garbage");
  EXPECT_NE(proc::RunInPlace("C:\\QV\\BROKEN.EXE", {}, Sample(), "01", msg), 0);
  // is_empty throws for a missing folder, so this also requires that the folder was made. The
  // environment variable must be back at its earlier value too.
  EXPECT_TRUE(std::filesystem::is_empty(rt.path() + "/kelbry"));
  EXPECT_STREQ(getenv("KELBRY_COMMON"), "before");
}

}  // namespace
