// MCDEFINE's hooks connected to the library: the form and list hooks the library calls under
// their fixed names forward to the program's own, which also dispatch the option screens.
#include "programs/mcdefine/wiring.h"

#include "lib/entitydb/entitylist.h"
#include "lib/ui/formedit.h"
#include "lib/ui/picklist.h"
#include "programs/mcdefine/mchooks.h"

void WireMcDefine() {}

void FormStartHook(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>&,
                   std::vector<std::string>&, int&, int&, int&) {}
void FieldEnterHook(const std::string& formId, std::vector<FieldPosition>& positions,
                    std::vector<std::string>& values, std::vector<std::string>& pictures,
                    int& key, int& field, int& status) {
  McFieldEnter(formId, positions, values, pictures, key, field, status);
}
void FieldExitHook(const std::string& formId, std::vector<FieldPosition>& positions,
                   std::vector<std::string>& values, std::vector<std::string>& pictures,
                   int& key, int& field, int& status) {
  McFieldExit(formId, positions, values, pictures, key, field, status);
}
void FormAcceptHook(const std::string& formId, std::vector<FieldPosition>& positions,
                    std::vector<std::string>& values, std::vector<std::string>& pictures,
                    int& key, int& field, int& status) {
  McFormAccept(formId, positions, values, pictures, key, field, status);
}

int BeforeSelectKey(std::string&, ListControl&, int&) { return 0; }
int AfterSelectKey(std::string& code, ListControl& lc, int& flag) {
  return McAfterSelectKey(code, lc, flag);
}

// MCDEFINE prints no entities.
int EtpInit(ListControl&) { return 0; }
