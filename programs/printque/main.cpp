// PRINTQUE: the print facility of a manager. Lists the print files of the last calculation run
// for the entities and states of the entity-print control file, and prints, copies to disk or
// deletes them; with a control file that names the files itself, prints them at once.
#include <cstdio>
#include <string>

#include "lib/system/dosfile.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/ui/codelist.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"
#include "programs/printque/printui.h"
#include "programs/printque/queue.h"
#include "programs/printque/screen.h"

namespace {

int Run(const std::string& program) {
  std::string message;
  RunProgramInPlace(program, {}, message);
  fprintf(stderr, "printque: cannot run %s: %s\n", program.c_str(), message.c_str());
  return 1;
}

void CloseEverything() {
  DeletePrintQueueFile();
  int fileNo = 0, mode = 0, recLen = 0;
  std::string none;
  OpenCloseDOSFile(kDosFileCloseAll, fileNo, none, mode, recLen, 0);
  basic::CloseAll();
}

// No list: back to the manager's driver program.
int ToDriver() {
  CloseEverything();
  return Run(HomeDir() + SysCtlFld(18) + "DRVMOD");
}

}  // namespace

int main() {
  StartProgramOrExit(kPrintQueueModule);
  InitScreen();
  ConnectPrintUi();
  bool atOnce = false;
  try {
    DrawQueueScreen();
    ShowQueueHeader("", false);
    Queue().printerType = ReadActivePrinterType();
    int st = CreatePrintQueueFile();
    if (st != 0) {
      ShowMessage("Error Building Temporary file: " + NumText(st));
      return ToDriver();
    }
    int n = BuildPrintQueue(atOnce);
    if (Queue().lastError != 0) {
      ShowMessage("Error initializing, ERR=" + NumText(Queue().lastError));
      return ToDriver();
    }
    if (n == 0) {
      ShowMessage("No files found for printing");
      return ToDriver();
    }
    bool accepted = atOnce || RunQueueList();
    if (accepted) {
      ShowQueueHeader("", false);
      ProcessQueue();
    }
  } catch (...) {
    TrapModuleError(kPrintQueueModule, 51, 0);
  }
  StatusMessage("Returning to Menu");
  CloseEverything();
  const std::string next = SysCtl().ReturnProgram;
  if (!next.empty()) return Run(next);
  return 0;
}
