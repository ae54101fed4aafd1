/*
 * Lets the user set the options of a federal calculation and hands them on as one option string.
 * HNRptSel prepares the structure flags, runs FederalOptionScreen and encodes the result; in mode
 * 0 it also writes the string to the control file or queues a divisional run. FederalFieldRules
 * works on the form's fields during editing, so that one choice opens or forces others. These
 * routines share OptionScreens(): its structure and flags must be set before the form opens,
 * because the form and the rules read them.
 */
#include "lib/calc/fedoptions.h"

#include <cstdlib>

#include "lib/calc/batchwork.h"
#include "lib/calc/calcctl.h"
#include "lib/calc/coprocessor.h"
#include "lib/calc/optscreen.h"
#include "lib/calc/stateoptions.h"
#include "lib/calc/structcheck.h"
#include "lib/entitydb/entitylist.h"
#include "lib/system/strnum.h"
#include "lib/system/trace.h"
#include "lib/system/sysctl.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "lib/ui/keytable.h"
#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"
#include "platform/dos/basicfile.h"

namespace {

// Fields 1-11 are choices; 12-16 only show text: the printer, the time stamp, the structure note
// and the two "/A" markers.
constexpr int kFields = 16;
constexpr int kFormTop = 3, kFormRows = 20;

std::string Label(const std::string& text) { return std::string(10, ' ') + text; }

std::string One(char c) { return std::string(1, c); }
char First(const std::string& s) { return s.empty() ? ' ' : s[0]; }

// The "/A" markers under forced "N" values of fields 9 and 10.
void ShowNotApplicable(std::vector<FieldPosition>& pos, std::vector<std::string>& v,
                       std::vector<std::string>& pic) {
  // The markers stand in column 8, right after the one-character fields in column 7, so a forced
  // "N" and its marker read as "N/A".
  SetShownField(pos, v, pic, 15, "/A");
  SetShownField(pos, v, pic, 16, "/A");
}

void ApplyStateStructureRule(std::vector<FieldPosition>& pos, std::vector<std::string>& v,
                             std::vector<std::string>& pic, const std::string& name) {
  const std::string& st = OptionScreens().structure;
  SetShownField(pos, v, pic, 14,
                st == "**" ? "(All State Structures)" : "(" + QPRTrim(name) + " Structure)");
  // A state structure fixes the calculation to a consolidated return, so fields 1 and 2 are set
  // and locked. Fields 3-6 are opened again because an extension may have locked them before.
  ProtectField(pos, v, pic, 1, "R");
  ProtectField(pos, v, pic, 2, "Y");
  for (int f : {7, 9, 10}) ProtectField(pos, v, pic, f, "N");
  for (int f : {3, 4, 5, 6}) ChoiceField(pos, v, pic, f);
  ShowNotApplicable(pos, v, pic);
}

// A framed dialog over the option screen: a form of radio buttons and a check box.
int RunDialog(const std::string& title, const std::string& helpId,
              const std::vector<std::string>& labels, std::vector<std::string>& pictures,
              std::vector<std::string>& values) {
  // The number of labels sets the height: five labels give a frame from row 9 to row 15 with the
  // form on rows 10-14. A label without a picture of its own is plain text.
  int rows = static_cast<int>(labels.size());
  int top = 9, left = 24, width = 34;
  int slot = 0;
  WindowOp(slot, 4, top, top + rows + 1, left, left + width - 1, title);
  std::vector<FieldPosition> positions;
  for (size_t i = 0; i < pictures.size(); ++i) {
    // Column 3 is the blank between the brackets of a label such as " ( ) Detail", so labels must
    // keep that shape.
    positions.push_back({static_cast<int>(i) + 1, 3, 1, 0});
  }
  FormOptions opt;
  opt.topRow = top + 1;
  opt.rows = rows;
  opt.leftColumn = left + 1;
  opt.width = width - 2;
  opt.colourClass = 4;
  // F5 takes the buttons as they stand: nothing in a dialog needs validating.
  opt.keyMode = 2;
  int field = 1;
  int key = FormEdit(helpId, opt, labels, field, positions, pictures, {}, values,
                     "Help,,,,Accept");
  WindowOp(slot, 4, top, top + rows + 1, left, left + width - 1, title);
  return key == kValEsc ? kValEsc : 0;
}

constexpr char kOn = 4;
std::string Radio(bool on) { return std::string(1, on ? kOn : ' '); }
bool IsOn(const std::string& v) { return !v.empty() && v[0] == kOn; }

// "White Paper Options": "N" suppress, "Y" display divisions; 0 after Esc.
char WhitePaperDialog(char pos4) {
  std::vector<std::string> labels = {" ( ) Suppress Divisions", " ( ) Display Divisions"};
  std::vector<std::string> pics = {"B", "B"};
  std::vector<std::string> vals = {Radio(pos4 != 'Y'), Radio(pos4 == 'Y')};
  if (RunDialog("White Paper Options", "DIVSD", labels, pics, vals) != 0) return 0;
  return IsOn(vals[1]) ? 'Y' : 'N';
}

// "DAS Print Options" (single requests); 27 after Esc.
int DasDialog(FederalDialogs& d, bool divisions) {
  std::vector<std::string> labels = {" ( ) Summary", " ( ) Detail", " [ ] Print Zero Balances",
                                     divisions ? " ( ) Suppress Divisions" : "",
                                     divisions ? " ( ) Display Divisions" : ""};
  // Without divisions the last two rows have empty labels and picture "X", but they keep their
  // places so that the value indexes below hold in both cases.
  std::vector<std::string> pics = {"B", "B", "T", divisions ? "B" : "X", divisions ? "B" : "X"};
  std::vector<std::string> vals = {Radio(d.pos8 != 'D'), Radio(d.pos8 == 'D'),
                                   d.pos13 == 'Y' ? "X" : " ", Radio(d.pos14 != 'N'),
                                   Radio(d.pos14 == 'N')};
  if (RunDialog("DAS Print Options", "VZOPT", labels, pics, vals) != 0) return kValEsc;
  d.pos8 = IsOn(vals[1]) ? 'D' : 'S';
  d.pos13 = vals[2] == "X" ? 'Y' : 'N';
  // The letter is the reverse of what the wording suggests: Display Divisions stores 'N', while
  // Suppress, or a dialog without the division rows, stores 'Y'.
  d.pos14 = divisions && IsOn(vals[4]) ? 'N' : 'Y';
  return 0;
}

// "CDAS Print Options" (consolidated requests); 27 after Esc.
int CdasDialog(FederalDialogs& d) {
  std::vector<std::string> labels = {" ( ) Stacked Format", " ( ) Columnar Format",
                                     " [ ] Print Zero Balances", "     (Columnar Format Only)"};
  std::vector<std::string> pics = {"B", "B", "T"};
  std::vector<std::string> vals = {Radio(d.pos14 != 'C'), Radio(d.pos14 == 'C'),
                                   d.pos13 == 'Y' ? "X" : " "};
  if (RunDialog("CDAS Print Options", "CDASO", labels, pics, vals) != 0) return kValEsc;
  if (IsOn(vals[1])) {
    d.pos14 = 'C';
    d.pos13 = vals[2] == "X" ? 'Y' : 'N';
  } else {
    // Zero balances belong to the columnar format, so a tick made together with Stacked is dropped
    // and pos13 becomes 'N'.
    d.pos14 = 'S';
    d.pos13 = 'N';
  }
  return 0;
}

}  // namespace

int FederalOptionScreen(const std::string& current, FederalChoices& choices,
                        FederalDialogs& dialogs) {
  OptionScreenState& os = OptionScreens();
  os.formTop = kFormTop;
  std::string printer = ActivePrinterLine();
  std::vector<std::string> labels = {
      "  Calculation Options:",
      Label("R/E     Calculation Type (R=Return  E=Extension)"),
      Label("Y/N     Consolidated (Single=N)"),
      Label("F/S     Filing Type  (F=Federal  S=State)"),
      "",
      "  Report Options:",
      Label("Y/N     Laser Forms"),
      Label("Y/N     White Paper Tax Reports"),
      Label("Y/N     Detail Attachment Schedules"),
      Label("Y/N     Supplementary Schedules"),
      "",
      "  Consolidation Options:",
      Label("Y/N     Multiple Entity Columnar Format"),
      Label("Y/N     Use Flat Structure on MECFR/CDAS"),
      Label("A/N/R   Print Returns for Parents Within Consolidation"),
      "",
      "  Print Options:",
      Label("P/F/D   Output to (P=Printer  F=Print Facility  D=Disk File)"),
      std::string(26, ' '),
      PrinterRowLabel(),
  };
  // Rows count from the first label, so field 4 on row 7 belongs to the seventh label, "Laser
  // Forms". A label row added or removed shifts the fields below it and means changing these rows
  // too.
  std::vector<FieldPosition> pos = {
      {2, 7, 1, 0},  {3, 7, 1, 0},   {4, 7, 1, 0},   {7, 7, 1, 0},  {8, 7, 1, 0},  {9, 7, 1, 0},
      {10, 7, 1, 0}, {13, 7, 1, 0},  {14, 7, 1, 0},  {15, 7, 1, 0}, {18, 7, 1, 0}, {20, 19, 39, 0},
      {20, 77, 3, 0}, {3, 49, 28, 0}, {14, 8, 2, 0},  {15, 8, 2, 0}};
  std::vector<std::string> pics(kFields, "V");
  // Picture "P" marks fields that are shown but not entered; choices locked further down get it
  // too.
  for (int f = 12; f <= kFields; ++f) pics[static_cast<size_t>(f - 1)] = "P";
  std::vector<std::string> lists = {"R,E", "Y,N", "F,S", "Y,N", "Y,N", "Y,N", "Y,N", "Y,N",
                                    "Y,N", "A,N,R", "F,P,D"};
  FederalChoices start;
  FederalDialogs startDialogs;
  if (!current.empty()) start = DecodeFederalOptions(current);
  std::vector<std::string> v = {
      One(start.calcType), One(start.consolidated), One(start.filing), One(start.laser),
      One(start.whitePaper), One(start.detail), One(start.supplementary), One(start.mecfr),
      One(start.flat), One(start.parents), One(start.output), printer,
      TimeStampOn() ? "On" : "Off", "", "", ""};

  ShowScreenTitle("Calculate/Print Options");
  ShowStatusLine(0);
  if (!current.empty()) {
    os.structure = std::string(1, OptionAt(current, 6)) + OptionAt(current, 7);
    if (os.structure != "FD") {
      std::string name;
      if (os.structure != "**") {
        int st = GetStateName(os.structure, name);
        if (st != 0) return st;
      }
      // The rule redraws the fields it changes: the form is drawn over them afterwards.
      v[13] = os.structure == "**" ? "(All State Structures)" : "(" + QPRTrim(name) + " Structure)";
      // These values and pictures mirror ApplyStateStructureRule, so a change to one belongs in
      // the other as well.
      v[0] = "R";
      v[1] = "Y";
      for (int f : {7, 9, 10}) v[static_cast<size_t>(f - 1)] = "N";
      for (int f : {1, 2, 7, 9, 10}) pics[static_cast<size_t>(f - 1)] = "P";
      v[14] = v[15] = "/A";
    }
  } else {
    // A new request starts with Consolidated locked when the second flag is 'N', and with fields
    // 8-10 locked until FederalFieldRules opens them from the other choices.
    if (os.flags.size() > 1 && os.flags[1] == 'N') pics[1] = "P";
    for (int f : {8, 9, 10}) pics[static_cast<size_t>(f - 1)] = "P";
  }

  FormOptions opt;
  opt.topRow = kFormTop;
  opt.rows = kFormRows;
  opt.leftColumn = 1;
  opt.width = 80;
  int field = 1;
  int key = FormEdit(kFederalFormId, opt, labels, field, pos, pics, lists, v,
                     "Help,,,,Accept,SelSt,,Printer,TimeStamp");
  // A key other than F5 leaves before choices and dialogs are written, so the caller keeps the
  // values it passed in.
  if (key != kValF5) return kValEsc;

  choices.calcType = First(v[0]);
  choices.consolidated = First(v[1]);
  choices.filing = First(v[2]);
  choices.laser = First(v[3]);
  choices.whitePaper = First(v[4]);
  choices.detail = First(v[5]);
  choices.supplementary = First(v[6]);
  choices.mecfr = First(v[7]);
  choices.flat = First(v[8]);
  choices.parents = First(v[9]);
  choices.output = First(v[10]);
  bool single = choices.consolidated != 'Y';

  // The defaults are restored first, since the stored positions are read only when detail
  // schedules are wanted and stored options exist.
  dialogs = startDialogs;
  int result = 0;
  if (choices.detail != 'N') {
    if (!current.empty()) {
      dialogs.pos8 = OptionAt(current, 8);
      dialogs.pos13 = OptionAt(current, 13);
      dialogs.pos14 = OptionAt(current, 14);
    }
    if (single) {
      result = DasDialog(dialogs, os.flags.size() > 2 && os.flags[2] == 'Y');
    } else {
      result = CdasDialog(dialogs);
      // The consolidated dialog has no summary or detail button, so position 8 is fixed at 'S'.
      dialogs.pos8 = 'S';
    }
  } else {
    dialogs.pos8 = 'N';
    dialogs.pos13 = dialogs.pos14 = ' ';
  }
  // The division choice for white paper reports is offered only for a single entity with the third
  // flag at 'Y'; an Esc in the dialog before skips this one.
  if (result == 0 && os.flags.size() > 2 && os.flags[2] == 'Y' && choices.whitePaper == 'Y' &&
      single) {
    char p4 = current.empty() ? choices.mecfr : OptionAt(current, 4);
    char d = WhitePaperDialog(p4);
    if (d == 0) result = kValEsc;
    else dialogs.divisions = d;
  }
  return result;
}

void FederalFieldRules(const std::string&, std::vector<FieldPosition>& pos,
                       std::vector<std::string>& v, std::vector<std::string>& pic, int& key,
                       int& field, int&) {
  using namespace optkey;
  OptionScreenState& os = OptionScreens();
  auto val = [&](int f) { return First(v[static_cast<size_t>(f - 1)]); };
  bool fd = os.structure == "FD";
  bool consolidated = val(2) == 'Y';
  bool ret = val(1) == 'R';

  if (key == kF5) {
    // At least one of the four report options must be on. Otherwise the key is turned into kStay
    // and the field set to 4, so the form is not accepted.
    if (val(4) == 'N' && val(5) == 'N' && val(6) == 'N' && val(7) == 'N') {
      ShowMessage("Select at Least One Report Option");
      field = 4;
      key = kStay;
    }
    return;
  }
  if (key == kF6) {
    std::string code, name;
    int st = SelectStateStructure(code, name, os.hnMode);
    // A positive status is shown with the message, 0 takes the chosen structure, and a negative
    // one leaves the form as it was.
    if (st > 0) {
      ShowMessage("Entity (" + SysCtlFld(kFldCurrentEntity) +
                  ") is not a Parent of any State Structures (" + NumText(st) + ")");
    } else if (st == 0) {
      os.structure = code.substr(0, 2);
      if (os.flags.size() < 3) os.flags.resize(3, 'N');
      os.flags[0] = 'N';
      ApplyStateStructureRule(pos, v, pic, name);
    }
    return;
  }
  if (key == kF8) {
    SetShownField(pos, v, pic, 12, ChooseActivePrinter());
    return;
  }
  if (key == kF9) {
    SetShownField(pos, v, pic, 13, ToggleTimeStamp() ? "On" : "Off");
    return;
  }

  switch (field) {
    case 1:
      if (val(1) == 'E') {
        // An extension is a federal filing on laser forms here, so fields 3 and 4 are forced to
        // those values and fields 5, 6, 8, 9 and 10 are locked at "N".
        ProtectField(pos, v, pic, 3, "F");
        ProtectField(pos, v, pic, 4, "Y");
        for (int f : {5, 6, 8, 9, 10}) ProtectField(pos, v, pic, f, "N");
      } else {
        // Back on a return, fields 3-6 open again. Field 8 follows white paper and field 10 needs
        // the "FD" structure; field 9 opens later, through the rules of fields 5, 6 and 8.
        for (int f : {3, 4, 5, 6}) ChoiceField(pos, v, pic, f);
        if (consolidated) {
          if (val(5) == 'Y') ChoiceField(pos, v, pic, 8);
          else ProtectField(pos, v, pic, 8, "N");
          if (fd) ChoiceField(pos, v, pic, 10);
        }
      }
      break;
    case 2:
      if (!consolidated) {
        ChoiceField(pos, v, pic, 7);
        for (int f : {8, 9, 10}) ProtectField(pos, v, pic, f, "N");
      } else {
        if (ret) {
          if (fd) ChoiceField(pos, v, pic, 10);
          if (val(5) == 'Y') {
            ChoiceField(pos, v, pic, 8);
          } else {
            ProtectField(pos, v, pic, 8, "N");
            if (val(6) == 'N') ProtectField(pos, v, pic, 9, "N");
          }
        }
        ProtectField(pos, v, pic, 7, "N");
      }
      break;
    case 5:
    case 6:
      if (!consolidated) {
        for (int f : {8, 9}) ProtectField(pos, v, pic, f, "N");
      } else {
        // Field 8 needs white paper reports (field 5); field 9 needs detail schedules (field 6) or
        // field 8 on, and opens only under the "FD" structure. With 5 = Y, 6 = N and 8 = N, field
        // 8 is open and 9 is locked at "N"; turning 8 to Y then opens 9 through the case below.
        char wp = val(5), das = val(6);
        if (wp == 'N' && das == 'N') {
          for (int f : {8, 9}) ProtectField(pos, v, pic, f, "N");
        } else if (wp == 'Y' && das == 'N') {
          ChoiceField(pos, v, pic, 8);
          if (val(8) == 'N') ProtectField(pos, v, pic, 9, "N");
        } else if (wp == 'N') {
          ProtectField(pos, v, pic, 8, "N");
          if (fd) ChoiceField(pos, v, pic, 9);
        } else {
          ChoiceField(pos, v, pic, 8);
          if (fd) ChoiceField(pos, v, pic, 9);
        }
      }
      break;
    case 8:
      if (val(8) == 'Y') {
        if (fd) ChoiceField(pos, v, pic, 9);
      } else if (val(6) == 'N') {
        ProtectField(pos, v, pic, 9, "N");
      }
      break;
    default:
      break;
  }
}

int HNRptSel(int mode, std::string& options, FlowArray& flow, int& cur, int& count) {
  OptionScreenState& os = OptionScreens();
  os.structure = "FD";
  os.hnMode = mode;
  os.entity = SysCtlFld(kFldCurrentEntity);
  if (mode == 0 && RequireCoprocessor() != 0) return 1;

  std::string ctlName;
  int ctlFile = 0;
  int ctlError = 0;
  if (mode == 0) {
    // The control file is opened before the form, so a failure is known before the user enters
    // anything; the form is then skipped.
    CalcCtlFileName(ctlName);
    ctlFile = basic::FreeFile();
    ctlError = ctlFile == 0 ? basic::kErrTooManyFiles
                            : basic::Open(ctlName, ctlFile, basic::Mode::Output);
    if (ctlError != 0) ctlFile = 0;
    os.flags = "NNN";
    int st = CheckStructure(os.entity, "FD", os.flags);
    if (st != 0) {
      if (ctlFile != 0) basic::Close(ctlFile);
      return st;
    }
  } else {
    // No structure check runs in this mode: the second flag leaves Consolidated open and the third
    // offers the division choices.
    os.flags = "NYY";
  }

  int result = kValEsc;
  FederalChoices choices = options.empty() ? FederalChoices{} : DecodeFederalOptions(options);
  FederalDialogs dialogs;
  if (ctlError == 0) {
    result = FederalOptionScreen(options, choices, dialogs);
    if (result != 0 && result != kValEsc) {
      if (ctlFile != 0) basic::Close(ctlFile);
      return result;
    }
  }
  if (choices.detail == 'N') {
    dialogs.pos8 = 'N';
    dialogs.pos13 = dialogs.pos14 = ' ';
  }
  std::string built =
      BuildFederalOptions(choices, dialogs, os.structure, os.flags.empty() || os.flags[0] == 'N');
  options = built;
  // Mode 1 only edits the string; it opened no control file and leaves before the file steps.
  if (mode == 1) return result;

  if (ctlError == 0 && IsDivisionalRequest(built)) {
    // A divisional request leaves the control file empty: its options go into the two lines of the
    // work file instead.
    ctlError = basic::Close(ctlFile);
    if (ctlError == 0) return RunDivisionalMecfr(os.entity, built, flow, cur, count);
  } else if (ctlError == 0) {
    ctlError = basic::PrintLine(ctlFile, built);
    int closed = basic::Close(ctlFile);
    if (ctlError == 0) ctlError = closed;
  }
  if (ctlError != 0) {
    ProgramException("Error writing file " + ctlName, ctlError, kFederalOptionsModule);
    return 1;
  }
  return result;
}

int RunDivisionalMecfr(const std::string& entity, const std::string& options, FlowArray& flow,
                       int& cur, int& count) {
  // A work file that cannot be written is passed over: the runner reports the missing file.
  WriteBatchWorkFile(DivisionalWorkHeader(), DivisionalWorkLines(entity, options));
  FlowTruncate(flow, cur, count);
  // The steps are pushed in reverse: the output step 7000 first, then the runner 6450 that comes
  // before it.
  int pushed = FlowPush(flow, 7000, 4, count, cur);
  if (pushed == 0) {
    pushed = FlowPush(flow, 6450, 2, count, cur);
    // The output step must not stay queued without the runner before it.
    if (pushed != 0) FlowDropLast(flow, count, cur);
  }
  // A failed push returns here, before the run fields are touched.
  if (pushed != 0) return pushed;
  SetSysCtlFld(kFldRunStartFlag, "1", "");
  SetSysCtlFld(kFldRunProgress, "     0    ", "");
  // The list goes into the record before it is written through, never a stale one.
  FlowSave(flow, cur, count);
  SetSysCtlFld(kFldRunCounts, std::string(10, ' '), "W");
  return pushed;
}
