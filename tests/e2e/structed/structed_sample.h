// A sample installation for the STRUCTED tests: built by mksample in a folder of the test's
// with the stand-in of the managers' drivers in its home directory,
// the workstation's current structure set in field 17, the installed program run headless, and
// the parent and subsidiary records read back through the record-manager tool.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace structed_test {

using testenv::ReadFile;
using testenv::WriteFile;

class StructedSample {
 public:
  StructedSample() {
    root_ = dir_.path() + "/sample";
    std::string out;
    ok_ = testenv::BuildSample(root_, &out) == 0;
    buildOut_ = out;
    // The managers' driver programs, which STRUCTED runs at its end, as the stand-in that
    // notes each run in DRVMOD.LOG.
    for (const char* driver : {"HNDRVMOD.EXE", "JRDRVMOD.EXE"}) {
      std::error_code ec;
      std::filesystem::copy_file(testenv::BinDir() + "/drvmod", root_ + "/c/QV/" + driver, ec);
      if (ec) ok_ = false;
    }
  }
  bool ok() const { return ok_; }
  const std::string& buildOutput() const { return buildOut_; }
  std::string root() const { return root_; }
  std::string dir() const { return dir_.path(); }
  std::string work() const { return root_ + "/c/QV/WORK/"; }
  std::string group() const { return root_ + "/f/QVDATA/ABC/"; }

  // Sets field n of the workstation's control record.
  void SetField(int n, std::string value) {
    std::string rec = ReadFile(work() + "QVFDSC01");
    value.resize(10, ' ');
    rec.replace(static_cast<size_t>(n - 1) * 10, 10, value);
    WriteFile(work() + "QVFDSC01", rec);
  }
  std::string Field(int n) { return ReadFile(work() + "QVFDSC01").substr((n - 1) * 10, 10); }

  // Runs the installed STRUCTED with the key script keys; its exit code, output in out.
  int Run(const std::string& keys, std::string* out = nullptr,
          const std::vector<std::pair<std::string, std::string>>& env = {}) {
    WriteFile(dir_.path() + "/keys", keys);
    std::vector<std::pair<std::string, std::string>> all = {
        {"KELBRY_KEYS", dir_.path() + "/keys"}, {"KELBRY_SCREEN", dir_.path() + "/screen"},
        {"KELBRY_COMMON", ""}, {"TESTFLAG", ""}};
    all.insert(all.end(), env.begin(), env.end());
    std::string ignored;
    return testenv::Run("sh -c " + testenv::ShellQuote(testenv::OnSample(root_, "timeout 30 " + root_ + "/f/QV/STRUCTED.EXE")),
                        out ? out : &ignored, all);
  }
  std::string Screen() const {
    return std::filesystem::exists(dir_.path() + "/screen") ? ReadFile(dir_.path() + "/screen")
                                                             : "";
  }
  // The lines the driver stand-in left: one per run of a manager's driver.
  std::string DriverLog() const {
    return std::filesystem::exists(work() + "DRVMOD.LOG") ? ReadFile(work() + "DRVMOD.LOG") : "";
  }

  // Every record of a file of the group, as the record-manager tool dumps them.
  std::vector<std::string> Dump(const std::string& file) const {
    // A workstation writing the file meanwhile keeps it locked for a moment (status 85).
    std::string out;
    for (int i = 0; i < 50; ++i) {
      if (testenv::Run(testenv::BinDir() + "/rmtool dump " + group() + file, &out) == 0) break;
      usleep(100000);
    }
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
      size_t nl = out.find('\n', at);
      if (nl == std::string::npos) nl = out.size();
      lines.push_back(out.substr(at, nl - at));
      at = nl + 1;
    }
    return lines;
  }
  // The subsidiary records of a structure in key order (duplicates in insertion order), each
  // as parent + subsidiary.
  std::vector<std::string> Subs(const std::string& structure) const {
    std::vector<std::string> out;
    for (const auto& l : Dump("DBSUBREC.BTV"))
      if (l.compare(0, 2, structure) == 0) out.push_back(l.substr(2, 6));
    return out;
  }
  // Entity -> parent field ("   " none) of every parent record of a structure.
  std::map<std::string, std::string> Parents(const std::string& structure) const {
    std::map<std::string, std::string> out;
    for (const auto& l : Dump("DBPARREC.BTV"))
      if (l.compare(0, 2, structure) == 0) out[l.substr(2, 3)] = l.substr(5, 3);
    return out;
  }
  // Rebuilds a file of the group from record text lines (as Dump gives them).
  bool Rebuild(const std::string& file, const std::string& layout,
               const std::vector<std::string>& lines) {
    WriteFile(dir_.path() + "/layout", layout);
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    WriteFile(dir_.path() + "/records", text);
    std::string out;
    return testenv::Run(testenv::BinDir() + "/rmtool build " + group() + file + " " +
                            dir_.path() + "/layout " + dir_.path() + "/records",
                        &out) == 0;
  }
  // Key (structure + entity) -> the lock counters 1-8 as the record-manager tool writes them.
  std::map<std::string, std::string> Counters() const {
    std::map<std::string, std::string> out;
    for (const auto& l : Dump("DBPARREC.BTV"))
      if (l.size() > 24) out[l.substr(0, 5)] = l.substr(24);
    return out;
  }
  // The parent records whose lock counters are not all 0.
  std::vector<std::string> Locked() const {
    std::vector<std::string> out;
    std::string free;
    for (int i = 0; i < 8; ++i) free += "\\x00";
    for (const auto& l : Dump("DBPARREC.BTV"))
      if (l.size() > 24 && l.substr(24) != free) out.push_back(l.substr(0, 5));
    return out;
  }

 private:
  testenv::TempDir dir_;
  std::string root_;
  bool ok_ = false;
  std::string buildOut_;
};

}  // namespace structed_test
