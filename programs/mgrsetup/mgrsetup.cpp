/*
 * Shows a five-field form for one manager and, when it is accepted, writes the result to the
 * install log. MgrSetupMain loads the log into the shared state and runs the form. During editing
 * MgrFieldEnter keeps the value a field had and MgrFieldExit compares with it, so that a new code
 * brings in the logged location and command. RecordFromForm turns the accepted values back into a
 * log entry.
 */
#include "programs/mgrsetup/mgrsetup.h"

#include "lib/system/strnum.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/ui/exception.h"
#include "lib/ui/helpview.h"
#include "lib/ui/screen_output.h"

namespace {

constexpr int kEsc = 27, kF1 = 59, kF5 = 63;
// The same nine codes stand in ManagerName and in the form's code label; a code added here alone
// would get no name.
constexpr char kCodes[] = "QV,HN,HW,KB,YC,JR,JW,KG,HY";

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

bool Central(const std::string& code) { return code == "QV" || code == "HN" || code == "JR"; }

bool Unlocked() { return SysCtlFld(kFldDefaultTraceLevel).substr(0, 1) == kUnlockSetting; }

}  // namespace

MgrSetupState& MgrSetup() {
  static MgrSetupState s;
  return s;
}

std::string ManagerName(const std::string& code) {
  static const char* const kNames[][2] = {
      {"QV", "Kelbry"},   {"HN", "Hendrel"},  {"HW", "Wistrel"},  {"KB", "Brackwin"}, {"YC", "Yolcrest"},
      {"JR", "Jorvath"},  {"JW", "Jovendel"}, {"KG", "Gandrith"}, {"HY", "Hyrovane"}};
  for (const auto& n : kNames)
    if (code == n[0]) return n[1];
  return "";
}

std::string CleanDirectory(const std::string& typed) {
  std::string d = typed;
  std::size_t b = d.find_first_not_of(' ');
  d = b == std::string::npos ? "" : d.substr(b);
  std::size_t colon = d.find(':');
  if (colon != std::string::npos) d = d.substr(colon + 1);
  if (!d.empty() && d.front() == '\\') d.erase(0, 1);
  d = RTrimBlanks(d);
  if (!d.empty() && d.back() == '\\') d.pop_back();
  return d;
}

InstallLogRecord RecordFromForm(const std::vector<std::string>& values) {
  InstallLogRecord r;
  r.code = values[0];
  r.location = values[2].substr(0, 1) + ":\\" + RTrimBlanks(values[3]) + "\\";
  r.taxYear = SysCtlFld(kFldTaxYear);
  r.command = values[4];
  r.field11 = SysCtlFld(kFldInstallQualifier);
  return r;
}

void MgrFieldEnter(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>& values,
                   std::vector<std::string>&, int&, int& field, int&) {
  if (field >= 1 && field <= static_cast<int>(values.size())) MgrSetup().entered = values[field - 1];
}

void MgrFieldExit(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>& values,
                  std::vector<std::string>& pictures, int& key, int& field, int&) {
  MgrSetupState& s = MgrSetup();
  if (key == kF1) {
    int variant = 0;
    ShowHelp(kMgrFormId, variant, "");
  }
  // The other fields are refilled only when the code really changed; passing through field 1 keeps
  // what was typed in them.
  if (field == 1 && values[0] != s.entered) {
    const std::string code = values[0].substr(0, 2);
    values[2] = values[3] = values[4] = "";
    std::string name = ManagerName(code);
    // An unknown code keeps the name shown before.
    if (!name.empty()) values[1] = name;
    for (const InstallLogRecord& r : s.log) {
      if (r.code != code) continue;
      values[2] = r.location.substr(0, 1);
      std::string dir = RTrimBlanks(r.location.substr(3, 61));
      if (!dir.empty()) dir.pop_back();
      values[3] = dir;
      values[4] = r.command;
      break;
    }
    // A central code locks drive, directory and command unless the setting starts with U. Another
    // code has to open them again, so the pictures are set both ways.
    bool locked = Central(code) && !Unlocked();
    pictures[2] = locked ? "P" : "V";
    pictures[3] = locked ? "P" : "U";
    pictures[4] = locked ? "P" : "U";
  }
  if (field == 4) values[3] = CleanDirectory(values[3]);
  RedrawFormFields();
}

int MgrSetupMain() {
  MgrSetupState& s = MgrSetup();
  InitScreen();
  int count = 0;
  int status = LoadInstallLog(s.log, count);
  if (status == 0) {
    ShowScreenTitle("Tax Manager Configuration");
    const std::vector<std::string> labels = {
        "", "", "", "", "",
        Blanks(5) + "   Manager Code (QV/HN/HW/KB/YC/JR/JW/KG/HY)" + "(1",
        Blanks(31) + "      Manager Name" + "(2",
        "",
        "   Installed Location",
        Blanks(38) + "      Drive" + "(3",
        "      Directory",
        "        (4",
        "",
        Blanks(30) + "   Start-Up Command" + "(5"};
    std::vector<FieldPosition> positions = {{6, 53, 2, 0}, {7, 53, 24, 0}, {10, 53, 1, 0},
                                            {12, 12, 61, 0}, {14, 53, 20, 0}};
    std::vector<std::string> pictures = {"V", "P", "", "", ""};
    std::vector<std::string> editLists = {kCodes, "", "CDEFGHIJKLMNOPQRSTUVWXYZ"};
    std::vector<std::string> values(5);
    int field = 1;
    int key = FormEdit(kMgrFormId, FormOptions{}, labels, field, positions, pictures, editLists,
                       values, "Help,,,,Accept");
    // A form left with another key writes nothing and counts as success.
    if (key == kF5) status = UpdateInstallLog(RecordFromForm(values));
    else status = 0;
    (void)kEsc;
  }
  if (status != 0) ProgramException("Error Updating Manager Interface", status, kMgrSetupModule);
  return status;
}
