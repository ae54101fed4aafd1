// A guide held by another workstation while IMPASCII posts: the import waits with "Waiting -
// Locked Record ..." on its status line and posts after the lock is released, keeping what the
// other workstation wrote; nothing is lost and nothing is posted twice.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "lib/system/btrieve.h"
#include "tests/e2e/impascii/import_fixture.h"

namespace {

using ImportLock = ImportSample;

TEST_F(ImportLock, AHeldGuideIsPostedAfterItsRelease) {
  const std::string waiting = "Waiting - Locked Record 2 in State FD";
  int exitCode = -1;
  std::string out;
  {
    // This process is the other workstation: it reads the income guide of entity 100 with a
    // lock, as an editor would.
    testenv::ScopedSettings settings(testenv::SampleSettings(root()));
    testenv::ScopedCwd cwd(work());
    ResetAllModules();
    BEFileCtl be;
    SDFileCtl sd;
    std::string beName, sdName;
    ASSERT_EQ(OpenBEFile(0, be, beName, 0), 0);
    ASSERT_EQ(OpenSDFile(0, sd, sdName, -2), 0);
    std::string entity = "123456789", state = "FD";
    ASSERT_EQ(GetBEData(be, entity), 0);
    ScreenHeader h;
    h.state = "FD";
    h.screenNo = 2;
    int kind = 2, apIndex = 0, apValue = 0;
    ASSERT_EQ(LoadScreenFields(h, sd.slot, 0, kind), 0);
    ASSERT_EQ(FindAPScreen("FD", apIndex, 2, " ", apValue), 0);
    BEGuide g;
    ASSERT_EQ(SetBEKeyParts(entity, state, apIndex, "0", 2, " ", "0", g), 0);
    ASSERT_EQ(GetBEGuide(be, g, "=", 2, "A"), 0);

    std::thread import([&] { exitCode = testenv::Run(ImportCommand("1", "4"), &out); });
    std::string trace;
    for (int i = 0; i < 300 && trace.find(waiting) == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      trace = testenv::ReadFile(work() + "WKDSPM01.TMP");
    }
    EXPECT_NE(trace.find(waiting), std::string::npos) << trace.substr(trace.size() > 2000 ? trace.size() - 2000 : 0);
    // Still waiting: the values of this guide are not posted yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(testenv::ReadFile(work() + "WKDSPM01.TMP").find("Updating FD Screen:  2"), std::string::npos);

    // The other workstation's own change, written with the update that releases the lock.
    ASSERT_EQ(PutFld(h, FieldDefs(), 0, 5, "999"), 0);
    EXPECT_EQ(PutBEGuide(be, g, "U"), 0);
    import.join();
    OpenSDFile(1, sd, sdName, 0);
    std::string none;
    OpenBEFile(1, be, none, 0);
    ResetAllModules();
  }
  EXPECT_EQ(exitCode, 1) << out;
  const std::string trace = testenv::ReadFile(work() + "WKDSPM01.TMP");
  EXPECT_EQ(trace.find(waiting), trace.rfind(waiting));
  int guides = 0;
  EXPECT_EQ(Value("123456789", "FD", 2, 0, 5, &guides), "999");
  EXPECT_EQ(guides, 1);
  EXPECT_EQ(Value("123456789", "FD", 2, 0, 1), "1300000");
  EXPECT_EQ(Value("123456789", "FD", 2, 0, 3), "640123.45");
  EXPECT_EQ(Value("123456789", "FD", 1, 0, 3), "FOLSOM");
  const std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "Data transfer completed successfully");
  EXPECT_EQ(log[log.size() - 1], "Total number of errors  :  0 ");
}

}  // namespace
