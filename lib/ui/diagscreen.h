// The diagnostic screens: the "Other Information" panel of the last errors, trace names and
// memory figures, and the screen of open DOS and record-manager files. The message-trace
// prompt's answer "H" shows the latter.
#pragma once
#include <string>

// The panel from row over six rows.
void ShowOtherInformation(int row);
// The open files and the panel; the cursor is parked afterwards.
void ShowDiagnosticScreen();
// Called at the end of the diagnostic screen; nothing to add on this platform.
void ShowDiagnosticExtra();

// The panel's memory figures: free far memory/free string space|further string areas/free
// stack/field 99|free expanded-memory pages or "noEMM".
std::string DiagnosticMemoryFigures();

// Hooks the diagnostic screen into the message-trace prompt (done on first use of this module
// and by ProgramException; calling it again does no harm).
void InstallDiagnosticScreen();
