/*
 * Opens, sets up and closes the print device and holds its state for the other print code, which
 * reaches it through PrintDevice. SetPrinter does the main work: it finds the marked printer slot,
 * starts a network queue when the slot asks for one, opens the port or spool file and sends the
 * control string through PrintLine. The end command found at the start is kept in closeCommand
 * until a call with kSetPrinterClose runs it. The screen hooks sit in the same module state, and
 * the functions that call them have a fallback for an unset hook.
 */
#include "lib/print/printdev.h"

#include <cctype>
#include <cstdlib>

#include "lib/print/printerdb.h"
#include "lib/print/printers.h"
#include "lib/print/printline.h"
#include "lib/system/dosfile.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "lib/system/trace.h"
#include "platform/device/devices.h"
#include "platform/dos/basicfile.h"
#include "platform/process/run.h"

namespace {

constexpr const char* kModule = "LWPRSETP";
constexpr const char* kProc = "LWPRSETP(SetPrinter)";
constexpr const char* kNetCommandFile = "LWFDNTSP";
constexpr int kNetRecord = 75;
constexpr int kNetQueues = 15;
constexpr int kFontStateField = 235;
constexpr int kSharedReadBinary = 0x4120;

struct ModuleState {
  PrintDeviceState device;
  PrintUiHooks ui;
};
ModuleState g_state;

// Resets the device part only; the screen hooks installed by SetPrintUiHooks stay.
void ResetModule() { g_state.device = PrintDeviceState{}; }
const StartupReset kStartupReset(ResetModule);

std::string TrimRightNul(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::string Upper(std::string s) {
  // The cast matters for characters above 127: toupper is undefined for negative values other than
  // EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Fit(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The start and end commands of network queue k: the command file, else fields 41-49.
int NetworkCommands(int k, std::string& start, std::string& end) {
  start.assign(kNetRecord, ' ');
  end.clear();
  int fileNo = 0, mode = kSharedReadBinary, recLen = -1;
  std::string name = SysDir() + kNetCommandFile;
  int status = 0;
  if (OpenCloseDOSFile(kDosFileOpen, fileNo, name, mode, recLen, kDosFileMustExist) == 0) {
    // Records of 75 bytes, 15 start commands followed by 15 end commands. Queue C has k = 2: its
    // start command is at byte 151 and its end command at 1276.
    basic::Get(fileNo, static_cast<long>(kNetRecord) * k + 1, start);
    long length = 0;
    basic::Lof(fileNo, length);
    // A file of 1125 bytes or less has no end commands; end then stays empty and is derived from
    // the start command below.
    if (length > kNetRecord * kNetQueues) {
      end.assign(kNetRecord, ' ');
      basic::Get(fileNo, static_cast<long>(kNetRecord) * k + kNetRecord * kNetQueues + 1, end);
    }
    status = OpenCloseDOSFile(kDosFileClose, fileNo, name, mode, recLen, 0);
  } else {
    // No command file is no error: the fields serve queues A to H.
    start = Fit(SysCtlFld(41) + " " + SysCtlFld(42 + k), kNetRecord);
  }
  // An end record that was read is not empty, even when it is all blanks, so it keeps these
  // defaults out.
  if (end.empty()) {
    if (start.find("SPOOL") != std::string::npos) end = "ENDSPOOL>NUL";
    else if (start.find("CAPTURE") != std::string::npos) end = "ENDCAP>NUL";
  }
  return status;
}

// Network start for queue letter; device may become the spool file.
int StartNetwork(char letter, std::string& device) {
  auto& d = g_state.device;
  int k = static_cast<unsigned char>(letter) - 'A';
  if (k < 0 || k >= kNetQueues) k = 0;  // no queue beyond O: the command file holds 15
  std::string start, end;
  int status = NetworkCommands(k, start, end);
  // Kept for the close call, because the caller of SetPrinter never sees the end command.
  d.closeCommand = TrimRightNul(end);
  std::string command = TrimRightNul(start);
  if (!command.empty()) {
    int rc = RunPrintCommand(command);
    // An error from closing the command file is not overwritten by the command's result.
    if (status == 0) status = rc;
  } else {
    // No start command means printing to a spool file. An NPRINT end command then gets the file's
    // name as its first argument: "NPRINT Q=A" becomes "NPRINT", the file, "Q=A".
    device = SpoolDir() + "WKOUTP" + Env("WSID") + ".P" + std::to_string(d.printerType);
    if (d.closeCommand.compare(0, 6, "NPRINT") == 0) {
      d.closeCommand = "NPRINT " + device + d.closeCommand.substr(6);
    }
  }
  return status;
}

}  // namespace

PrintDeviceState& PrintDevice() { return g_state.device; }
void ResetPrintDeviceState() { ResetModule(); }

void SetPrintUiHooks(const PrintUiHooks& hooks) { g_state.ui = hooks; }
const PrintUiHooks& PrintUi() { return g_state.ui; }

std::string PrintAskYesNo(const std::string& prompt, const std::string& valid,
                          const std::string& defaultAnswer) {
  if (g_state.ui.askYesNo) return g_state.ui.askYesNo(prompt, valid, defaultAnswer);
  // Without a hook the answer is "N", whatever defaultAnswer says.
  return "N";
}

int PrintShowMessage(const std::string& text) {
  return g_state.ui.showMessage ? g_state.ui.showMessage(text) : 1;
}

int PrintException(const std::string& text, int status, const std::string& proc) {
  return g_state.ui.programException ? g_state.ui.programException(text, status, proc) : 0;
}

int PrintStatusMessage(const std::string& text) {
  if (g_state.ui.statusMessage) return g_state.ui.statusMessage(text);
  // Without a screen the text goes to the trace instead of being lost.
  WriteTraceLine(text);
  return 0;
}

bool PrintTraceOn() { return Trace().TraceLevel >= 2300 && Trace().TraceLevel <= 2399; }

// Codes not listed here, a blank one included, mean LPT1. For code 15 the type becomes the
// extension: WSID "3" and type 11 give WKOUTP3.P11 in the spool directory.
std::string PrinterDeviceName(const std::string& code, int type) {
  if (code == "11") return "LPT2:BIN";
  if (code == "13") return "COM1:9600,N,8,1";
  if (code == "14") return "COM2:9600,N,8,1";
  if (code == "15") return SpoolDir() + "WKOUTP" + Env("WSID") + ".P" + std::to_string(type);
  return "LPT1:BIN";
}

std::string DeviceOpenName(const std::string& name) {
  size_t colon = name.find(':');
  // A colon before position 3 belongs to a drive letter, as in "C:\OUT", so the name is a path and
  // stays as it is.
  if (colon == std::string::npos || colon < 3) return name;
  std::string base = Upper(name.substr(0, colon));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (device::DeviceOfName(base).empty()) return name;
  // Drops what follows the colon: "LPT2:BIN" opens as "LPT2:", provided the base is a known
  // device.
  return base + ":";
}

int RunPrintCommand(const std::string& commandLine) {
  std::string line = commandLine;
  std::string up = Upper(line);
  // The search runs on the upper-case copy and the edit is made in both strings with texts of
  // equal length, so an offset found in up stays valid in line. "CAPTURE L=1>NUL" becomes "CAPTURE
  // L=1 >/dev/null".
  for (size_t at = up.find(">NUL"); at != std::string::npos; at = up.find(">NUL", at + 1)) {
    size_t after = at + 4;
    if (after < up.size() && up[after] != ' ') continue;  // a name that begins with NUL
    line.replace(at, 4, " >/dev/null");
    up.replace(at, 4, " >/DEV/NULL");
  }
  // The shell would take the backslashes of DOS paths after the first word (which is
  // resolved through the drive table) for escapes.
  size_t b = line.find_first_not_of(' ');
  size_t e = b == std::string::npos ? std::string::npos : line.find(' ', b);
  for (size_t at = e == std::string::npos ? std::string::npos : line.find('\\', e);
       at != std::string::npos; at = line.find('\\', at + 2)) {
    // The search goes on at + 2, past both backslashes; a smaller step would find the second one
    // again and never end.
    line.insert(at, 1, '\\');
  }
  int exitCode = 0;
  return proc::RunShell(line, exitCode);
}

const char* PrintDeviceModule() { return kModule; }

int SetPrinter(std::string& mode, int& pitch, int& lpi, std::string& device, int& opt) {
  auto& d = g_state.device;
  int status = 0;
  int line = 0;
  if (opt == kSetPrinterClose) {
    // The file is closed before the end command runs, because that command may print the spool
    // file just written.
    int rc = basic::Close(d.fileNo);
    device::ReapPortCommands();
    if (!d.closeCommand.empty()) {
      RunPrintCommand(d.closeCommand);
      d.closeCommand.clear();
    }
    d.deviceName.clear();
    d.fileNo = 0;
    std::string fonts = SysCtlFld(kFontStateField);
    fonts.resize(8, ' ');
    // Keeps positions 0 to 7 and puts '0' in position 8, the mark of fonts sent for this device,
    // so PrintLaserPage can download them again after the next open.
    SetSysCtlFld(kFontStateField, fonts + "0", "");
    return rc;
  }

  // PrintLaserPage compares its page's pitch with this value to decide whether a control string is
  // needed.
  d.pitch = pitch;
  d.lpi = lpi;
  if (opt != kSetPrinterSetupOnly) {
    // Naming a device other than the open one closes the old one first; an empty name keeps
    // whatever is open.
    if (!device.empty() && device != d.deviceName && d.fileNo != 0) {
      basic::Close(d.fileNo);
      device::ReapPortCommands();
      d.fileNo = 0;
    }
    bool opened = false;
    for (int n = 1; n <= kPrinterSlots && status == 0; ++n) {
      std::string slot = SysCtlFld(PrinterSlotField(n));
      slot.resize(10, ' ');
      // In the entry, 0-1 are the type, 2 is 'N' for a network printer, 3 the queue letter, 5 the
      // '*' of a chosen printer and 6-7 the device code. "11NB *13" is type 11 on queue B with
      // code 13.
      std::string entry = slot.substr(2, 8);
      if (entry[5] != '*') continue;
      d.printerType = std::atoi(entry.substr(0, 2).c_str());
      if (entry[2] == 'N' && device.empty()) {
        // May fill device with a spool file name, which the open below then prefers to the slot's
        // device code.
        status = StartNetwork(entry[3], device);
        if (status != 0) { line = 32; break; }
      }
      if (d.fileNo == 0 && !opened) {
        opened = true;
        if (!device.empty()) {
          d.deviceName = device;
        } else {
          d.deviceName = PrinterDeviceName(entry.substr(6, 2), d.printerType);
          std::string sysopen = Env("SYSOPEN");
          // SYSOPEN replaces the slot's device, but not a name given by the caller or by
          // StartNetwork.
          if (!sysopen.empty()) d.deviceName = sysopen;
        }
        if (PrintTraceOn()) PrintStatusMessage(std::string(kProc) + ":" + d.deviceName);
        int fileNo = basic::FreeFile();
        int err = fileNo == 0 ? basic::kErrTooManyFiles
                              : basic::Open(DeviceOpenName(d.deviceName), fileNo, basic::Mode::Output);
        if (err != 0) {
          status = err;
          line = 33;
          break;
        }
        d.fileNo = fileNo;
      }
    }
    if (status != 0) TrapError(kProc, status, line, status);
  }

  // Types from 32 on get no control string.
  if (status == 0 && opt != kSetPrinterOpenOnly && d.printerType < 32) {
    bool layout = Upper(mode) == "B";
    // "B" is quality "D" plus the layout commands sent further down. mode is a reference, so the
    // caller's variable changes to "D" as well.
    if (layout) mode = "D";
    std::string name, control;
    status = GetPrinterControl(d.printerType, pitch, lpi, mode, name, control, 1);
    int asIs = kPrintAsIs;
    if (status == 0) status = PrintLine(control, asIs);
    std::string cr = "\r";
    if (status == 0) status = PrintLine(cr, asIs);
    if (status == 0 && d.printerType == 12 && pitch == 15) {
      std::string s = "\x1bm660,0,0,3,510";
      status = PrintLine(s, asIs);
    }
    if (status == 0 && layout) {
      int ended = kPrintCrLf;
      if (d.printerType == 11) {
        // In PCL: top margin 1 line, no perforation skip, 66 text lines at 6 lines per inch,
        // cursor to row 0.
        std::string s = "\x1b&l1e0l66f6D\x1b&a0R";
        status = PrintLine(s, ended);
      } else if (d.printerType == 12) {
        std::string s = "\x1bm660,0,0,0,510";
        status = PrintLine(s, ended);
      }
    }
  }
  if (PrintTraceOn()) {
    PrintStatusMessage("SetPrinter:(" + NumText(status) + ")" + mode + NumText(pitch) +
                       NumText(lpi) + d.deviceName + "  Opt:" + NumText(opt));
  }
  return status;
}
