// The code-list store a program chose at start-up (CodeListHooks::store) answers SetCodeList.
#include "lib/system/wiring.h"
#include "lib/ui/codelist.h"
#include "lib/ui/codelist_btv.h"

int SetCodeList(int op, std::string& code, std::string& mark, std::string& desc, int& index,
                int& listSlot) {
  if (Wired<CodeListHooks>().store == kCodeListRecordManager) {
    return BtvSetCodeList(op, code, mark, desc, index, listSlot);
  }
  return PlainSetCodeList(op, code, mark, desc, index, listSlot);
}

void ResetCodeListState() {
  ResetPlainCodeListState();
  ResetBtvCodeListState();
}
