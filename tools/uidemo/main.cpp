// uidemo: a small program on the screen library, for the demo and the terminal test. It starts
// up like every program, shows the title bar, the context line, a status message and the key
// bar, and asks for a name until F10 or Esc.
#include <string>

#include "lib/system/startup.h"
#include "lib/ui/keytable.h"
#include "lib/ui/lineedit.h"
#include "lib/ui/screen_output.h"

namespace {

constexpr int kEscValue = 27;
constexpr int kF10Value = 68;

// A status message leaves the key line blank; the demo wants both.
void Status(const std::string& message) {
  StatusMessage(message);
  DisplayField(ScreenOutput().ScreenRows, 1, 80, 0, kShowPlain, "", KeyBarText());
}

}  // namespace

int main() {
  StartProgramOrExit("UIDEMO");
  InitScreen();
  ShowScreenTitle("Screen Demo");
  ShowEntityLine("", "", "", "");
  SetFunctionKeys(",,,,,,,,,Exit");
  SetKey(CharKeyCode('\x1B'), kEscValue, "Esc=Exit");
  SetKey(CharKeyCode('\r'), 13, "Enter=Greet");
  ShowKeys();
  DisplayField(5, 5, 14, 1, kShowPlain, "", "Your name:");
  Status("Type a name and press Enter");
  for (;;) {
    DisplayField(5, 20, 30, 2, kShowPlain, "", "");
    int key = 0;
    std::string name = InputField(5, 20, 30, 2, kShowPlain, "U", key);
    if (key == kF10Value || key == kEscValue) break;
    Status(name.empty() ? "No name given" : "Hello, " + name);
  }
  return 0;
}
