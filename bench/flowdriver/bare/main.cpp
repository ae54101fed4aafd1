// A program that only starts (taking over the common data) and loads the control record.
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"

int main() {
  StartProgramOrExit("BARE");
  LoadSysCtl();
  return SysCtl().SysCtlFileNo != 0 ? 0 : 1;
}
