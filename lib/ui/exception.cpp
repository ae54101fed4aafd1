/*
 * Reports a program failure on a full screen and then either waits for the user or, in a batch
 * run, writes it to a log. ProgramException is the entry: it draws the screen, and a nonzero
 * number at the start of the batch run id decides for the log. Otherwise the help for the status
 * is shown and keys are read until Enter, after which control goes back to the caller. So code
 * that calls it must be ready to go on after the failure, unless the user quits from the screen.
 */
#include "lib/ui/exception.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "lib/system/dosfile.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/diagscreen.h"
#include "lib/ui/helpview.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"

const char* const kSupportLineQV = "Kelbry Customer Support, telephone (800) 555-0142.";
const char* const kSupportLineOther = "Kelbry Tax Systems Support, telephone (800) 555-0187.";

namespace {

[[maybe_unused]] constexpr const char* kModuleName = "LWUIEXCP";

constexpr uint8_t kScanAltQ = 16, kScanAltS = 31, kScanAltH = 35;

void Put(int row, int col, int cls, const std::string& text) {
  DisplayField(row, col, static_cast<int>(text.size()), cls, kShowPlain, "", text);
}

void KeyLine(const std::string& text) {
  DisplayField(ScreenOutput().ScreenRows, 1, 80, 0, kShowPlain, "", text);
}

// Blank or non-numeric text gives 0, which ProgramException takes as not being a batch run.
double Val(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

void Today(std::string& date, std::string& time) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char d[16], t[16];
  std::strftime(d, sizeof d, "%m-%d-%Y", &tm);
  std::strftime(t, sizeof t, "%H:%M:%S", &tm);
  date = d;
  time = t;
}

void AppendBatchReport(const std::string& exception, int status, const std::string& module) {
  std::string date, time;
  Today(date, time);
  std::string name = BatchExceptionLogName();
  // Append mode lets several failures of one run collect in the same log.
  int fileNo = 0, mode = kModeAppend, recLen = 0;
  if (OpenCloseDOSFile(kDosFileOpen, fileNo, name, mode, recLen, 0) == 0 && fileNo != 0) {
    for (const std::string& line : BatchExceptionReport(exception, status, module, date, time)) {
      basic::PrintLine(fileNo, line);
    }
    OpenCloseDOSFile(kDosFileClose, fileNo, name, mode, recLen, 0);
  }
  std::string id = SysCtlFld(kFldBatchRunId);
  // The id is padded to six characters because substr would throw if it started beyond the end of
  // a shorter one.
  id.resize(6, ' ');
  // The fifth character becomes "1" and the others stay: "001200" turns into "001210". This
  // happens even when the log could not be opened, and the log's name, built from the first four,
  // does not change.
  SetSysCtlFld(kFldBatchRunId, id.substr(0, 4) + "1" + id.substr(5, 1), "W");
}

// Shows the exception help; true when it could be shown.
bool ShowExceptionHelp(int status) {
  int variant = 0;
  ShowHelp(ExceptionHelpId(status), variant, ExceptionHelpFile());
  // ShowHelp gets variant as 0, and a value changed on return is taken to mean that no help was
  // shown.
  return variant == 0;
}

// The user ends the program from its exception screen: that is an end after a failure.
[[noreturn]] void Quit() {
  std::string name = Trace().ProcTraceName.empty() ? "kelbry" : Trace().ProcTraceName;
  // EndProgram's result becomes the exit code. std::exit does not unwind the stack, so destructors
  // of the callers' local objects do not run.
  std::exit(EndProgram(name, true));
}

}  // namespace

// The sign counts towards the five characters: 53 gives "00053" and -4 gives "-0004".
std::string ExceptionHelpId(int status) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05d", status);
  return buf;
}

std::string ExceptionHelpFile() { return SysDir() + "LWFSEH" + SysCtlFld(kFldFileSuffix); }

std::string BatchExceptionLogName() {
  return SysDir() + "WK" + SysCtlFld(kFldBatchRunId).substr(0, 4) + "__.TMP";
}

// Only builds the lines; the date and time are passed in, so the text depends on no clock of its
// own.
std::vector<std::string> BatchExceptionReport(const std::string& exception, int status,
                                              const std::string& module, const std::string& date,
                                              const std::string& time) {
  return {
      "The following error occured while processing which may effect the",
      "results of your request:",
      "PROGRAM EXCEPTION:    " + exception,
      "STATUS CODE:          " + NumText(status) + " " + " MODULE: " + module,
      "GROUP/TIN IN PROCESS: " + DataDir().substr(0, 2) + SysCtlFld(kFldCurrentEntity) + "/" +
          SysCtlFld(kFldEntityFedId),
      date + " " + time + "  WS" + EnvText("WSID"),
  };
}

void ShowExceptionScreen(const std::string& exception, int status, const std::string& module) {
  InstallDiagnosticScreen();
  std::string rule(80, static_cast<char>(205));
  // The area is blanked first because this screen is also drawn over the help or the diagnostic
  // screen when the user presses Esc.
  for (int r = 3; r <= 21; ++r) DisplayField(r, 1, 80, 1, kShowPlain, "", "");
  DisplayField(2, 1, 80, 5, kShowPlain, "", rule);
  DisplayField(22, 1, 80, 5, kShowPlain, "", rule);
  Put(3, 22, 1, "PROGRAM EXCEPTION HAS OCCURRED");
  Put(6, 3, 1, "PROGRAM EXCEPTION:");
  Put(8, 3, 1, "STATUS CODE:");
  Put(10, 3, 1, "MODULE:");
  Put(21, 29, 1, "PRESS ENTER TO EXIT");
  Put(18, 3, 1, "Please press Shift-PrtSc to make a copy of this screen.  Have that printout");
  Put(19, 3, 1, "available along with your customer number when you call the Customer");
  Put(20, 3, 1, SysCtlFld(kFldProductCode) == "QV" ? kSupportLineQV : kSupportLineOther);
  KeyLine("Enter=Exit  F1=Redisplay Help");
  DisplayField(6, 23, 50, 7, kShowPlain, "", exception.substr(0, 50));
  // An exception text of 130 characters shows 50 on row 6 and the next 70 here; the last 10 are
  // dropped. The size test keeps substr from throwing on a short text.
  DisplayField(7, 3, 70, 7, kShowPlain, "", exception.size() > 50 ? exception.substr(50, 70) : "");
  DisplayField(8, 23, 5, 7, kShowPlain, "0", std::to_string(status));
  DisplayField(10, 23, 55, 7, kShowPlain, "", module);
  // The panel takes rows 11 to 16, between the module name and the support text from row 18.
  ShowOtherInformation(11);
}

int ProgramException(const std::string& exception, int status, const std::string& module) {
  scr::Beep();
  scr::Beep();
  ShowExceptionScreen(exception, status, module);
  // A batch run has nobody to press a key, so this branch must not wait for one.
  if (Val(SysCtlFld(kFldBatchRunId)) != 0) {
    AppendBatchReport(exception, status, module);
  } else {
    // The help comes up over the exception screen; Esc in the loop below draws that screen again.
    bool help = ShowExceptionHelp(status);
    for (;;) {
      KeyLine(help ? " Enter=Exit F1=Help" : " Enter=Exit");
      kbd::Key k = kbd::ReadKey();
      if (k.ch == 13) break;
      if (k.ch == 27) {
        ShowExceptionScreen(exception, status, module);
      } else if (k.extended()) {
        if (k.scan == kbd::kScanF1) {
          // The result is kept because the key line at the top of the loop offers F1 only when the
          // last attempt worked. F1 itself is tried again either way.
          help = ShowExceptionHelp(status);
        } else if (k.scan == kScanAltH) {
          ShowDiagnosticScreen();
        } else if (k.scan == kScanAltS) {
          scr::RunShell();
        } else if (k.scan == kScanAltQ) {
          Quit();
        }
      }
    }
  }
  KeyLine("");
  ParkCursor();
  return 0;
}
