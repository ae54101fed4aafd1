/*
 * Describes the printer slots, lets the user pick one and stores it as the only active slot.
 * SelectPrinter drives this: BuildPrinterList reads the control fields and finds the marked slot,
 * a temporary code list feeds SelectFromList, and SaveActivePrinter rewrites the fields before a
 * font download may start. The key table is restored and the code list deleted before it returns.
 */
#include "lib/print/printers.h"

#include <string>

#include "lib/system/sysctl.h"
#include "lib/system/wiring.h"
#include "lib/ui/codelist.h"
#include "lib/ui/keytable.h"
#include "lib/ui/picklist.h"

namespace {

constexpr const char* kModule = "LWPRSELP";
constexpr const char* kSlotFields = "036,040,117,121,125";

// A slot field as its 10 characters (SysCtlFld right-trims).
std::string SlotText(int field) {
  std::string s = SysCtlFld(field);
  // Callers index positions up to 7 directly, which a trimmed or empty field would not have.
  s.resize(10, ' ');
  return s;
}

std::string DescriptionLine(const std::string& slot, int field) {
  std::string line = "    ";
  line += slot[5];
  line += "-";
  line += SysCtlFld(field - 3) + SysCtlFld(field - 2) + SysCtlFld(field - 1);
  line += slot.substr(0, 2);
  switch (slot[4]) {
    case 'P': line.replace(0, 3, "LPT"); break;
    case 'S': {
      line.replace(0, 3, "COM");
      // Serial ports are stored two higher than shown: "3" reads as COM 1. A character that is no
      // digit counts as 0 and shows "-", the first character of "-2".
      int digit = slot[5] >= '0' && slot[5] <= '9' ? slot[5] - '0' : 0;
      line[4] = std::to_string(digit - 2)[0];
      break;
    }
    case 'N': line.replace(0, 3, "NET"); break;
    // Five characters are replaced here, not three, so the port digit is covered as well.
    case 'F': line.replace(0, 5, "FILE "); break;
    default: line.replace(0, 3, "   "); break;
  }
  return line;
}

}  // namespace

int PrinterSlotField(int n) {
  if (n < 1 || n > kPrinterSlots) return 0;
  // Each entry takes four characters with its comma: slot 3 starts at offset 8 and gives 117.
  return std::stoi(std::string(kSlotFields).substr(static_cast<size_t>(4 * n - 4), 3));
}

void BuildPrinterList(int& active, std::vector<std::string>& lines) {
  lines.assign(kPrinterSlots + 1, "");
  for (int n = 1; n <= kPrinterSlots; ++n) {
    int f = PrinterSlotField(n);
    std::string slot = SlotText(f);
    lines[static_cast<size_t>(n)] = DescriptionLine(slot, f);
    if (slot[7] == '*') active = n;
  }
}

void SaveActivePrinter(int active) {
  if (active < 1 || active > kPrinterSlots) return;
  std::string slots[kPrinterSlots + 1];
  for (int n = 1; n <= kPrinterSlots; ++n) {
    slots[n] = SlotText(PrinterSlotField(n));
    slots[n][7] = '0';
  }
  slots[active][7] = '*';
  std::string compat = SysCtlFld(kPrinterCompatField);
  compat.resize(10, ' ');
  std::string type = slots[active].substr(2, 2);
  // Only the third character of the old field survives. If it is "5", type 27 gives "135FO", type
  // 11 "015P0" and other types "005P0".
  std::string code = type == "11" ? "01" : type == "27" ? "13" : "00";
  std::string tail = type == "27" ? "FO" : "P0";
  std::string field15 = code + compat.substr(2, 1) + tail;
  for (int n = 1; n <= kPrinterSlots; ++n) SetSysCtlFld(PrinterSlotField(n), slots[n], "");
  // This call passes "W" and comes last, so the slot fields are already set when the file is
  // written through.
  SetSysCtlFld(kPrinterCompatField, field15, "W");
}

int SelectPrinter(std::string& choice) {
  int active = 0;
  std::vector<std::string> lines;
  BuildPrinterList(active, lines);
  std::string number = std::to_string(active);
  std::string current = number.substr(number.size() - 1);

  int listSlot = 0, index = kPrinterSlots;
  std::string code, mark, desc;
  SetCodeList(kCLCreateMemory, code, mark, desc, index, listSlot);
  for (int n = 1; n <= kPrinterSlots; ++n) {
    code = std::to_string(n);
    mark.clear();
    desc = lines[static_cast<size_t>(n)];
    SetCodeList(kCLAppend, code, mark, desc, index, listSlot);
  }
  SetCodeList(kCLFlush, code, mark, desc, index, listSlot);

  std::string saved;
  // Saved before Ctrl+F8 is added, so that RestoreKeys below takes that key out again.
  SaveKeys(saved, 0);
  bool allowFonts = SysCtlFld(kFldManagerCode).find('W') == std::string::npos;
  if (allowFonts) SetKey(ExtendedKeyCode(kFontsKey), kFontsKey, "Ctrl+F8=Fonts");

  ListControl lc;
  lc.slot = listSlot;
  lc.mode = 0;     // single selection in its own window
  lc.keyMode = 1;  // the program's keys (and Ctrl+F8) stay active
  lc.codeWidth = 1;
  lc.descWidth = 39;
  lc.visibleRows = 0;  // one row per printer
  lc.topRow = 7;
  lc.leftColumn = 30;
  std::string chosen = current;
  int result = SelectFromList(chosen, lc, "Select Printer", "", "");
  int endKey = lc.lastKey;
  // After Esc the former slot stays active. Saving it again still rewrites the compatibility field
  // and clears surplus marks.
  if (result == 0) {
    int n = !chosen.empty() && chosen[0] >= '1' && chosen[0] <= '5' ? chosen[0] - '0' : 0;
    if (n != 0) active = n;
  }
  // With no printer active before and none chosen there is nothing to save.
  SaveActivePrinter(active);
  choice = active >= 1 && active <= kPrinterSlots ? lines[static_cast<size_t>(active)] : "";
  // The download comes after the save, so the chosen slot is already stored when it starts. Its
  // result replaces that of the list.
  if (endKey == kFontsKey && allowFonts) {
    auto download = Wired<PrinterSelectHooks>().downloadFonts;
    result = download ? download(0) : 0;
  }

  RestoreKeys(saved);
  SetCodeList(kCLDelete, code, mark, desc, index, lc.slot);
  return result;
}

int ChoosePrinter(std::string& choice) { return SelectPrinter(choice); }

const char* PrinterSelectModule() { return kModule; }
