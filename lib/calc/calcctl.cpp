/*
 * Joins the work directory and two system control fields into one name.
 */
#include "lib/calc/calcctl.h"

#include "lib/system/sysctl.h"

void CalcCtlFileName(std::string& fileName) {
  fileName = WorkDir() + SysCtlFld(kFldManagerCode) + "CLC" + SysCtlFld(kFldStationId);
}
