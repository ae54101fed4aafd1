// PRINTQUE's hooks handed to the library at start-up: the queue's list hooks, the hooks of its
// edit fields (the form's start and accept hooks have nothing to do), and the font download of
// the printer list.
#include "lib/print/laser.h"
#include "lib/print/printers.h"
#include "lib/system/wiring.h"
#include "lib/ui/formedit.h"
#include "lib/ui/picklist.h"
#include "programs/printque/screen.h"

namespace {

void EditFieldEnter(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>&,
                    std::vector<std::string>&, int&, int& field, int&) {
  QueueFieldEnter(field);
}

void EditFieldExit(const std::string&, std::vector<FieldPosition>&,
                   std::vector<std::string>& values, std::vector<std::string>&, int&, int& field,
                   int&) {
  if (field >= 1 && static_cast<size_t>(field) <= values.size())
    QueueFieldExit(field, values[field - 1]);
}

// Ctrl+F8 in the printer list downloads the soft fonts, the device opened and closed for it.
int QueueDownloadFonts(int mode) { return DownloadFonts(mode); }

}  // namespace

void ConnectPrintQueueHooks() {
  Wire(ListHooks{.BeforeSelectKey = QueueBeforeKey, .AfterSelectKey = QueueAfterKey});
  Wire(FormHooks{.FieldEnterHook = EditFieldEnter, .FieldExitHook = EditFieldExit});
  Wire(PrinterSelectHooks{.downloadFonts = QueueDownloadFonts});
}
