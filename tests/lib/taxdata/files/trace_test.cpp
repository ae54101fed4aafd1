/*
 * Checks which trace output guide and field accesses produce at different trace levels. One guide
 * is written first; then the same four calls, a guide read, a guide write, a field read and a
 * field write, run once per level. TraceCapture collects the written lines in Lines, while field
 * reads are looked up in the text of the screen. Lines and screen are emptied before each round,
 * so a round sees its own output alone.
 */
#include <gtest/gtest.h>

#include "lib/system/trace.h"
#include "lib/ui/screen_output.h"
#include "platform/screen/screen.h"
#include "lib/taxdata/fields.h"
#include "lib/taxdata/guidefile.h"
#include "lib/taxdata/guidekey.h"
#include "tests/lib/taxdata/files/taxfiles.h"
#include "tests/support/trace_lines.h"

namespace {

// The static vector is created at first use and outlives the capture that fills it.
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

TEST(TaxDataTrace, LinesByLevel) {
  taxtest::Installation inst;
  testenv::ScopedEnv headless("KELBRY_KEYS", "/dev/null");  // the screen never takes the terminal
  ASSERT_EQ(taxtest::CreateFile("F:\\GRP\\ABC\\BEABCABC.BTV", kGuideHeadSize, 14), 0);
  BEFileCtl be;
  std::string name;
  ASSERT_EQ(OpenBEFile(0, be, name, 0), 0);
  ScreenHeader h;
  h.valueSize = 8;
  h.fieldCount = 1;
  FieldDef amount;
  amount.type = 14;
  amount.decimals = 2;
  amount.offset = 1;
  const std::vector<FieldDef> fields{amount};
  BEGuide g;
  std::string e = "12", s = "FD";
  SetBEKeyParts(e, s, 1, "0", 3, " ", "4", g);
  BERecordBuffer().assign(124, '\0');
  ASSERT_EQ(PutBEGuide(be, g, "G"), 0);

  testenv::TraceCapture capture(Lines());
  const std::string read = "GetBEGuide%:( 0)G000000012FD 1 0 3  4|= 0F";
  // Guards the cut at 37 used below: it must end right after the key, before the operator, lock
  // and mode.
  ASSERT_EQ(read.substr(0, 37), "GetBEGuide%:( 0)G000000012FD 1 0 3  4");
  const std::string write = "PutBEGuide%:( 0)G000000012FD 1 0 3  4";
  // Guide reads are traced from 2000, guide writes from 2010 and field writes from 2030; 1999 and
  // 2100 lie just outside the range and give nothing. The line ending in "= 2F" is the locked read
  // that PutBEGuide makes before it writes.
  struct Case {
    int level;
    std::vector<std::string> starts;  // the lines written, by their beginnings
  } cases[] = {
      {0, {}},
      {1999, {}},
      {2000, {read, read.substr(0, 37) + "|= 2F"}},
      {2010, {read, read.substr(0, 37) + "|= 2F", write}},
      {2020, {read, read.substr(0, 37) + "|= 2F", write}},
      {2030, {read, read.substr(0, 37) + "|= 2F", write, "PutFld"}},
      {2100, {}},
  };
  for (const Case& c : cases) {
    Lines().clear();
    scr::Reset();
    Trace().TraceLevel = c.level;
    BEGuide r = g;
    EXPECT_EQ(GetBEGuide(be, r, "=", 0, "F"), 0);
    EXPECT_EQ(PutBEGuide(be, r, "G"), 0);  // reads the guide with its lock, then writes
    std::string v;
    GetFld(h, fields, 0, 1, v);
    PutFld(h, fields, 0, 1, "1.5");
    // A field read shows on the right of the status line.
    const bool readShown = scr::GetText(scr::Rows() - 2, 0, 80).find("GetFld 1[ 1]:( 0)") !=
                           std::string::npos;
    EXPECT_EQ(readShown, c.level >= 2020 && c.level <= 2099)
        << c.level << "\n" << scr::DumpText(false);
    // Must hold before the loop, which uses the expected count to index Lines.
    ASSERT_EQ(Lines().size(), c.starts.size()) << c.level;
    for (size_t i = 0; i < c.starts.size(); ++i)
      EXPECT_NE(Lines()[i].find(c.starts[i]), std::string::npos)
          << c.level << ": " << Lines()[i] << " / " << c.starts[i];
  }
  // A field line names the field, its entry, the status and the value.
  Trace().TraceLevel = 2030;
  Lines().clear();
  // Field index 0 is shown as field 1, followed by entry 1 in brackets and status 0.
  PutFld(h, fields, 0, 1, "2.25");
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_NE(Lines()[0].find("PutFld 1[ 1]:( 0)2.25|"), std::string::npos) << Lines()[0];
  // Tracing is switched off before the capture stops, so closing the file adds no lines.
  Trace().TraceLevel = 0;
  capture.Stop();
  OpenBEFile(1, be, name, 0);
}

}  // namespace
