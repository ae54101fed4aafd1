// PRINTQUE's connections to the library's program hooks: the queue's list hooks and the hooks
// of its edit fields; the form's start and accept hooks have nothing to do.
#include "lib/ui/formedit.h"
#include "lib/ui/picklist.h"
#include "programs/printque/screen.h"

int BeforeSelectKey(std::string& code, ListControl& lc, int& flag) { return QueueBeforeKey(code, lc, flag); }
int AfterSelectKey(std::string& code, ListControl& lc, int& flag) { return QueueAfterKey(code, lc, flag); }

void FormStartHook(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>&,
                   std::vector<std::string>&, int&, int&, int&) {}
void FieldEnterHook(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>&,
                    std::vector<std::string>&, int&, int& field, int&) {
  QueueFieldEnter(field);
}
void FieldExitHook(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>& values,
                   std::vector<std::string>&, int&, int& field, int&) {
  if (field >= 1 && static_cast<size_t>(field) <= values.size()) QueueFieldExit(field, values[field - 1]);
}
void FormAcceptHook(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>&,
                    std::vector<std::string>&, int&, int&, int&) {}
