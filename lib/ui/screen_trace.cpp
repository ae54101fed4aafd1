// The message trace that debugging runs attach to the status line: a prompt at each message, or
// lines in the trace file, chosen by the last digit of the trace level.
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <cctype>
#include <optional>
#include <sys/time.h>

#include "lib/system/dosfile.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/system/wiring.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"
#include "platform/ems/handles.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"

namespace {

// Set while a trace line is being handled: the trace file's own open may trace again (at the
// DOS-file levels), and that line must not come back here.
bool g_inTrace = false;

double SecondsSinceMidnight() {
  struct timeval tv{};
  gettimeofday(&tv, nullptr);
  time_t now = tv.tv_sec;
  struct tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + tv.tv_usec / 1e6;
}

// A single-precision number as BASIC's STR$ wrote it: a leading blank when not negative, at
// most seven significant digits, no trailing zeros.
std::string SingleText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  std::string s = buf;
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return v >= 0 ? " " + s : s;
}

// The memory figures of the trace and of the diagnostic panel. There is no fixed far heap or
// string pool here: the far memory and the three string areas all report the memory the system
// has available; the stack is the running thread's free stack.
std::string MemoryFigures() {
  long avail = sysconf(_SC_AVPHYS_PAGES) * sysconf(_SC_PAGESIZE);
  std::string mem = NumText(avail);
  int ems = EmsPageCount();
  return mem + "/" + mem + "/" + mem + "/" + mem + "/" + NumText(FreeStackBytes()) + "/" +
         SysCtlFld(kFldEmsPages) + "|" + (ems > 0 ? NumText(ems) : std::string("NoEMM"));
}

// The trace file, opened once through the DOS-file table for appending; 0 when it cannot be.
int TraceFileNo() {
  std::string name = TempDir() + "WKDSPM" + EnvText("WSID") + ".TMP";
  int fileNo = 0;
  int mode = kModeAppend;
  int recLen = 0;
  if (OpenCloseDOSFile(kDosFileOpen, fileNo, name, mode, recLen, 0) != 0) return 0;
  return fileNo;
}

// Reads one line typed after the prompt, echoing it at the cursor.
std::string ReadAnswer(int row, int col) {
  std::string answer;
  uint8_t attr = static_cast<uint8_t>(ClassAttribute(1));
  for (;;) {
    scr::SetCursor(row, col + static_cast<int>(answer.size()));
    scr::ShowCursor(true);
    kbd::Key key = kbd::ReadKey();
    if (key.ch == 13) break;
    if (key.ch == 8) {
      if (!answer.empty()) {
        answer.pop_back();
        scr::PutText(row, col + static_cast<int>(answer.size()), " ", attr);
      }
    } else if (key.ch >= 32 && col + static_cast<int>(answer.size()) < scr::kColumns) {
      scr::PutText(row, col + static_cast<int>(answer.size()), std::string(1, key.ch), attr);
      answer += static_cast<char>(key.ch);
    }
  }
  return answer;
}

void RunShellFromTrace() {
  SetSysCtlFld(kFldRelease, SysCtlFld(kFldRelease), "W");
  scr::SetCursor(24, 0);
  scr::RunShell();
  SetSysCtlFld(kFldRelease, SysCtlFld(kFldRelease), "");
  scr::SetCursor(0, 1);
}

// The prompt of trace mode 1, repeated while the answer asks for something else.
void TracePrompt() {
  ScreenOutputState& out = ScreenOutput();
  for (;;) {
    int row = scr::CursorRow();
    int col = scr::CursorCol();
    std::string saved = scr::GetText(row, 0, scr::kColumns);
    std::string savedAttr;
    for (int c = 0; c < scr::kColumns; ++c) savedAttr += static_cast<char>(scr::GetCell(row, c).attr);
    std::string prompt = NumText(Trace().TraceLevel) + " (H/S/F<str>/Q)";
    scr::PutText(row, col, prompt, static_cast<uint8_t>(ClassAttribute(1)));
    std::string answer = ReadAnswer(row, col + static_cast<int>(prompt.size()));
    for (int c = 0; c < scr::kColumns; ++c) {
      scr::PutCell(row, c, scr::Cell{static_cast<uint8_t>(saved[c]), static_cast<uint8_t>(savedAttr[c])});
    }
    ParkCursor();
    char first = answer.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
    if (first == 'H') {
      if (auto show = Wired<DiagnosticHooks>().showDiagnosticScreen) show();
    } else if (first == 'S') {
      RunShellFromTrace();
    } else if (first == 'F') {
      size_t start = answer.find_first_not_of(' ', 1);
      out.TraceFilter = start == std::string::npos ? "" : answer.substr(start);
    } else if (first == 'Q') {
      if (!SysCtl().ReturnProgram.empty()) {
        std::string why;
        RunProgramInPlace(SysCtl().ReturnProgram, {}, why);  // returns only when it failed
      }
      std::exit(0);
    } else {
      if (!answer.empty()) Trace().TraceLevel = TraceNumber(answer);
      return;
    }
  }
}

void TraceToFile(int mode, const std::string& tag, const std::string& message) {
  ScreenOutputState& out = ScreenOutput();
  int fileNo = TraceFileNo();
  if (fileNo == 0) return;
  double now = SecondsSinceMidnight();
  if (mode == 5) {
    // The procedure trace code has no counterpart on this platform: it is written as 0.
    basic::PrintLine(fileNo, tag + "(" + NumText(0) + "):" + MemoryFigures());
  } else if (mode == 6) {
    double since = now - out.LastTraceTime;
    if (since < 0) since += 86400;  // across midnight
    basic::PrintLine(fileNo, tag + "Time since last msg=" + SingleText(since) +
                                 " TIMER=" + SingleText(now));
  }
  out.LastTraceTime = now;
  basic::PrintLine(fileNo, tag + ":" + message);
}

}  // namespace

int DebugTrace(const std::string& tag, const std::string& message) {
  if (g_inTrace) return 0;
  g_inTrace = true;
  int mode = Trace().TraceLevel % 10;
  if (mode == 3) {
    std::optional<kbd::Key> key = kbd::PeekKey();
    if (key && key->ch == 19) {
      kbd::ReadKey();
      mode = 1;
    }
  }
  if (mode == 1) {
    TracePrompt();
  } else if (mode == 4 || mode == 5 || mode == 6) {
    TraceToFile(mode, tag, message);
  }
  g_inTrace = false;
  return 0;
}
