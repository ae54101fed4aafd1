// MGRSETUP: records where a manager of the family is installed (INSTALL.LOG), then runs the
// menu program.
#pragma once
#include <string>
#include <vector>

#include "lib/install/installlog.h"
#include "lib/ui/formedit.h"

constexpr char kMgrSetupModule[] = "MGRSETUP";
constexpr char kMgrFormId[] = "PN900";
// Field 12 holding this value leaves the central managers' locations editable.
constexpr char kUnlockSetting[] = "U";

struct MgrSetupState {
  std::vector<InstallLogRecord> log;
  std::string entered;  // the value of the field being edited, on entry
};
MgrSetupState& MgrSetup();

// The manager's name for a code ("" for another code).
std::string ManagerName(const std::string& code);
// Field 4 as typed to the directory stored: no drive, no leading or trailing "\".
std::string CleanDirectory(const std::string& typed);
// The entry built from the accepted form.
InstallLogRecord RecordFromForm(const std::vector<std::string>& values);

void MgrFieldEnter(const std::string& formId, std::vector<FieldPosition>& positions,
                   std::vector<std::string>& values, std::vector<std::string>& pictures, int& key,
                   int& field, int& status);
void MgrFieldExit(const std::string& formId, std::vector<FieldPosition>& positions,
                  std::vector<std::string>& values, std::vector<std::string>& pictures, int& key,
                  int& field, int& status);
// The whole program up to the menu: the exit status of the form and the log update.
int MgrSetupMain();
