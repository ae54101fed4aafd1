/*
 * Checks program start-up and the passing of control data from one program to the next. A start
 * first validates the WSID, then runs the registered resets, and then loads the control record
 * from the hand-over file named in KELBRY_COMMON or, without one, from the control file.
 * StartupTest does this inside the test process, where SysCtl and Trace are global and can be
 * inspected. HandoverProcess runs a helper program for real, because replacing a process and its
 * exit code can only be seen from outside.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "platform/process/common_data.h"
#include "tests/support/sample.h"
#include "tests/support/workstation.h"

namespace {

using testenv::ControlRecord;

// Manager JR, entity E42 and number 4 differ from what an ordinary start finds in the control
// file, so a test can tell which source was loaded.
proc::CommonData Handed() {
  proc::CommonData d;
  d.record = ControlRecord({{18, "JR"}, {8, "E42"}});
  d.fileNo = 4;
  d.fileName = "QVFDSC01";
  d.chainFlag = "1";
  d.returnProgram = "C:\\QV\\BACK.EXE";
  return d;
}

struct StartupTest : ::testing::Test {
  testenv::Workstation ws;
  testenv::TempDir runtime;
  // Declared after runtime and so destroyed first: the old setting is back before the directory it
  // pointed to goes away.
  std::unique_ptr<testenv::ScopedEnv> xdg;
  std::string commonPath;
  void SetUp() override {
    xdg = std::make_unique<testenv::ScopedEnv>("XDG_RUNTIME_DIR", runtime.path());
    // Has to follow the change of XDG_RUNTIME_DIR, since the path is formed below that directory.
    std::string msg;
    ASSERT_EQ(proc::CommonFilePath("01", commonPath, msg), 0) << msg;
    ws.WriteControl(ControlRecord({{18, "HN"}, {12, "0"}}));
  }
  // Writes the hand-over file and names it in KELBRY_COMMON (restored by the fixture's own
  // ScopedEnv of the workstation).
  void HandOver(const std::string& bytes) {
    testenv::WriteFile(commonPath, bytes);
    chmod(commonPath.c_str(), 0600);
    setenv("KELBRY_COMMON", commonPath.c_str(), 1);
  }
};

TEST_F(StartupTest, ABadWsidIsRefusedBeforeAnyFileIsTouched) {
  // The hand-over itself is valid, so only the WSID can cause the refusal, and a start that went
  // too far would be seen to consume it.
  HandOver(proc::EncodeCommonData(Handed()));
  // The WSID goes into file names, so wildcards, separators, dots, blanks, quotes and control
  // characters are refused.
  const char* bad[] = {"*", "0?", "A\\B", "A/B", "..", "A B", "A:B", "A.B", "A|B", "\x02", "A\"B"};
  for (const char* w : bad) {
    testenv::ScopedEnv wsid("WSID", w);
    // A marker that any reset or load would overwrite.
    SysCtl().ChainFlag = "kept";
    std::string msg;
    EXPECT_EQ(StartProgram("TEST", msg), -1) << w;
    EXPECT_NE(msg.find("WSID"), std::string::npos) << w;
    EXPECT_TRUE(std::filesystem::exists(commonPath)) << w;
    EXPECT_EQ(SysCtl().ChainFlag, "kept") << w;  // nothing was reset or loaded
    EXPECT_EQ(SysCtl().SysCtlFileNo, 0) << w;
  }
  EXPECT_EQ(ws.ReadControl(), ControlRecord({{18, "HN"}, {12, "0"}}));
  for (const char* good : {"", "01", "A1"}) {
    std::string msg;
    EXPECT_EQ(CheckWsid(good, msg), 0) << good;
  }
}

TEST_F(StartupTest, HandedOverDataIsTakenOverInsteadOfTheControlFile) {
  HandOver(proc::EncodeCommonData(Handed()));
  std::string msg;
  ASSERT_EQ(StartProgram("MCRUNNER", msg), 0) << msg;
  EXPECT_EQ(SysCtlFld(18), "JR");
  EXPECT_EQ(SysCtlFld(8), "E42");
  EXPECT_EQ(SysCtl().SysCtlFileNo, 4);
  EXPECT_EQ(SysCtl().SysCtlFileName, "QVFDSC01");
  EXPECT_EQ(SysCtl().ChainFlag, "1");
  EXPECT_EQ(SysCtl().ReturnProgram, "C:\\QV\\BACK.EXE");
  // A hand-over serves one start only: the file and the variable both go, so a program started
  // later does not take the same data again.
  EXPECT_FALSE(std::filesystem::exists(commonPath));
  EXPECT_EQ(getenv("KELBRY_COMMON"), nullptr);
  EXPECT_EQ(Trace().ProcTraceName, "MCRUNNER");
  // A write goes to the control file under the handed-over name.
  SetSysCtlFld(8, "E43", "W");
  // The whole record in memory is written, not only field 8: JR arrives along with E43, and field
  // 12 of the old file is gone.
  EXPECT_EQ(ws.ReadControl(), ControlRecord({{18, "JR"}, {8, "E43"}}));
}

TEST_F(StartupTest, DamagedCommonDataIsRefusedAndLeavesNoHalfLoadedRecord) {
  std::string good = proc::EncodeCommonData(Handed());
  std::string flipped = good;
  // Changes one bit and keeps the length, so checking the size alone would not find it.
  flipped[20] = static_cast<char>(flipped[20] ^ 0x40);
  proc::CommonData shortRec = Handed();
  // One byte short of the 3000 a control record has.
  shortRec.record.resize(2999);
  proc::CommonData badNo = Handed();
  badNo.fileNo = -2;
  proc::CommonData noName = Handed();
  noName.fileName = "";
  proc::CommonData badName = Handed();
  badName.fileName = "..\\X";
  // The first four cases are damaged as bytes. The last four are encoded correctly and hold values
  // that make no sense, so they are caught only by checks after decoding.
  std::string cases[] = {good.substr(0, 100), flipped, "", "KELBRYCD1",
                         proc::EncodeCommonData(shortRec), proc::EncodeCommonData(badNo),
                         proc::EncodeCommonData(noName), proc::EncodeCommonData(badName)};
  int i = 0;
  for (auto& bytes : cases) {
    HandOver(bytes);
    std::string msg;
    EXPECT_EQ(StartProgram("TEST", msg), -1) << i;
    EXPECT_NE(msg.find("damaged"), std::string::npos) << i << ": " << msg;
    EXPECT_EQ(SysCtl().SysCtlFileNo, 0) << i;
    // Data is taken over only after the checks have passed; a refused start leaves the record as
    // zero bytes.
    EXPECT_EQ(SysCtl().record, std::string(3000, '\0')) << i;
    EXPECT_EQ(SysCtl().ReturnProgram, "") << i;
    // Clears away the file whether or not the refusal did, so that each case starts alike.
    std::filesystem::remove(commonPath);
    ++i;
  }
}

TEST_F(StartupTest, TraceLevelIsSetAtStart) {
  // TESTFLAG wins over field 12, which the fixture set to 0. Once it is unset, the level comes
  // from field 12 of the control file.
  testenv::ScopedEnv tf("TESTFLAG", "1500");
  std::string msg;
  ASSERT_EQ(StartProgram("TEST", msg), 0);
  EXPECT_EQ(Trace().TraceLevel, 1500);
  unsetenv("TESTFLAG");
  ws.WriteControl(ControlRecord({{12, "19000"}}));
  ASSERT_EQ(StartProgram("TEST", msg), 0);
  EXPECT_EQ(Trace().TraceLevel, 19000);
}

// A module above the system library registers its reset; start-up runs it, and a refused
// start-up (bad WSID) touches nothing, that reset included.
int g_moduleState = 0;
void ResetTestModule() { g_moduleState = 0; }
// Registers the function while static objects are set up, before any test runs.
const StartupReset kTestModuleReset(ResetTestModule);

TEST_F(StartupTest, StartUpResetsEveryRegisteredModule) {
  std::string msg;
  // Any value but 0 will do: it must survive the refused start and be cleared by the good one.
  g_moduleState = 7;
  {
    testenv::ScopedEnv bad("WSID", "0*");
    ASSERT_EQ(StartProgram("TEST", msg), -1);
  }
  EXPECT_EQ(g_moduleState, 7);
  ASSERT_EQ(StartProgram("TEST", msg), 0) << msg;
  EXPECT_EQ(g_moduleState, 0);
}

// Real processes: the helper is copied onto drive C under a DOS name.
struct HandoverProcess : StartupTest {
  // A separate process builds its own drive table, so the temporary directories are passed to it
  // as settings.
  std::vector<std::pair<std::string, std::string>> Settings(const std::string& wsid = "01") {
    return {{"KELBRY_DRIVES", "C=" + ws.c() + ";F=" + ws.f() + ",remote"},
            {"WSID", wsid},
            {"XDG_RUNTIME_DIR", runtime.path()}};
  }
  void SetUp() override {
    StartupTest::SetUp();
    std::filesystem::create_directories(ws.c() + "/QV");
    std::filesystem::copy_file(HANDOVER_HELPER, ws.c() + "/QV/HANDOVER.EXE");
  }
};

TEST_F(HandoverProcess, CommonDataReachesTheProgramRunInPlace) {
  std::string out;
  // The four backslashes in the source are two in the command line and one by the time the helper
  // reads its arguments.
  int rc = testenv::Run(ws.c() + "/QV/HANDOVER.EXE first E99 C:\\\\QV\\\\HANDOVER.EXE", &out,
                        Settings());
  EXPECT_EQ(rc, 0) << out;
  // The first program never returns when the replacement works. Its own exit code, 9, would mean
  // that the second could not be run.
  EXPECT_NE(out.find("mode=second\n"), std::string::npos) << out;
  EXPECT_NE(out.find("entity=E99\n"), std::string::npos) << out;  // changed in memory only
  EXPECT_NE(out.find("file=QVFDSC01 no=1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("chain=1 return=C:\\QV\\BACK.EXE\n"), std::string::npos) << out;
  EXPECT_NE(out.find("common=unset\n"), std::string::npos) << out;
  // The control file still has no field 8, so the E99 seen by the second program can only have
  // come through the hand-over.
  EXPECT_EQ(ws.ReadControl(), ControlRecord({{18, "HN"}, {12, "0"}}));
  EXPECT_TRUE(std::filesystem::is_empty(runtime.path() + "/kelbry"));  // taken and removed
}

TEST_F(HandoverProcess, ADamagedHandOverOrABadWsidStopsTheProgram) {
  std::string bytes = proc::EncodeCommonData(Handed());
  testenv::WriteFile(commonPath, bytes.substr(0, bytes.size() - 1));
  chmod(commonPath.c_str(), 0600);
  auto env = Settings();
  env.emplace_back("KELBRY_COMMON", commonPath);
  std::string out;
  EXPECT_EQ(testenv::Run(ws.c() + "/QV/HANDOVER.EXE show", &out, env), kStartRefusedExitCode);
  EXPECT_NE(out.find("damaged"), std::string::npos) << out;
  // The helper prints its mode only after a successful start, so no such output means it stopped
  // inside the start-up.
  EXPECT_EQ(out.find("mode="), std::string::npos) << out;

  // The file is whole again, which leaves the WSID as the only reason for the second refusal.
  testenv::WriteFile(commonPath, bytes);
  chmod(commonPath.c_str(), 0600);
  auto badEnv = Settings("0*");
  badEnv.emplace_back("KELBRY_COMMON", commonPath);
  EXPECT_EQ(testenv::Run(ws.c() + "/QV/HANDOVER.EXE show", &out, badEnv), kStartRefusedExitCode);
  EXPECT_NE(out.find("WSID \"0*\""), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(commonPath));
  EXPECT_EQ(ws.ReadControl(), ControlRecord({{18, "HN"}, {12, "0"}}));
}

// A program that runs alone tells its starter about a failure through its exit code; one with
// a return program leaves that to the program it hands over to.
TEST_F(HandoverProcess, EndOfAProgramAloneOrHandingOver) {
  struct Case {
    std::string args;
    int rc;
    std::string says;  // part of what the run wrote
  };
  // With a return program the exit code seen is that program's, so a failed run can still end in
  // 0. If the return program cannot be run, even a successful run ends with the failure code. An
  // empty text matches any output.
  const std::vector<Case> cases = {
      {"end 0", 0, ""},
      {"end 1", kProgramFailedExitCode, ""},
      {"end 1 C:\\\\QV\\\\HANDOVER.EXE", 0, "mode=show\n"},
      {"end 0 C:\\\\QV\\\\NOSUCH.EXE", kProgramFailedExitCode,
       "handover: cannot run C:\\QV\\NOSUCH.EXE"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(testenv::Run(ws.c() + "/QV/HANDOVER.EXE " + c.args, &out, Settings()), c.rc)
        << c.args << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
  }
}

TEST(SampleInstallation, AProgramStartsOnTheSampleWorkstation) {
  testenv::TempDir root;
  std::string out;
  ASSERT_EQ(testenv::BuildSample(root.path(), &out), 0) << out;
  std::string cmd = testenv::OnSample(root.path(), "exec " + std::string(HANDOVER_HELPER) + " show");
  // TESTFLAG is emptied so that a value set by whoever runs the tests cannot change the level of 0
  // expected below.
  ASSERT_EQ(testenv::Run("/bin/sh -c " + testenv::ShellQuote(cmd), &out, {{"TESTFLAG", ""}}), 0)
      << out;
  EXPECT_NE(out.find("file=QVFDSC01 no=1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("home=C:\\QV\\ work=C:\\QV\\WORK\\ print=F:\\QVDATA\\ABC\\ data=F:\\QVDATA\\\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find("header=Corvane Kelbry Data Manager\n"), std::string::npos) << out;
  EXPECT_NE(out.find("manager=HN product=QV group=ABC\n"), std::string::npos) << out;
  EXPECT_NE(out.find("level=0 name=HANDOVER\n"), std::string::npos) << out;
}

}  // namespace
