/*
 * Tests whether a request can be calculated by looking up the state's support, the logic files and
 * the stored tax data. The state and logic checks only replace a status of "N", so the first
 * failure letter stays when they share one status, while the tax data check overwrites whatever it
 * is given. The return value is separate from the letter: it reports that a lookup itself failed.
 */
#include "lib/calc/reqcheck.h"

#include "lib/calc/calcerror.h"
#include "lib/calc/filestamp.h"
#include "lib/calc/formtype.h"
#include "lib/entitydb/logic_files.h"
#include "lib/system/btrieve.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/taxdata/aptables.h"
#include "lib/taxdata/guidefile.h"
#include "lib/taxdata/guidekey.h"

namespace {

void Fail(std::string& status, const std::string& letter) {
  if (status == "N") status = letter;
}

// Whether the logic file of a stem is missing (a blank stem names none).
bool LogicMissing(const std::string& stem, std::string& name) {
  // Stems are blank-padded to 8 characters, so "ABC     " must be trimmed to give "ABC.DIS".
  name = RTrimBlanks(stem);
  if (name.empty()) return false;
  name += ".DIS";
  return FileMissing(PrintDir() + name) != 0;
}

}  // namespace

int CheckStateCalc(std::string& status, const std::string& state, const std::string& kind) {
  std::string line;
  bool openFailed = false;
  // A status below 0 without a failed open matches none of the branches, so the letter stays as it
  // was and 0 is returned.
  int st = FindStateListLine(state, line, openFailed);
  int result = 0;
  if (openFailed) {
    result = ShowCalcFailure("CheckStateCalc",
                             "Can't open State List File " + HomeDir() + kStateListName, st);
  } else if (st > 0) {
    result = ShowCalcFailure("CheckStateCalc",
                             "Error Reading State List File " + HomeDir() + kStateListName, st);
  } else if (st == 0) {
    // A short line is padded so that columns 3 and 4 can be indexed; a column that was not there
    // counts as no support.
    line.resize(std::max<size_t>(line.size(), 4), ' ');
    if ((kind == "X" || kind == "Y") && line[3] == ' ') Fail(status, "X");
    if (kind == "V" && line[2] == ' ') Fail(status, "V");
  }
  return result;
}

int CheckForSpecLogic(std::string& status, const std::string& entity, const std::string& state,
                      const std::string& consolidated, std::string& missing) {
  missing.clear();
  // Three stems of 8 characters each, at offsets 0, 8 and 16.
  std::string stems(24, ' ');
  int st = GetEntityFiles(entity, state, stems);
  if (st != 0) {
    return ShowCalcFailure("CheckForSpecLogic",
                           "Error Checking Logic Files (" + entity + "/" + state + ")", st);
  }
  stems.resize(24, ' ');
  std::string name;
  if (LogicMissing(stems.substr(0, 8), name)) {
    missing = "* " + name + " *";
    Fail(status, "L");
  }
  // The first stem is needed by both kinds of return; a consolidated one takes the third stem in
  // place of the second. If both files are missing, the two names are joined in one string.
  if (LogicMissing(stems.substr(consolidated == "Y" ? 16 : 8, 8), name)) {
    missing += "* " + name + " *";
    Fail(status, "L");
  }
  return 0;
}

int CheckForData(std::string& status, const std::string& kind) {
  BEFileCtl be;
  std::string fileName;
  // The status starts as a failure and becomes "N" only when a matching guide record is read, so
  // an error on the way leaves "D".
  status = "D";
  int st = OpenBEFile(0, be, fileName, -2);
  const std::string fedId = SysCtlFld(kFldEntityFedId), state = SysCtlFld(kFldCurrentState);
  if (st == 0) {
    BEGuide guide;
    int screen = 0;
    // These two cases need one particular screen to hold data; with screen 0 the guide records are
    // scanned until one qualifies.
    if (kind == "Y") screen = 99;
    else if (SysCtlFld(kFldManagerCode) == "JR" && kind == "V") screen = 98;
    if (screen != 0) {
      int apIndex = 0, apValue = 0;
      int ap = FindAPScreen(state, apIndex, screen, " ", apValue);
      // A negative result is no error: the screen was not found, and the status stays "D".
      if (ap == 0) {
        SetBEGuideScope(1, fedId, state, apIndex, 0, screen, "");
        int rd = GetBEGuide(be, guide, "F", 0, "K");
        if (rd == 0) status = "N";
        else if (!BtvEndOfScan(rd)) st = rd;
      } else if (ap > 0) {
        st = ap;
      }
    } else {
      SetBEGuideScope(1, fedId, state, 0, 0, 0, "");
      int rd = GetBEGuide(be, guide, "F", 0, "K");
      while (rd == 0) {
        // For "FD" screens 0 and 1 do not count as data, so screen 1 is passed over and screen 2
        // ends the scan; for other states screen 1 is enough.
        bool qualifies = state == "FD" ? (guide.screenNo > 1 && guide.screenNo != 99)
                                       : guide.screenNo != 99;
        if (qualifies) {
          status = "N";
          break;
        }
        rd = GetBEGuide(be, guide, "+", 0, "K");
      }
      if (rd != 0 && !BtvEndOfScan(rd)) st = rd;
    }
    // Reached after read errors too, so the scope is reset either way; the earlier error takes
    // precedence over the status of the second OpenBEFile call.
    SetBEGuideScope(0, "", "", 0, 0, 0, "");
    int cst = OpenBEFile(1, be, fileName, 0);
    if (st == 0) st = cst;
  }
  if (st != 0) {
    std::string name = fileName.substr(0, 30);
    name.resize(30, ' ');
    return ShowCalcFailure("CheckForData", "Error Checking Tax Data " + name, st);
  }
  return 0;
}
