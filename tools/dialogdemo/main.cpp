// dialogdemo: the pop-up elements of the screen library on the sample workstation, for the demo
// and the terminal test. F1 shows the help text DEMO of the workstation's help file, F2 a message
// box with three buttons, F3 the program-exception screen; F10 or Esc ask whether to leave.
#include <string>

#include "lib/system/startup.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "lib/ui/helpview.h"
#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"
#include "platform/keyboard/keyboard.h"

namespace {

// A status message leaves the key line blank; the demo wants both.
void Status(const std::string& message) {
  StatusMessage(message);
  DisplayField(ScreenOutput().ScreenRows, 1, 80, 0, kShowPlain, "", KeyBarText());
}

void ShowBackground() {
  ShowScreenTitle("Dialog Demo");
  ShowEntityLine("", "", "", "");
  DisplayField(5, 5, 60, 1, kShowPlain, "", "F1  the help viewer (help file of the workstation)");
  DisplayField(6, 5, 60, 1, kShowPlain, "", "F2  a message box with three buttons");
  DisplayField(7, 5, 60, 1, kShowPlain, "", "F3  the program-exception screen");
  DisplayField(8, 5, 60, 1, kShowPlain, "", "F10 or Esc  leave the demo");
  ShowKeys();
}

}  // namespace

int main() {
  StartProgramOrExit("DLGDEMO");
  InitScreen();
  ResetWindowState();
  SetFunctionKeys("Help,Dialog,Exception,,,,,,,Exit");
  SetKey(CharKeyCode('\x1B'), kValEsc, "Esc=Exit");
  ShowBackground();
  Status("Press F1, F2 or F3");
  for (;;) {
    kbd::Key k = kbd::ReadKey();
    if (k.extended() && k.scan == kbd::kScanF1) {
      int variant = 0;
      ShowHelp("DEMO", variant, "");
      Status("Back from the help");
    } else if (k.extended() && k.scan == kbd::kScanF1 + 1) {
      int top = 0, bottom = 0, left = 0, right = 0;
      int chosen = MessageBox("Keep the changes to the sample group?|Arrow keys or Tab to choose, Enter to accept.",
                              MessageBoxStyle{5, 0, ""}, top, bottom, left, right, "Save", "Discard", "Cancel");
      const char* names[] = {"none", "Save", "Discard", "Cancel"};
      Status(std::string("You chose ") + names[chosen]);
    } else if (k.extended() && k.scan == kbd::kScanF1 + 2) {
      ProgramException("Demonstration of the exception screen", 19012, "DLGDEMO/main");
      ShowBackground();
      Status("Back from the exception screen");
    } else if ((k.extended() && k.scan == kbd::kScanF10) || k.ch == 27) {
      if (AskYesNo("Leave the demo?", "YN", "N") == "Y") break;
      ShowKeys();
      Status("Press F1, F2 or F3");
    }
  }
  return 0;
}
