// EXPASCII: exports the tax data of the current entity (field 8) as ASCII records and hands
// control back through the end of the transfer.
#include <string>

#include "lib/entitydb/entity_files.h"
#include "lib/system/startup.h"
#include "lib/system/strnum.h"
#include "lib/system/sysctl.h"
#include "lib/taxdata/taxdata.h"
#include "lib/ui/screen_output.h"
#include "programs/expascii/export.h"

namespace {

// Field 198 when a return program stands in the common data, else the command line.
std::string TransferSource(int argc, char** argv) {
  if (!QPRTrim(SysCtl().ReturnProgram).empty()) return SysCtlFld(198);
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  return QPLTrim(QPRTrim(line));
}

}  // namespace

int main(int argc, char** argv) {
  StartProgramOrExit(kExportTraceName);
  ResetEntityDbState();
  ResetTaxDataState();
  try {
    InitScreen();
    RunExport(TransferSource(argc, argv));
  } catch (...) {
    // Whatever broke inside, the log, field 106 and the exit code still tell.
    EndExportAfterError(51);
  }
}
