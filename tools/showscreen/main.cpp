// showscreen [SCREEN [STATE]]: prints one screen of the current entity (control field 8) with
// the field values of each of its guides in the entity's tax-data file. Runs in a workstation's
// work directory with its settings, like the system's programs. Defaults: screen 1, state FD.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/taxdata/fields.h"
#include "lib/taxdata/guidefile.h"
#include "lib/taxdata/guidekey.h"
#include "lib/taxdata/screens.h"
#include "lib/taxdata/taxdata.h"

namespace {

// The order of the tests matters: 24 lies inside the range 14 to 33, so it must be caught first or
// it would print as an amount. Thus 24 gives "number", 25 gives "amount" and 34 falls through to
// "text".
const char* TypeName(int type) {
  if (type == 13) return "mark";
  if (type == 24) return "number";
  if ((type >= 14 && type <= 33)) return "amount";
  return "text";
}

// Mode 0 prints the main fields, any other mode the extra ones, both numbered from 1. No guide is
// passed in, so the values depend on the guide read last, and this must run before the next
// GetBEGuide call.
void PrintFields(const ScreenHeader& h, const std::vector<FieldDef>& fields, int mode) {
  const int count = mode == 0 ? h.fieldCount : h.extraCount;
  for (int n = 1; n <= count; ++n) {
    std::string value;
    const int status = GetFld(h, fields, mode, n, value);
    // The definitions hold the main fields first and the extras after them. With a fieldCount of
    // 12, extra field 3 is at index 12 + 3 - 1 = 14. An index past the end prints "?" instead of
    // reading outside the vector.
    const size_t index = (mode == 0 ? 0 : h.fieldCount) + n - 1;
    const char* type = index < fields.size() ? TypeName(fields[index].type) : "?";
    if (status != 0) value = "(status " + std::to_string(status) + ")";
    printf("  %s%2d  %-6s  %s\n", mode == 0 ? " " : "+", n, type, value.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  StartProgramOrExit("SHOWSCRN");
  ResetTaxDataState();
  const int screenNo = argc > 1 ? atoi(argv[1]) : 1;
  const std::string state = argc > 2 ? argv[2] : "FD";
  // atoi yields 0 for text that is not a number, so the lower bound rejects that too; the upper
  // bound keeps the later cast to int16_t lossless.
  if (screenNo < 1 || screenNo > 255 || state.size() != 2) {
    fprintf(stderr, "usage: showscreen [SCREEN (1-255) [STATE (2 letters)]]\n");
    return 2;
  }

  BEFileCtl be;
  std::string beName;
  if (int st = OpenBEFile(0, be, beName, 0)) {
    fprintf(stderr, "showscreen: cannot open the tax-data file %s (status %d)\n", beName.c_str(), st);
    return 1;
  }
  std::string entityNo, record;
  if (int st = GetBERecord(be, entityNo, record, "F", 0)) {
    fprintf(stderr, "showscreen: %s holds no entity record (status %d)\n", beName.c_str(), st);
    return 1;
  }
  entityNo = record.substr(1, 9);
  GetBEData(be, entityNo);

  SDFileCtl sd;
  std::string sdName;
  if (int st = OpenSDFile(0, sd, sdName, 0)) {
    fprintf(stderr, "showscreen: cannot open the screen definitions %s (status %d)\n",
            sdName.c_str(), st);
    return 1;
  }
  ScreenHeader header;
  header.state = state;
  header.screenNo = static_cast<int16_t>(screenNo);
  int kind = 2;
  if (int st = LoadScreenFields(header, sd.slot, 0, kind)) {
    fprintf(stderr, "showscreen: no screen %d of state %s (status %d)\n", screenNo, state.c_str(),
            st);
    return 1;
  }
  // FieldDefs takes no argument, so this copy must come after LoadScreenFields has succeeded for
  // the wanted screen.
  const std::vector<FieldDef> fields = FieldDefs();

  printf("Entity %s (federal id %s), state %s\n", SysCtlFld(kFldCurrentEntity).c_str(),
         entityNo.c_str(), state.c_str());
  printf("Screen %d: %s\n", screenNo, RTrimBlanks(header.title).c_str());
  SetBEGuideScope(1, entityNo, state, 0, 0, 0, "");
  BEGuide guide;
  int shown = 0;
  for (int st = GetBEGuide(be, guide, "F", 0, "A"); st == 0;
       st = GetBEGuide(be, guide, "+", 0, "A")) {
    // Guides of other screens are passed over; continue still runs the loop's step, so the next
    // guide is fetched, and shown numbers only the matches.
    if (guide.screenNo != screenNo) continue;
    ++shown;
    printf("\nGuide %d: AP index %d, sub-number %d, sequence %d, type \"%s\", AP value %d\n",
           shown, guide.apIndex, guide.subNo, guide.seqNo, guide.typeCode.c_str(), guide.apValue);
    printf("  %s / %s\n", RTrimBlanks(guide.apText).c_str(), RTrimBlanks(guide.description).c_str());
    PrintFields(header, fields, 0);
    PrintFields(header, fields, 1);
    std::vector<std::string> values;
    double total = 0;
    GetScreenValues(header, fields, 0, values, total);
    printf("  Screen total: %.2f\n", total);
  }
  if (shown == 0) printf("\nNo guides of this screen.\n");
  OpenBEFile(1, be, beName, 0);
  OpenSDFile(1, sd, sdName, 0);
  return 0;
}
