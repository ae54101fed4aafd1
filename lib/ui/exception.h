// The program-exception handler: what a procedure calls with a failure it cannot handle. In an
// interactive run it shows the exception screen with the help kept for the status and waits for
// Enter (F1 help, Esc redraw, Alt-H diagnostic screen, Alt-S command shell, Alt-Q quit); in an
// unattended run (a batch run id in field 98) it appends a report to the batch exception log
// and marks the run. Either way it returns to the caller.
#pragma once
#include <string>
#include <vector>

// The third line of the support notice (one for the QV product, one for the others).
extern const char* const kSupportLineQV;
extern const char* const kSupportLineOther;

// Always 0.
int ProgramException(const std::string& exception, int status, const std::string& module);
void ShowExceptionScreen(const std::string& exception, int status, const std::string& module);

// The help id of a status: 5 digits with leading zeros.
std::string ExceptionHelpId(int status);
// The exception help file: "LWFSEH" + field 7 in the system directory.
std::string ExceptionHelpFile();
// The batch exception log of the run id in field 98: SysDir$ + "WK" + its first 4 characters +
// "__.TMP".
std::string BatchExceptionLogName();
// The six lines of an unattended report; date "MM-DD-YYYY" and time "HH:MM:SS" as given.
std::vector<std::string> BatchExceptionReport(const std::string& exception, int status,
                                              const std::string& module, const std::string& date,
                                              const std::string& time);
