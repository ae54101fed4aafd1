#include "lib/system/sysctl.h"

// Placeholder until the control-record module lands.
std::string SysCtlFld(int) { return ""; }
void SetSysCtlFld(int, const std::string&, const std::string&) {}
std::string HomeDir() { return ""; }
std::string SysDir() { return ""; }
std::string WorkDir() { return ""; }
std::string TempDir() { return ""; }
