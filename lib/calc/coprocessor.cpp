#include "lib/calc/coprocessor.h"

#include "lib/system/text.h"
#include "lib/system/wiring.h"
#include "lib/ui/dialogs.h"
#include "platform/device/coprocessor.h"
#include "platform/screen/screen.h"

int CoprocessorInstalled() {
  if (auto installed = Wired<CoprocessorChecks>().installed) return installed();
  return (scr::EquipmentWord() & 0x0002) != 0 ? 1 : 0;
}

int CoprocessorProbe() {
  if (auto probe = Wired<CoprocessorChecks>().probe) return probe();
  // The high byte decides: a control word of 037F hex gives 3.
  return (device::CoprocessorControlWord() >> 8) == 3 ? 1 : 0;
}

int RequireCoprocessor() {
  if (!EnvText("NOMATH").empty()) return 0;
  if (CoprocessorInstalled() != 0 && CoprocessorProbe() != 0) return 0;
  ShowMessage(kNoCoprocessorMessage);
  return 1;
}
