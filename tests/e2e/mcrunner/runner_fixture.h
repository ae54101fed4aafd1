// A sample installation on which MCRUNNER runs entry by entry: the work file written as the
// definition program's Calc writes it, the control record's fields set as the steps between
// entries would leave them, the installed program run headless, and what it left read back.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "lib/calc/batchwork.h"
#include "lib/system/startup.h"
#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace runnertest {

using Lines = std::vector<std::string>;

class RunnerSample : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/sample";
    std::string out;
    ASSERT_EQ(testenv::BuildSample(root_, &out), 0) << out;
    // The runner is the current step of the flow list, as the driver starts it.
    SetFields({{168, "64502*"}});
  }

  std::string work() const { return root_ + "/c/QV/WORK/"; }
  std::string group() const { return root_ + "/f/QVDATA/ABC/"; }
  std::string root() const { return root_; }

  std::string Record() const { return testenv::ReadFile(work() + "QVFDSC01"); }
  std::string Field(int n) const { return Record().substr(static_cast<size_t>(n - 1) * 10, 10); }
  void SetFields(const std::map<int, std::string>& fields) {
    std::string rec = Record();
    for (auto [n, v] : fields) {
      v.resize(10, ' ');
      rec.replace(static_cast<size_t>(n - 1) * 10, 10, v);
    }
    testenv::WriteFile(work() + "QVFDSC01", rec);
  }
  // Fields 168 on, up to the first blank one, right-trimmed.
  Lines Flow() const {
    Lines out;
    for (int n = 168; n <= 192; ++n) {
      std::string f = Field(n);
      f.erase(f.find_last_not_of(' ') + 1);
      if (f.empty()) break;
      out.push_back(f);
    }
    return out;
  }

  // The work file as the definition program writes it, and the fields of a run not started.
  void StartRun(const std::string& header, const Lines& requests, const std::string& flag = "1") {
    {
      testenv::ScopedSettings settings(testenv::SampleSettings(root_));
      testenv::ScopedCwd cwd(work());
      ResetSystemModules();
      ASSERT_EQ(WriteBatchWorkFile(header, requests), 0);
      ResetSystemModules();
    }
    SetFields({{218, "     " + flag}, {219, ""}});
  }
  bool WorkFileThere() const { return std::filesystem::exists(work() + "WKBTCH01.TMP"); }

  // One entry of the installed runner; keys answer its exception screens.
  int Entry(const std::string& keys = "") {
    return testenv::RunInstalled(root_, "MCRUNNER.EXE", keys, dir_.path() + "/keys",
                                 dir_.path() + "/screen", &out_);
  }
  const std::string& Output() const { return out_; }
  std::string Screen() const { return testenv::ReadFile(dir_.path() + "/screen"); }

  // What the calculation steps leave between entries: the request calculated (column 5 of
  // field 218 "Y") or not, and their result in field 106.
  void StepsRan(bool calculated, const std::string& result = " 0") {
    std::string f = Field(218);
    if (calculated) f[4] = 'Y';
    SetFields({{218, f}, {106, result}});
  }

  std::string File(const std::string& hostPath) const {
    return std::filesystem::exists(hostPath) ? testenv::ReadFile(hostPath) : "<missing>";
  }
  // The audit trail's lines, dates and times masked.
  Lines Audit(const std::string& name = "_YEHNAT_.QVP") const {
    std::string text = File(group() + name);
    text = std::regex_replace(text, std::regex("\\d\\d-\\d\\d-\\d\\d\\d\\d"), "MM-DD-YYYY");
    text = std::regex_replace(text, std::regex("\\d\\d:\\d\\d:\\d\\d"), "HH:MM:SS");
    Lines lines;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        lines.push_back(text.substr(at) + "<no line end>");
        break;
      }
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  testenv::TempDir dir_;
  std::string root_;
  std::string out_;
};

// The lines the audit trail holds for the page header of a page.
inline Lines Header(int page, const std::string& codeName = "_YE/YEAR END FEDERAL RETURNS") {
  return {"\f",
          "DATE: MM-DD-YYYY        MULTIPLE CALCULATION AUDIT REPORT             GROUP: ABC",
          "TIME: HH:MM:SS" + std::string(54, ' ') + "WSID: 01/01",
          std::string(71, ' ') + "PAGE " + std::to_string(page),
          "Multi-Calc Code/Name: " + codeName,
          std::string(80, '-')};
}

inline const std::string kRule(80, '-');

}  // namespace runnertest
