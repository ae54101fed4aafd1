// STRUCTED's hooks handed to the library at start-up: its form hooks (the parent code and the
// elimination fields), its list hooks (the inline lists' edit keys, and a refusal shown once the
// next list waits for its key) and its pick lists in the record-manager store. It prints no
// entities, so the entity list's print set-up keeps the library's default.
#include "programs/structed/wiring.h"

#include "lib/system/wiring.h"
#include "lib/ui/codelist.h"
#include "lib/ui/formedit.h"
#include "lib/ui/picklist.h"
#include "programs/structed/consolmaint.h"

void WireStructed() {
  Wire(FormHooks{.FieldEnterHook = StructedFieldEnter, .FieldExitHook = StructedFieldExit});
  Wire(ListHooks{.BeforeSelectKey = StructedBeforeSelectKey,
                 .AfterSelectKey = StructedAfterSelectKey});
  Wire(CodeListHooks{.store = kCodeListRecordManager});
}
