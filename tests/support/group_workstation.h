// A workstation (workstation.h) of group ABC: GID=F:\QVDATA\ABC\ and the product directory
// QVP=F:\QV\, both folders there on drive F, as in the sample layout.
#pragma once
#include <filesystem>
#include <string>

#include "tests/support/testenv.h"
#include "tests/support/workstation.h"

namespace testenv {

class GroupWorkstation {
 public:
  GroupWorkstation() : gid_("GID", "F:\\QVDATA\\ABC\\"), qvp_("QVP", "F:\\QV\\") {
    std::filesystem::create_directories(groupHost());
    std::filesystem::create_directories(productHost());
  }
  GroupWorkstation(const GroupWorkstation&) = delete;
  GroupWorkstation& operator=(const GroupWorkstation&) = delete;

  std::string groupHost() const { return ws_.f() + "/QVDATA/ABC"; }
  std::string productHost() const { return ws_.f() + "/QV"; }
  const Workstation& ws() const { return ws_; }

 private:
  Workstation ws_;
  ScopedEnv gid_;
  ScopedEnv qvp_;
};

}  // namespace testenv
