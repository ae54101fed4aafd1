// A workstation with group ABC (GID=F:\QVDATA\ABC\) and the product directory (QVP=F:\QV\),
// whose product directory holds an empty batch-table template.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lib/calc/batchtable.h"
#include "lib/system/btvcreate.h"
#include "lib/system/btrieve.h"
#include "platform/recmgr/recmgr.h"
#include "tests/support/group_workstation.h"
#include "tests/support/workstation.h"

namespace batchfix {

inline void ResetRecordManager() {
  recmgr::ResetRecMgrState();
  ResetBtrieveState();
}

inline std::string TemplateSpec() {
  return BTFileSpec(kBatchRecordLen, 1, 1, 0, 0) + BTKeySpec(1, kBatchKeyLen, 0, 0, 0, 0);
}

class Group {
 public:
  Group() { ResetRecordManager(); }
  ~Group() { ResetRecordManager(); }
  std::string groupHost() const { return group_.groupHost(); }
  std::string productHost() const { return group_.productHost(); }
  const testenv::Workstation& ws() const { return group_.ws(); }

  // The template in the product directory; returns the create status.
  int MakeTemplate() const { return CreateBtrieveFile("F:\\QV\\dbbchrec.btv", TemplateSpec(), 0); }

  // Opens the table (creating it from the template), inserts records, closes it.
  void Fill(const std::vector<std::string>& recs) const {
    int slot = 0;
    ASSERT_EQ(OpenBatchTable(slot), 0);
    for (const auto& r : recs) ASSERT_EQ(InsertBatch(slot, r), 0) << r;
    ASSERT_EQ(CloseBatchFile(slot), 0);
  }

  // Every record in key order.
  std::vector<std::string> All() const {
    std::vector<std::string> out;
    int slot = 0;
    EXPECT_EQ(OpenBatchFile(slot), 0);
    std::string rec(kBatchRecordLen, ' ');
    for (int st = GetFirstBatch(slot, rec); st == 0; st = GetNextBatch(slot, rec)) {
      out.push_back(rec);
    }
    CloseBatchFile(slot);
    return out;
  }

 private:
  testenv::GroupWorkstation group_;
};

// Runs each body in a child process (the record manager's state of the parent closed first);
// returns the exit codes, -1 for a child that did not end within timeoutSec.
inline std::vector<int> RunChildren(const std::vector<std::function<int()>>& bodies,
                                    int timeoutSec = 60) {
  ResetRecordManager();
  std::vector<pid_t> pids;
  for (const auto& body : bodies) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      alarm(static_cast<unsigned>(timeoutSec));
      ResetRecordManager();
      int rc = body();
      ResetRecordManager();
      _exit(rc);
    }
    pids.push_back(pid);
  }
  std::vector<int> codes;
  for (pid_t p : pids) {
    int status = 0;
    waitpid(p, &status, 0);
    codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return codes;
}

}  // namespace batchfix
