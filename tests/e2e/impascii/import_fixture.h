// A sample installation on which IMPASCII runs headless, as installed in the product
// directory, and the tax data it leaves read back through the tax-data engine.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lib/system/startup.h"
#include "lib/taxdata/aptables.h"
#include "lib/taxdata/fields.h"
#include "lib/taxdata/guidefile.h"
#include "lib/taxdata/guidekey.h"
#include "lib/taxdata/screens.h"
#include "tests/support/sample.h"
#include "tests/support/testenv.h"

class ImportSample : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/s";
    std::string out;
    ASSERT_EQ(testenv::BuildSample(root_, &out), 0) << out;
    testenv::WriteFile(dir_.path() + "/keys", "");
  }
  std::string root() const { return root_; }
  std::string work() const { return root_ + "/c/QV/WORK/"; }
  std::string group() const { return root_ + "/f/QVDATA/ABC/"; }

  void SetFields(const std::map<int, std::string>& fields) {
    std::string rec = testenv::ReadFile(work() + "QVFDSC01");
    ASSERT_EQ(rec.size(), 3000u);
    for (auto [n, v] : fields) {
      v.resize(10, ' ');
      rec.replace(static_cast<size_t>(n - 1) * 10, 10, v);
    }
    testenv::WriteFile(work() + "QVFDSC01", rec);
  }
  std::string Field(int n) const {
    return testenv::ReadFile(work() + "QVFDSC01").substr(static_cast<size_t>(n - 1) * 10, 10);
  }

  // The installed program started on the sample workstation with source as its command line;
  // its exit code. Status messages go to the trace file with TESTFLAG 4.
  std::string ImportCommand(const std::string& source, const std::string& testflag = "") const {
    return "sh -c " + testenv::ShellQuote(testenv::OnSample(
                          root_, "KELBRY_KEYS=" + dir_.path() + "/keys TMP= TEMP= TESTFLAG=" +
                                     testflag + " KELBRY_COMMON= " + root_ +
                                     "/f/QV/IMPASCII.EXE " + source));
  }
  int Import(const std::string& source, std::string* out = nullptr) const {
    return testenv::Run(ImportCommand(source), out);
  }

  // The exception log's lines, the date and time of page headers masked.
  std::vector<std::string> Log(const std::string& name = "100CAXA_.QVP") const {
    const std::string bytes = testenv::ReadFile(group() + name);
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
      size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) end = bytes.size();
      std::string l = bytes.substr(at, end - at);
      if (l.rfind("DATE: ", 0) == 0) l.replace(6, 10, "MM-DD-YYYY");
      if (l.rfind("TIME: ", 0) == 0) l.replace(6, 8, "HH:MM:SS");
      lines.push_back(l);
      at = end + 2;
    }
    return lines;
  }

  // The field of a guide of the current entity (federal id fedId), read as any program reads
  // it: "<none>" when the guide does not exist.
  std::string Value(const std::string& fedId, const std::string& state, int screen, int seq,
                    int field, int* guides = nullptr) {
    testenv::ScopedSettings settings(testenv::SampleSettings(root_));
    testenv::ScopedCwd cwd(work());
    ResetAllModules();
    std::string value = "<none>";
    BEFileCtl be;
    SDFileCtl sd;
    std::string beName, sdName;
    EXPECT_EQ(OpenBEFile(0, be, beName, 0), 0);
    EXPECT_EQ(OpenSDFile(0, sd, sdName, -2), 0);
    std::string entity = fedId;
    EXPECT_EQ(GetBEData(be, entity), 0);
    ScreenHeader h;
    h.state = state;
    h.screenNo = static_cast<int16_t>(screen);
    int kind = 2, apIndex = 0, apValue = 0;
    EXPECT_EQ(LoadScreenFields(h, sd.slot, 0, kind), 0);
    EXPECT_EQ(FindAPScreen(state, apIndex, screen, " ", apValue), 0);
    BEGuide g;
    std::string st = state;
    SetBEKeyParts(entity, st, apIndex, "0", screen, " ", std::to_string(seq), g);
    if (GetBEGuide(be, g, "=", 0, "A") == 0) {
      EXPECT_EQ(GetFld(h, FieldDefs(), 0, field, value), 0);
    }
    if (guides) {
      // The guides of the screen in the state.
      *guides = 0;
      SetBEGuideScope(1, entity, state, apIndex, 0, screen, " ");
      BEGuide w;
      for (int rc = GetBEGuide(be, w, "F", 0, "K"); rc == 0; rc = GetBEGuide(be, w, "+", 0, "K"))
        ++*guides;
      SetBEGuideScope(0, "", "", 0, 0, 0, "");
    }
    OpenSDFile(1, sd, sdName, 0);
    std::string none;
    OpenBEFile(1, be, none, 0);
    ResetAllModules();
    return value;
  }

 private:
  testenv::TempDir dir_;
  std::string root_;
};
