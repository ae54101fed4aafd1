#include "lib/ui/diagscreen.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "lib/system/btrieve.h"
#include "lib/system/dosfile.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/system/wiring.h"
#include "lib/ui/screen_output.h"
#include "platform/device/critical_error.h"
#include "platform/ems/handles.h"

namespace {

[[maybe_unused]] constexpr const char* kModuleName = "LWUIDIAG";

void Put(int row, int col, int width, int cls, const std::string& text) {
  DisplayField(row, col, width, cls, kShowPlain, "", text);
}

std::string Hex(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(value) & 0xFFFFu);
  return buf;
}

std::string Num2(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? std::string(2 - s.size(), ' ') + s : s;
}

// Installed when this module is linked in, so that the trace prompt's "H" works in every program
// that can show the exception screen.
struct Installer {
  Installer() { InstallDiagnosticScreen(); }
} g_installer;

}  // namespace

void InstallDiagnosticScreen() {
  Wired<DiagnosticHooks>().showDiagnosticScreen = &ShowDiagnosticScreen;
}

std::string DiagnosticMemoryFigures() {
  // No fixed far heap or string pool here: each reports the memory the system has available,
  // but no more than the old program could have had (conventional memory below 640 KB, one
  // 64 KB segment for a string area or the stack). The host's own figures would run to ten
  // digits each and push the expanded-memory items out of the panel's field.
  constexpr long kConventionalMemory = 655360;
  constexpr long kSegment = 65535;
  long avail = std::max(0L, sysconf(_SC_AVPHYS_PAGES) * sysconf(_SC_PAGESIZE));
  std::string far = NumText(std::min(avail, kConventionalMemory));
  std::string str = NumText(std::min(avail, kSegment));
  std::string stack = NumText(std::clamp(FreeStackBytes(), 0L, kSegment));
  int ems = EmsPageCount();
  int free = ems - EmsPagesInUse();
  return far + "/" + str + "|" + str + "/" + str + "/" + stack + "/" + SysCtlFld(kFldEmsPages) + "|" +
         (ems > 0 ? NumText(free < 0 ? 0 : free) : std::string("noEMM"));
}

void ShowOtherInformation(int row) {
  std::string rule(31, static_cast<char>(196));
  Put(row, 1, 80, 1, rule + " Other Information " + rule);
  Put(row, 2, 11, 7, " Rel:" + SysCtlFld(kFldRelease));
  const TraceState& t = Trace();
  const device::LastDeviceError& dev = device::LastDevice();
  const char* labels[5] = {"LAST DOSFile ERR/FILE", "LAST BTRIEVE ERR/FILE", "LAST RUNTIME ERR(DEV)",
                           "LAST TRACECODE/PROC", "Far/Str/CM/DG/Stk/EMS"};
  // Trace codes have no counterpart on this platform: they are shown as 0.
  std::string values[5] = {
      NumText(t.LastDosError) + "/" + t.LastDosFile,
      NumText(t.LastBtrieveError) + "/" + t.LastBtrieveFile,
      NumText(t.ErrorNumber) + "/" + NumText(t.ErrorLine) + "/" + t.ErrorProcName + "(" +
          NumText(dev.code) + "/" + dev.device + ")",
      NumText(0) + "/" + t.ProcTraceName + "|" + NumText(0) + "/" + t.ModuleTraceName,
      DiagnosticMemoryFigures()};
  for (int i = 0; i < 5; ++i) {
    Put(row + 1 + i, 2, 22, 1, labels[i]);
    Put(row + 1 + i, 23, 57, 7, values[i]);
  }
}

void ShowDiagnosticScreen() {
  int rows = ScreenOutput().ScreenRows;
  Put(2, 1, 80, 8, std::string(80, static_cast<char>(205)));
  for (int r = 3; r <= 22 && r <= rows; ++r) Put(r, 1, 80, 1, "");
  ShowOtherInformation(17);
  Put(3, 1, 15, 1, "DOS FILES");
  Put(3, 45, 15, 1, "BTRIEVE FILES");
  int row = 4;
  for (int i = 1; i <= kDosFileEntries; ++i) {
    const DosFileEntry& e = DosFileTableEntry(i);
    if (e.name.empty()) continue;
    Put(row++, 1, 45, 7, Num2(e.fileNo) + " " + Hex(e.mode) + " " + std::to_string(e.recLen) + " " + e.name);
  }
  row = 4;
  for (int s = 1; s <= kBtvSlots; ++s) {
    std::string name = BtrieveSlotFileName(s);
    if (name.empty()) continue;
    Put(row++, 45, 35, 7, Num2(s) + " " + name);
  }
  ShowDiagnosticExtra();
  ParkCursor();
}

void ShowDiagnosticExtra() {}
