/*
 * Fills one table of hooks with dialog and screen routines and hands it to the printing library
 * through SetPrintUiHooks. Three small adapters supply the fixed arguments that the screen
 * routines need beyond what the hooks pass.
 */
#include "programs/printque/printui.h"

#include "lib/print/printdev.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"

namespace {

void Window(int& slot, int top, int bottom, int left, int right, const std::string& title) {
  WindowOp(slot, 4, top, bottom, left, right, title);
}

void Frame(int top, int bottom, int left, int right, const std::string& title) {
  DrawFrame(top, bottom, left, right, 1, title);
}

void Text(int row, int col, const std::string& text) {
  // Empty text draws nothing; otherwise the field is exactly as wide as the text.
  if (!text.empty()) DisplayField(row, col, static_cast<int>(text.size()), 4, kShowPlain, "", text);
}

}  // namespace

void ConnectPrintUi() {
  PrintUiHooks h;
  h.askYesNo = AskYesNo;
  h.showMessage = ShowMessage;
  h.programException = ProgramException;
  h.statusMessage = StatusMessage;
  h.statusRightMessage = StatusRightMessage;
  h.window = Window;
  h.frame = Frame;
  h.text = Text;
  SetPrintUiHooks(h);
}
