// The name of the calculation control file of this workstation.
#pragma once
#include <string>

inline constexpr char kCalcCtlModuleName[] = "CALCCTL";

// Work directory + manager code (field 18) + "CLC" + station id (field 21), no extension.
void CalcCtlFileName(std::string& fileName);
