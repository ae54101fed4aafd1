// uidemo: a small program on the screen library, for the demo and the terminal test. It starts
// up like every program, shows the title bar, the context line, a status message and the key
// bar, and asks for a name until F10 or Esc. Alt+E picks an entity of the group (GID) from the
// entity list and makes it the current one.
#include <string>

#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/entitylist.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/ui/keytable.h"
#include "lib/ui/lineedit.h"
#include "lib/ui/screen_output.h"

namespace {

constexpr int kAltEValue = 18;  // scan code of E

// A status message leaves the key line blank; the demo wants both.
void Status(const std::string& message) {
  StatusMessage(message);
  DisplayField(ScreenOutput().ScreenRows, 1, 80, 0, kShowPlain, "", KeyBarText());
}

// The entity list of the group; the chosen entity becomes current and shows on the context line.
void PickEntity() {
  if (OpenDB() != 0) {
    CloseDB();
    Status("The group's entity files cannot be opened");
    return;
  }
  std::string code = SysCtlFld(kFldCurrentEntity);
  int st = SelectEntity(code);
  CloseDB();
  if (st == 0) {
    ShowStatusLine(0);
    Status("Current entity: " + code);
  } else {
    Status(st == 1 ? "The group has no entity" : "No entity chosen");
  }
}

}  // namespace

// Nothing to wire: no form or list hooks, nothing to print (the entity list's EtpInit keeps its
// default), and the code lists live in the plain store.
int main() {
  StartProgramOrExit("UIDEMO");
  InitScreen();
  ShowScreenTitle("Screen Demo");
  ShowEntityLine("", "", "", "");
  SetFunctionKeys(",,,,,,,,,Exit");
  SetKey(CharKeyCode('\x1B'), kValEsc, "Esc=Exit");
  SetKey(CharKeyCode('\r'), kValEnter, "Enter=Greet");
  SetKey(ExtendedKeyCode(kAltEValue), kAltEValue, "Alt+E=Entity");
  ShowKeys();
  DisplayField(5, 5, 14, 1, kShowPlain, "", "Your name:");
  Status("Type a name and press Enter");
  for (;;) {
    DisplayField(5, 20, 30, 2, kShowPlain, "", "");
    int key = 0;
    std::string name = InputField(5, 20, 30, 2, kShowPlain, "U", key);
    if (key == kValF10 || key == kValEsc) break;
    if (key == kAltEValue) {
      PickEntity();
      continue;
    }
    Status(name.empty() ? "No name given" : "Hello, " + name);
  }
  return 0;
}
