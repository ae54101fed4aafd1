// The workstation's system-control record, other managers' control files, directory functions.
#pragma once
#include <string>

std::string SysCtlFld(int n);
void SetSysCtlFld(int n, const std::string& value, const std::string& mode);
std::string HomeDir();
std::string SysDir();
std::string WorkDir();
std::string TempDir();
