#include "lib/calc/coprocessor.h"

#include "lib/system/text.h"
#include "lib/ui/dialogs.h"
#include "platform/device/coprocessor.h"
#include "platform/screen/screen.h"

namespace {
CoprocessorChecks g_checks;
}

int CoprocessorInstalled() {
  if (g_checks.installed) return g_checks.installed();
  return (scr::EquipmentWord() & 0x0002) != 0 ? 1 : 0;
}

int CoprocessorProbe() {
  if (g_checks.probe) return g_checks.probe();
  return (device::CoprocessorControlWord() >> 8) == 3 ? 1 : 0;
}

int RequireCoprocessor() {
  if (!EnvText("NOMATH").empty()) return 0;
  if (CoprocessorInstalled() != 0 && CoprocessorProbe() != 0) return 0;
  ShowMessage(kNoCoprocessorMessage);
  return 1;
}

void SetCoprocessorChecks(const CoprocessorChecks& checks) { g_checks = checks; }
