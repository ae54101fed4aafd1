/*
 * Runs the state option screen and turns its choices into an option string, and offers a list of
 * states to choose from. JRRptSel puts the entity, the state, its state list line and the
 * structure flags into the shared OptionScreens() record before StateScreen shows the form,
 * because the field rules and acceptance checks read them there. Accepted choices are encoded,
 * returned to the caller and, except in mode 1, written to the calculation control file.
 * SelectStateStructure works apart from this: it has StaConList fill a code list, lets the user
 * choose and then deletes the list.
 */
#include "lib/calc/stateoptions.h"

#include "lib/calc/calcctl.h"
#include "lib/calc/coprocessor.h"
#include "lib/calc/formtype.h"
#include "lib/calc/optscreen.h"
#include "lib/calc/structcheck.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/entitylist.h"
#include "lib/entitydb/records.h"
#include "lib/entitydb/states.h"
#include "lib/system/btrieve.h"
#include "lib/system/strnum.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "lib/ui/codelist.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"

namespace {

constexpr int kResultNotAccepted = 67;
constexpr int kFormTop = 2, kFormRows = 21;

char First(const std::string& s) { return s.empty() ? ' ' : s[0]; }
std::string One(char c) { return std::string(1, c); }
// col counts from 1. A column past the end of the line reads as blank, which the acceptance checks
// take as "not supported"; this also covers the empty line of a "**" request.
char LineColumn(const std::string& line, int col) {
  return static_cast<int>(line.size()) >= col ? line[static_cast<size_t>(col - 1)] : ' ';
}

// JRDispScr%: the state screen; 0 accepted (choices filled), 67 otherwise, 1 when the state
// record of a consolidated request is missing.
int StateScreen(const std::string& state, const std::string& current, StateChoices& c) {
  OptionScreenState& os = OptionScreens();
  os.formTop = kFormTop;
  bool all = state == "**";
  // Element 0 is unused. Label i stands on row i + 1, as the form starts at row 2, so the field at
  // row 3 belongs to labels[2] and the one at row 21 to labels[20]. Moving a label means moving
  // its entry in pos.
  std::vector<std::string> labels(21);
  labels[1] = "   Calculation Options:";
  labels[2] = "                E/V      Calculation Type (E=Extension V=ES Voucher)";
  labels[3] = "                Y/N      Consolidated/Combined Return (Single=N)";
  labels[5] = "   Report Options:";
  labels[6] = "                Y/N      Laser Forms";
  labels[7] = "                Y/N      All Detail Reports";
  labels[8] = "                Y/N      All Filing Reports";
  labels[9] = "                Y/N      Tax Calculation and Audit Report";
  labels[10] = "                Y/N      Supplementary Schedules";
  labels[12] = "   Print Options:";
  labels[13] = "              P/F/D      Direct Output to";
  labels[14] = "                              (P=Printer F=Print Facility D=Disk File)";
  labels[16] = "   Save Options:";
  labels[17] = "                Y/N      Save Result Files for Combinations";
  labels[18] = "                Y/N      Save Data for State Planning";
  labels[20] = PrinterRowLabel();
  std::vector<FieldPosition> pos = {{3, 8, 1, 0},  {4, 8, 1, 0},   {7, 8, 1, 0},  {8, 8, 1, 0},
                                    {9, 8, 1, 0},  {10, 8, 1, 0},  {11, 8, 1, 0}, {14, 8, 1, 0},
                                    {18, 8, 1, 0}, {19, 8, 1, 0},  {21, 19, 39, 0},
                                    {21, 77, 3, 0}};
  // Entry i serves field i + 1, as do the entries of pos and v. "P" is a protected field, and the
  // two "V" fields are those with a choice list.
  std::vector<std::string> pics = {"V", "Y", "Y", "P", "P", "P", "Y", "V", "P", "P", "P", "P"};
  std::vector<std::string> lists = {"E,V", "", "", "", "", "", "", "P,F,D"};
  StateChoices s;
  if (!current.empty()) s = DecodeStateOptions(current);
  // The second flag says that the entity has company or elimination members here. Without them a
  // "Y" from the earlier options is overridden and the field is locked.
  if (os.flags.size() < 2 || os.flags[1] != 'Y') {
    s.consolidated = 'N';
    pics[1] = "P";
  }
  std::string printer = ActivePrinterLine();
  std::vector<std::string> v = {
      One(s.calcType), One(s.consolidated), One(s.laser), One(s.detail), One(s.filing),
      One(s.audit), One(s.supplementary), One(s.output), One(s.saveCombined),
      One(s.savePlanning), printer.empty() ? "No Printer Selected" : printer,
      TimeStampOn() ? "On" : "Off"};

  std::string formId = all ? kAllStatesFormId : kStateFormId;
  std::string savedState = SysCtlFld(kFldCurrentState);
  // A request over all states is never consolidated, and it leaves the current-state field alone
  // because "**" is no single state.
  if (all) {
    v[1] = "N";
    pics[1] = "P";
  } else {
    SetSysCtlFld(kFldCurrentState, state, "");
  }
  ShowScreenTitle("Calculate/Print Options");
  ShowStatusLine(0);
  FormOptions opt;
  opt.topRow = kFormTop;
  opt.rows = kFormRows;
  opt.leftColumn = 1;
  opt.width = 80;
  int field = 1;
  int key = FormEdit(formId, opt, labels, field, pos, pics, lists, v,
                     "Help,,,,Accept,,,Printer,TimeStamp");
  int result = kResultNotAccepted;
  // Only this key copies the values into c. After any other key c keeps what the caller put there,
  // so JRRptSel rebuilds the earlier choices.
  if (key == kValF5) {
    result = 0;
    c.calcType = First(v[0]);
    c.consolidated = First(v[1]);
    c.laser = First(v[2]);
    c.detail = First(v[3]);
    c.filing = First(v[4]);
    c.audit = First(v[5]);
    c.supplementary = First(v[6]);
    c.output = First(v[7]);
    c.saveCombined = First(v[8]);
    c.savePlanning = First(v[9]);
    // c is already filled at this point; a missing state record changes only the result, which
    // JRRptSel then reports as not accepted.
    if (c.consolidated == 'Y') {
      std::string rec = state;
      rec.resize(kStateRecLen, ' ');
      int st = GetState(rec, kSlotState);
      if (st != 0) {
        ProgramException("Error getting state record", st, "JRDispScr%");
        result = 1;
      }
    }
  }
  // Puts back the current state on every way out of the form, accepted or not.
  SetSysCtlFld(kFldCurrentState, savedState, "W");
  return result;
}

}  // namespace

int ReadStateListLine(const std::string& state, std::string& line) {
  std::string path = HomeDir() + kStateListName;
  int fileNo = basic::FreeFile();
  // File number 0 means that none is free, so the open is not tried and an error code is set in
  // its place.
  int err = fileNo == 0 ? basic::kErrTooManyFiles : basic::Open(path, fileNo, basic::Mode::Input);
  if (err != 0) {
    ProgramException("Error opening State List File " + path, err, "ReadStateFile");
    return err;
  }
  std::string code = state.substr(0, 2);
  line.clear();
  bool found = false;
  std::string l;
  // The first line that begins with the two-character code wins. A read error, end of file
  // included, ends the loop with err set.
  while (!found && (err = basic::LineInput(fileNo, l)) == 0) {
    if (l.size() >= 2 && l.compare(0, 2, code) == 0) {
      line = l;
      found = true;
    }
  }
  basic::Close(fileNo);
  if (!found) {
    // Error 62 is BASIC's "input past end", here simply a state that is not in the list, so it is
    // shown as 0. Both cases return 1.
    ProgramException("Error Reading State List File " + path, err == 62 ? 0 : err,
                     "ReadStateFile");
    return 1;
  }
  return 0;
}

int GetStateName(const std::string& state, std::string& name) {
  // The record buffer goes in with the state code in its first two characters as the key and comes
  // back filled; the name follows at offset 2. On failure name is left unchanged.
  std::string rec = state.substr(0, 2);
  rec.resize(kStateRecLen, ' ');
  int st = GetState(rec, kSlotState);
  if (st != 0) {
    ProgramException("Error Getting State Name (" + state + ")", st, "GetStateName");
    return st;
  }
  name = rec.substr(2, 16);
  return 0;
}

// Leaves the list in lc.slot for the caller, who has to delete it even after a failure here. count
// includes the "**" entry.
int StaConList(ListControl& lc, int& count, int mode) {
  Trace().ModuleTraceName = std::string(kStateSelectModule) + "/StaConList";
  int32_t n = 0, keys = 0;
  GetFileStats(n, keys, kSlotState);
  int32_t size = EntityListCapacity(n, EntityLists().freeFarMemory);
  std::string code, mark, desc;
  int index = static_cast<int>(size);
  lc.slot = 0;
  int st = SetCodeList(kCLCreateFile, code, mark, desc, index, lc.slot);
  if (st != 0) return st;
  count = 0;
  if (mode != 0) {
    code = "**";
    mark = " ";
    desc = "All States";
    SetCodeList(kCLAppend, code, mark, desc, index, lc.slot);
    count = 1;
  }
  std::string entity = SysCtlFld(kFldCurrentEntity);
  std::string rec(kStateRecLen, ' ');
  for (st = GetFirstState(rec, kSlotState); st == 0; st = GetNextState(rec, kSlotState)) {
    std::string sc = rec.substr(0, 2);
    if (sc == "FD" || sc == "SE") continue;
    std::string flags = "NNN";
    // A state whose structure check fails is left out of the list without ending the scan. Other
    // modes skip the check and list the state regardless of its members.
    int check = mode == 0 ? CheckStructure(entity, sc, flags) : 0;
    if (check == 0 && (mode != 0 || flags[1] == 'Y')) {
      code = sc;
      mark = " ";
      desc = rec.substr(2, 16);
      SetCodeList(kCLAppend, code, mark, desc, index, lc.slot);
      ++count;
    }
  }
  // The scan has to end with end of file; with another status the list is incomplete and is not
  // flushed for use.
  if (st != kBtvEndOfFile) {
    ProgramException("Error Reading State Database", st, "StaConList");
    return st;
  }
  SetCodeList(kCLFlush, code, mark, desc, index, lc.slot);
  return 0;
}

int SelectStateStructure(std::string& code, std::string& name, int mode) {
  ListControl lc;
  lc.mode = 1;
  lc.codeWidth = 2;
  lc.descWidth = 16;
  lc.topRow = 6;
  lc.leftColumn = 28;
  lc.helpId = "HNGSS";
  int count = 0;
  int st = StaConList(lc, count, mode);
  std::string c, m, d;
  int index = 0;
  // An empty list becomes status 1 before the selection, so no empty list is shown.
  if (st == 0 && count == 0) st = 1;
  if (st == 0) {
    std::string value;
    st = SelectFromList(value, lc, "Select State Structure", "", "");
    if (st == 0) {
      // The choice is read back through its index, since the list entry holds both code and name.
      // The caller's code and name change only here.
      index = lc.currentIndex;
      SetCodeList(kCLGetEntry, c, m, d, index, lc.slot);
      code = QPRTrim(c);
      name = d;
    }
  }
  // Runs on every path, including a failed build or Esc, so that the list does not outlive the
  // call.
  SetCodeList(kCLDelete, c, m, d, index, lc.slot);
  return st;
}

// Fields count from 1, but v and pic from 0: field 7 is v[6] and pic[6]. F8 and F9 work from any
// field, F5 and F1 leave the values alone, and otherwise only leaving field 1 or 2 changes other
// fields.
void StateFieldRules(const std::string& formId, std::vector<FieldPosition>& pos,
                     std::vector<std::string>& v, std::vector<std::string>& pic, int& key,
                     int& field, int&) {
  using namespace optkey;
  OptionScreenState& os = OptionScreens();
  auto val = [&](int f) { return First(v[static_cast<size_t>(f - 1)]); };
  if (key == kF8) {
    std::string line = ChooseActivePrinter();
    SetShownField(pos, v, pic, 11, line.empty() ? "No Printer Selected" : line);
    return;
  }
  if (key == kF9) {
    SetShownField(pos, v, pic, 12, ToggleTimeStamp() ? "On" : "Off");
    return;
  }
  if (key == kF5 || key == kF1) return;
  bool consolidated = val(2) == 'Y';
  if (field == 1) {
    // Neither calculation type of this screen offers these fields, so they are set to "N" first;
    // the consolidated case below then turns field 9 to "Y".
    for (int f : {4, 5, 6, 9, 10}) ProtectField(pos, v, pic, f, "N");
    if (val(1) == 'V') {
      ProtectField(pos, v, pic, 2, "N");
      // The local copy was taken before field 2 was forced to "N", so it has to follow, or the
      // consolidated settings would be applied to a voucher request.
      consolidated = false;
    }
    if (consolidated) {
      ProtectField(pos, v, pic, 9, "Y");
      ProtectField(pos, v, pic, 6, "N");
    } else {
      // The picture has to change before the field is shown again with its old value, otherwise it
      // would be drawn as still protected.
      pic[6] = "Y";
      SetShownField(pos, v, pic, 7, v[6]);
    }
    if (val(1) == 'E') {
      if (formId == kAllStatesFormId) {
        ProtectField(pos, v, pic, 2, "N");
      } else if (os.flags.size() > 1 && os.flags[1] == 'Y') {
        // Undoes the lock that an earlier "V" put on field 2, but only when the structure allows
        // consolidation. Changing "V" to "E" thus opens the field again with "N" in it.
        pic[1] = "Y";
        SetShownField(pos, v, pic, 2, v[1]);
      }
    }
  } else if (field == 2) {
    // A consolidated request fixes fields 6 and 7 at "N" and field 9 at "Y"; going back to a
    // single return reopens field 7.
    if (consolidated) {
      ProtectField(pos, v, pic, 6, "N");
      ProtectField(pos, v, pic, 7, "N");
      ProtectField(pos, v, pic, 9, "Y");
      // Both calculation types of this screen are extensions or vouchers: only an extension
      // keeps state planning off.
      if (val(1) == 'E') {
        ProtectField(pos, v, pic, 10, "N");
      } else {
        pic[9] = "Y";
        SetShownField(pos, v, pic, 10, v[9]);
      }
    } else {
      pic[6] = "Y";
      SetShownField(pos, v, pic, 7, v[6]);
    }
  }
}

// The order decides which message appears. With "E", consolidated "Y" and a blank column 4, the
// consolidated message comes before the general one. With "X" in column 4 a consolidated extension
// fails, while a single one passes the extension checks.
std::string StateAcceptFailure(const std::string& formId, const std::vector<std::string>& v,
                               const std::string& state, const std::string& line, int& field,
                               bool& clearLaser) {
  auto val = [&](int f) { return First(v[static_cast<size_t>(f - 1)]); };
  clearLaser = false;
  bool extension = val(1) == 'E';
  bool consolidated = val(2) == 'Y';
  if (formId != kAllStatesFormId) {
    char col3 = LineColumn(line, 3), col4 = LineColumn(line, 4), col5 = LineColumn(line, 5);
    if (extension && consolidated && col4 != 'M' && col4 != 'C') {
      field = 2;
      return "Consolidated Extensions not Supported for: " + state;
    }
    // Column 5 counts only for single returns. The reset is left to the caller, as the values are
    // constant here.
    if (!consolidated && val(3) == 'Y' && col5 == ' ') {
      field = 3;
      clearLaser = true;
      return "Laser Forms not Supported for: " + state;
    }
    if (extension && col4 == ' ') {
      field = 2;
      return "Extensions not Supported for: " + state;
    }
    if (val(1) == 'V' && col3 == ' ') {
      field = 2;
      return "ES Vouchers not Supported for: " + state;
    }
  }
  // Applies to both forms. If laser forms were the only report chosen and the check above had them
  // reset to "N", the next attempt to accept ends here.
  if (val(3) == 'N' && val(4) == 'N' && val(5) == 'N' && val(6) == 'N' && val(7) == 'N') {
    field = 3;
    return "Select at Least One Report Option";
  }
  return "";
}

// field changes only when a check fails, so the hook leaves an accepted form as it was. The
// message is shown after the laser field has been reset, so the user sees the new value with it.
void StateAcceptChecks(const std::string& formId, std::vector<FieldPosition>& pos,
                       std::vector<std::string>& v, std::vector<std::string>& pic, int&,
                       int& field, int&) {
  OptionScreenState& os = OptionScreens();
  int at = 0;
  bool clearLaser = false;
  std::string message = StateAcceptFailure(formId, v, os.state, os.stateLine, at, clearLaser);
  if (message.empty()) return;
  if (clearLaser) SetShownField(pos, v, pic, 3, "N");
  ShowMessage(message);
  field = at;
}

int JRRptSel(const std::string& entity, const std::string& state, int mode,
             std::string& options) {
  OptionScreenState& os = OptionScreens();
  if (state == "SE") {
    ShowMessage("State Everywhere is not a valid tax jurisdiction.");
    return 1;
  }
  // Only mode 0 needs the co-processor and the structure check. The other modes set the flags to
  // "NYY", which leaves the consolidated field open for a single state.
  if (mode == 0 && RequireCoprocessor() != 0) return 1;
  os.entity = entity;
  os.state = state;
  os.stateLine.clear();
  if (mode == 0) {
    os.flags = "NNN";
    int st = CheckStructure(entity, state, os.flags);
    if (st != 0) return st;
  } else {
    os.flags = "NYY";
  }
  if (state != "**") {
    int st = ReadStateListLine(state, os.stateLine);
    if (st != 0) return st;
  }
  StateChoices c = options.empty() ? StateChoices{} : DecodeStateOptions(options);
  int result = StateScreen(state, options, c);
  // A missing state record and a cancelled form are one result to the caller.
  if (result != 0) result = kResultNotAccepted;
  // Built even without acceptance, from the earlier or default choices, so options is replaced in
  // either case and the result tells whether it counts.
  std::string built = BuildStateOptions(c, state, LineColumn(os.stateLine, 4));
  if (mode == 1) {
    options = built;
    return result;
  }
  options = built;
  if (result != 0) return result;
  std::string name;
  CalcCtlFileName(name);
  int fileNo = basic::FreeFile();
  int err = fileNo == 0 ? basic::kErrTooManyFiles : basic::Open(name, fileNo, basic::Mode::Output);
  if (err == 0) {
    err = basic::PrintLine(fileNo, built);
    // The file is closed even when the write failed. The close status matters only after a good
    // write, as buffered output may fail as late as the close.
    int closed = basic::Close(fileNo);
    if (err == 0) err = closed;
  }
  if (err != 0) {
    ProgramException("Error Writing Calc Control File:" + name, err, "JRRptSel%");
    return err;
  }
  return 0;
}
