// The sample installation of the import tests with the export's programs run on it: any
// installed program of the product directory with a command line, the lines of a DOS text file,
// and an entity's tax-data file emptied of its guides (a fresh entity).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/system/btrieve.h"
#include "lib/system/startup.h"
#include "tests/e2e/impascii/import_fixture.h"

class TransferSample : public ImportSample {
 protected:
  void SetUp() override {
    ImportSample::SetUp();
    testenv::WriteFile(root() + "/nokeys", "");
  }

  // The installed program (its DOS name) started on the sample workstation; its exit code.
  int RunProgram(const std::string& dosName, const std::string& args, std::string* out = nullptr,
                 const std::string& env = "") const {
    return testenv::Run(ProgramCommand(dosName, args, env), out);
  }
  std::string ProgramCommand(const std::string& dosName, const std::string& args,
                             const std::string& env = "") const {
    return "sh -c " + testenv::ShellQuote(testenv::OnSample(
                          root(), "KELBRY_KEYS=" + root() + "/nokeys TMP= TEMP= KELBRY_COMMON= " +
                                      env + " " + root() + "/f/QV/" + dosName + " " + args));
  }

  // The lines of a text file with CR LF ends (the last line's end not making an empty line).
  static std::vector<std::string> Lines(const std::string& hostPath) {
    const std::string bytes = testenv::ReadFile(hostPath);
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
      size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) end = bytes.size();
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  // The field of the guide of (state, screen, sequence) of the entity with federal id fedId,
  // found by walking the entity's guides in the state (any AP index, sub-number and type
  // code): "<none>" when there is no such guide.
  std::string GuideValue(const std::string& fedId, const std::string& state, int screen,
                         int seq, int field) {
    testenv::ScopedSettings settings(testenv::SampleSettings(root()));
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
    SetBEGuideScope(1, entity, state, 0, 0, 0, "");
    BEGuide g;
    for (int rc = GetBEGuide(be, g, "F", 0, "A"); rc == 0; rc = GetBEGuide(be, g, "+", 0, "A")) {
      if (g.screenNo != screen || g.seqNo != seq) continue;
      ScreenHeader h;
      h.state = state;
      h.screenNo = static_cast<int16_t>(screen);
      int kind = 2;
      EXPECT_EQ(LoadScreenFields(h, sd.slot, 0, kind), 0);
      EXPECT_EQ(GetFld(h, FieldDefs(), 0, field, value), 0);
      break;
    }
    SetBEGuideScope(0, "", "", 0, 0, 0, "");
    OpenSDFile(1, sd, sdName, 0);
    std::string none;
    OpenBEFile(1, be, none, 0);
    ResetAllModules();
    return value;
  }

  // Deletes every guide of the tax-data file (host name in the data directory), keeping its
  // entity records.
  void WipeGuides(const std::string& beFile) {
    testenv::ScopedSettings settings(testenv::SampleSettings(root()));
    testenv::ScopedCwd cwd(work());
    ResetAllModules();
    int slot = 0, len = 0;
    std::string key = "F:\\QVDATA\\" + beFile;
    ASSERT_EQ(BtrieveFar(kOpOpen, slot, nullptr, len, key, 0), 0);
    std::string rec(4096, '\0');
    for (;;) {
      len = static_cast<int>(rec.size());
      key.assign(64, '\0');
      int rc = BtrieveFar(kOpGetFirst, slot, rec.data(), len, key, 0);
      while (rc == 0 && rec[0] != 'G') {
        len = static_cast<int>(rec.size());
        rc = BtrieveFar(kOpGetNext, slot, rec.data(), len, key, 0);
      }
      if (rc != 0) break;
      ASSERT_EQ(BtrieveFar(kOpDelete, slot, rec.data(), len, key, 0), 0);
    }
    BtrieveFar(kOpClose, slot, nullptr, len, key, 0);
    ResetAllModules();
  }
};
