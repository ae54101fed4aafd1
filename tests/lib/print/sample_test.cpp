// The sample workstation's printers and printer-control database read through the library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/print/printerdb.h"
#include "lib/print/printers.h"
#include "lib/system/startup.h"
#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

TEST(PrinterSample, SlotsAndDatabase) {
  testenv::TempDir root;
  std::string out;
  ASSERT_EQ(testenv::BuildSample(root.path(), &out), 0) << out;
  testenv::ScopedSettings settings(testenv::SampleSettings(root.path()));
  testenv::ScopedCwd cwd(testenv::SampleWorkDir(root.path()));
  ResetSystemModules();
  ResetPrinterDbState();

  int active = 0;
  std::vector<std::string> lines;
  BuildPrinterList(active, lines);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(lines[1], "LPT 1-HP LASERJET SERIES II  ");
  EXPECT_EQ(lines[3].substr(0, 7), "NET A-O");
  EXPECT_EQ(lines[4], "FILE -PRINT TO FILE  ");

  std::string name, control;
  // The numbers 12 and 8 reappear in the expected control string, in "(s12H" and in "&l8D".
  ASSERT_EQ(GetPrinterControl(11, 12, 8, "Q", name, control, 1), 0);
  EXPECT_EQ(name, "HP LASERJET SERIES II           ");
  EXPECT_EQ(control, "\x1b(s12H\x1b(s2Q\x1b&l8D");
  ASSERT_EQ(GetPrinterControl(1, 15, 6, "", name, control, 1), 0);
  // The literal is split because a hex escape takes in every hex digit that follows: "\x1b2" would
  // be one escape, not 0x1b and then '2'.
  EXPECT_EQ(control, "\x0f\x1b" "2");
  // Filling the string first shows that the call replaces it with empty text and doesn't just
  // leave it alone.
  control = "keep";
  ASSERT_EQ(GetPrinterControl(27, 10, 6, "", name, control, 1), 0);
  EXPECT_EQ(name.substr(0, 13), "PRINT TO FILE");
  EXPECT_EQ(control, "");
  ASSERT_EQ(GetPrinterControl(3, 10, 6, "", name, control, 1), 0);  // a type not listed
  // The status is 0 here as well, so the 32 blanks are what tells an unlisted type from a listed
  // one.
  EXPECT_EQ(name, std::string(32, ' '));
  ResetSystemModules();
}

}  // namespace
