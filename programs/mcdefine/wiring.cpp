// MCDEFINE's hooks handed to the library at start-up: its form and list hooks (which also
// dispatch the option screens' field rules) and its pick lists in the record-manager store.
// It prints no entities, so the entity list's print set-up keeps the library's default.
#include "programs/mcdefine/wiring.h"

#include "lib/system/wiring.h"
#include "lib/ui/codelist.h"
#include "lib/ui/formedit.h"
#include "lib/ui/picklist.h"
#include "programs/mcdefine/mchooks.h"

void WireMcDefine() {
  Wire(FormHooks{.FieldEnterHook = McFieldEnter,
                 .FieldExitHook = McFieldExit,
                 .FormAcceptHook = McFormAccept});
  Wire(ListHooks{.AfterSelectKey = McAfterSelectKey});
  Wire(CodeListHooks{.store = kCodeListRecordManager});
}
