/*
 * Decides from a state's line in the state list whether a tax-data field selects the alternate
 * form, and writes one flag field of a federal screen. Both jobs open the tax-data file through
 * OpenBE and let ReadScreenGuide load the screen definition and fetch the record before a field is
 * read or changed. The first nonzero status skips the remaining data steps, but the file is still
 * closed. The entity comes from the control record and not from the argument, so those fields must
 * be set before the call.
 */
#include "lib/calc/formtype.h"

#include <cstdlib>

#include "lib/calc/calcerror.h"
#include "lib/calc/reportreq.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/taxdata/aptables.h"
#include "lib/taxdata/fields.h"
#include "lib/taxdata/guidefile.h"
#include "lib/taxdata/guidekey.h"
#include "lib/taxdata/screens.h"
#include "platform/dos/basicfile.h"

namespace {

// The open tax-data file, closed when the procedure ends whichever way.
struct OpenBE {
  BEFileCtl ctl;
  std::string name;
  bool open = false;
  int Open(int openMode) {
    int st = OpenBEFile(0, ctl, name, openMode);
    open = st == 0;
    return st;
  }
  int Close() {
    if (!open) return 0;
    // Cleared before the call so that the destructor does not close a second time after an
    // explicit Close, even a failed one.
    open = false;
    return OpenBEFile(1, ctl, name, 0);
  }
  ~OpenBE() { Close(); }
};

// Loads the field definitions of (state, screen) from the screen-definition file.
int LoadScreen(const std::string& state, int screenNo, ScreenHeader& header) {
  SDFileCtl sd;
  std::string sdName;
  int st = OpenSDFile(0, sd, sdName, 0);
  if (st != 0) return st;
  header.state = state;
  header.screenNo = static_cast<int16_t>(screenNo);
  int kind = 2;
  st = LoadScreenFields(header, sd.slot, 0, kind);
  // Closed whether or not the load worked; the load's status wins over that of the close.
  int cst = OpenSDFile(1, sd, sdName, 0);
  return st != 0 ? st : cst;
}

// Reads the guide of (field 3, state, screen) into the record buffer with lock.
int ReadScreenGuide(OpenBE& be, const std::string& state, int screenNo, int lock,
                    ScreenHeader& header, BEGuide& guide) {
  std::string fedId = SysCtlFld(kFldEntityFedId);
  int st = GetBEData(be.ctl, fedId);
  if (st == 0) st = LoadScreen(state, screenNo, header);
  int apIndex = 0, apValue = 0;
  if (st == 0) st = FindAPScreen(state, apIndex, screenNo, " ", apValue);
  std::string id = SysCtlFld(kFldEntityFedId), st2 = state;
  if (st == 0) st = SetBEKeyParts(id, st2, apIndex, "0", screenNo, " ", "0", guide);
  if (st == 0) st = GetBEGuide(be.ctl, guide, "=", lock, "A");
  return st;
}

}  // namespace

int FindStateListLine(const std::string& state, std::string& line, bool& openFailed) {
  openFailed = false;
  int fileNo = basic::FreeFile();
  int err = fileNo == 0 ? basic::kErrTooManyFiles
                        : basic::Open(HomeDir() + kStateListName, fileNo, basic::Mode::Input);
  if (err != 0) {
    openFailed = true;
    return err;
  }
  int result = -1;
  std::string l;
  while ((err = basic::LineInput(fileNo, l)) == 0) {
    if (l.substr(0, 2) == state.substr(0, 2)) {
      line = l;
      result = 0;
      break;
    }
  }
  basic::Close(fileNo);
  // A match leaves err at 0; the end of the file means the state has no line, and another read
  // error is handed on.
  if (result != 0 && err != basic::kErrInputPastEnd) return err;
  return result;
}

int NextCsvField(std::string& list, std::string& field, const std::string& delimiter) {
  // Searching for an empty delimiter would match at position 0 and give an empty field, so the end
  // of the list is used instead and the result is 0.
  size_t pos = delimiter.empty() ? list.size() : list.find(delimiter);
  if (pos == std::string::npos) {
    field = TrimBlanks(list);
    list.clear();
    return -1;
  }
  field = TrimBlanks(list.substr(0, pos));
  size_t after = pos + delimiter.size();
  list = after < list.size() ? list.substr(after) : std::string();
  return 0;
}

int GetFormType(const std::string& entity, const std::string& state, std::string& laserKind,
                const std::string& kindLetter) {
  (void)entity;  // the tax data is the current entity's (field 8)
  std::string line;
  bool openFailed = false;
  int st = FindStateListLine(state, line, openFailed);
  if (openFailed) {
    Trace().LastRunTimeError = st;
    ShowCalcFailure("GetFormType%", "Error opening State List File " + HomeDir() + kStateListName,
                    st);
    return 1;
  }
  if (st != 0) return -1;
  std::string trimmed = RTrimBlanks(line);
  // The returns of 0 from here to the opening of the tax data leave laserKind as it was.
  if (trimmed.size() < 12 || trimmed.size() > 29) return 0;
  std::string list = trimmed.substr(10), types, screen, field;
  // For the list L,12,5,1|2 the type letters are L, the screen is 12 and the field is 5; the rest,
  // 1|2, holds the values that select the alternate form.
  NextCsvField(list, types, ",");
  if (kindLetter.empty() || types.find(kindLetter) == std::string::npos) return 0;
  NextCsvField(list, screen, ",");
  int screenNo = atoi(screen.c_str());
  if (screenNo <= 0) return 0;
  NextCsvField(list, field, ",");
  int fieldNo = atoi(field.c_str());
  if (fieldNo <= 0) return 0;
  std::string values = TrimBlanks(list);

  OpenBE be;
  st = be.Open(0);
  ScreenHeader header;
  BEGuide guide;
  if (st == 0) st = ReadScreenGuide(be, state, screenNo, 0, header, guide);
  std::string value;
  if (st == 0) st = GetFld(header, FieldDefs(), 0, fieldNo, value);
  if (st == 0) {
    std::string v = TrimBlanks(value), candidate;
    while (!values.empty() || !candidate.empty()) {
      int more = NextCsvField(values, candidate, "|");
      // Compared before more is looked at, because the last value comes back with -1: with 1|2 and
      // a field holding 2, the second pass still matches.
      if (candidate == v) {
        laserKind = "A";
        break;
      }
      candidate.clear();
      if (more != 0) break;
    }
  }
  // Closed here and not left to the destructor, so that a failed close is reported when everything
  // else worked.
  int cst = be.Close();
  return st != 0 ? st : cst;
}

int SetConsolFlag(const std::string& entity, const std::string& flag) {
  (void)entity;  // the caller points fields 8 and 3 at the target first
  OpenBE be;
  int st = be.Open(0);
  ScreenHeader header;
  BEGuide guide;
  // Read with lock 1 because the record is changed and written back below; GetFormType only reads
  // and passes 0.
  if (st == 0) st = ReadScreenGuide(be, "FD", 1, 1, header, guide);
  if (st == 0) st = PutFld(header, FieldDefs(), 0, 16, flag);
  if (st == 0) st = PutBEGuide(be.ctl, guide, "U");
  int cst = be.Close();
  if (st == 0) st = cst;
  if (st != 0) return ShowCalcFailure("SetConsolFlag", "Error writing to FD Screen 1.", st);
  return 0;
}
