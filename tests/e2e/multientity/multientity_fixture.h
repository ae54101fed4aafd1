// The sample installation of the multi-entity transfer programs: the flow driver started on
// its workstation with a program id, a program run alone as the driver runs a step, locks held
// by another workstation, and the lines of the files the runs leave.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/locks.h"
#include "lib/system/startup.h"
#include "tests/e2e/expascii/export_fixture.h"

class MultiEntitySample : public TransferSample {
 protected:
  void SetUp() override {
    TransferSample::SetUp();
    lpt_ = root() + "/lpt1.txt";
  }

  // A key script file of the test's (host path).
  std::string Keys(const std::string& name, const std::string& keys) {
    const std::string path = root() + "/" + name;
    testenv::WriteFile(path, keys);
    return path;
  }

  // The flow driver with arguments; first: the key script of the first program, steps: the
  // scripts of later steps by program id.
  int Drive(const std::string& args, const std::string& first,
            const std::map<int, std::string>& steps, std::string* out) {
    std::string env = "KELBRY_KEYS=" + Keys("keys.first", first) + " KELBRY_LPT1=" + lpt_;
    for (const auto& [id, keys] : steps)
      env += " KELBRY_KEYS_" + std::to_string(id) + "=" + Keys("keys." + std::to_string(id), keys);
    return testenv::Run("sh -c " + testenv::ShellQuote(testenv::OnSample(
                            root(), env + " TMP= TEMP= TESTFLAG= KELBRY_COMMON= " +
                                        testenv::BinDir() + "/flowdriver " + args)),
                        out);
  }

  // An installed program run alone, as the driver runs a step: its exit code.
  int Step(const std::string& dosName, const std::string& keys, std::string* out = nullptr) {
    return testenv::Run(ProgramCommand(dosName, "", "KELBRY_KEYS=" + Keys("keys.step", keys)), out);
  }

  // Runs fn with the group's entity files open on another workstation (02).
  template <class Fn>
  int OnOtherStation(Fn fn) {
    testenv::ScopedSettings settings(testenv::SampleSettings(root()));
    testenv::ScopedEnv wsid("WSID", "02");
    testenv::ScopedCwd cwd(work());
    ResetAllModules();
    int st = OpenEntityFiles();
    if (st == 0) st = fn();
    CloseEntityFiles();
    ResetAllModules();
    return st;
  }

  // The flow list fields 168 on, right-trimmed, up to the first empty one.
  std::vector<std::string> Flow() const {
    std::vector<std::string> list;
    for (int n = 168; n <= 192; ++n) {
      std::string f = Field(n);
      f.erase(f.find_last_not_of(' ') + 1);
      if (f.empty()) break;
      list.push_back(f);
    }
    return list;
  }

  // A field of the entity's tax data (read with the entity current).
  std::string EntityValue(const std::string& entity, const std::string& fedId,
                          const std::string& state, int screen, int seq, int field) {
    const std::string current = Field(8);
    SetFields({{8, entity}});
    std::string v = Value(fedId, state, screen, seq, field);
    SetFields({{8, current}});
    return v;
  }

  std::string lpt_;
};
