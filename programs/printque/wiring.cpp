// PRINTQUE's connections to the library's program hooks: the queue's list hooks and the hooks
// of its edit fields, wired when the object is loaded, so that the program and the tests that
// link it get the same wiring.
#include "lib/system/wiring.h"
#include "lib/ui/formedit.h"
#include "lib/ui/picklist.h"
#include "programs/printque/screen.h"

namespace {

int BeforeKey(std::string& code, ListControl& lc, int& flag) { return QueueBeforeKey(code, lc, flag); }
int AfterKey(std::string& code, ListControl& lc, int& flag) { return QueueAfterKey(code, lc, flag); }

void FieldEnter(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>&,
                std::vector<std::string>&, int&, int& field, int&) {
  QueueFieldEnter(field);
}
void FieldExit(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>& values,
               std::vector<std::string>&, int&, int& field, int&) {
  if (field >= 1 && static_cast<size_t>(field) <= values.size()) QueueFieldExit(field, values[field - 1]);
}

const bool kWired = [] {
  Wire(ListHooks{.BeforeSelectKey = BeforeKey, .AfterSelectKey = AfterKey});
  Wire(FormHooks{.FieldEnterHook = FieldEnter, .FieldExitHook = FieldExit});
  return true;
}();

}  // namespace
