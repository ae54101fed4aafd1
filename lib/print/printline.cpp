/*
 * Sends one line to the open print device and turns a failed write into a question, a message or a
 * silent retry. PrintLine adds the line end and passes the text to Write, whole or byte by byte;
 * on an error DeviceError decides, where 0 repeats the write and other values give the line up. A
 * non-zero result ends in SwitchToNul, which alters the shared device state for the lines that
 * follow.
 */
#include "lib/print/printline.h"

#include "lib/print/printdev.h"
#include "lib/system/criterr.h"
#include "lib/system/trace.h"
#include "platform/device/devices.h"
#include "platform/dos/basicfile.h"
#include "platform/keyboard/keyboard.h"

namespace {

constexpr const char* kModule = "LWPRLINE";
constexpr const char* kProc = "PrintLine%";

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The port a device name opens ("LPT1" for "LPT1:BIN"), or "".
std::string PortOf(const std::string& name) {
  std::string open = DeviceOpenName(name);
  // "LPT1:BIN" opens as "LPT1:" and is looked up as "LPT1"; a name without the closing colon is no
  // port.
  if (open.size() < 2 || open.back() != ':') return "";
  return device::DeviceOfName(open.substr(0, open.size() - 1));
}

// One write; a device I/O error of a port is told apart by what the port can say of itself.
int Write(const std::string& text) {
  auto& d = PrintDevice();
  int err = basic::Print(d.fileNo, text);
  if (err == basic::kErrDeviceIO) {
    std::string port = PortOf(d.deviceName);
    if (!port.empty()) {
      int code = device::PortFault(port);
      // A negative code means the port has nothing to add, and the general device error stands.
      if (code >= 0) err = TranslateCriticalCode(code);
    }
  }
  return err;
}

// 0 means go on and -1 stop. With no user interface installed the answer is "N", so an unattended
// run stops instead of retrying forever.
int Ask(const std::string& prompt) { return PrintAskYesNo(prompt, "YN", "Y") == "Y" ? 0 : -1; }

// Esc waiting: "Continue Printing?". Only an Esc is taken: any other key is the program's.
int EscapeTest() {
  auto key = kbd::PeekKey();
  if (!key || key->ch != 27) return 0;
  kbd::ReadKey();
  return Ask("Continue Printing?");
}

// The device-error question or screen for err; 0 retries.
int DeviceError(int err, bool com) {
  auto& d = PrintDevice();
  const std::string n = NumText(err);
  switch (err) {
    case 24:
      if (com) {
        if (PrintTraceOn()) PrintStatusMessage("timeOut" + NumText(d.lineCounter));
        ++d.lineCounter;
        // A serial time-out asks nothing by itself: the byte is tried again until the device takes
        // it or a waiting Esc brings up the question.
        return EscapeTest();
      }
      return Ask("Device time-out (" + n + ") -- lost connection.  Continue?");
    case 25: return Ask("Device fault (" + n + ") -- lost connection.  Continue?");
    case 27: return Ask("Printer out of paper or not on-line (" + n + ").  Continue?");
    case 57:
      PrintException("Fatal Device I/O Error", 57, kProc);
      return 57;
    case 61:
      PrintShowMessage("Disk Full -- " + d.deviceName);
      return -1;
    case 68: return Ask("Device Unavailable (" + n + ").  Continue?");
    case 71:
      return Ask("Print Spooler Stopped -- Please Check the Printer. (" + n + ").  Continue?");
    default:
      PrintException("Error printing", err, kProc);
      return err;
  }
}

void SwitchToNul() {
  auto& d = PrintDevice();
  // The new name holds no "COM", so later lines take the whole-line path.
  d.deviceName = "NUL";
  basic::Close(d.fileNo);
  device::ReapPortCommands();
  // NUL is opened under the number Write prints to, so callers can go on printing without a check
  // of their own.
  if (d.fileNo != 0) basic::Open("NUL", d.fileNo, basic::Mode::Output);
}

}  // namespace

const char* PrintLineModule() { return kModule; }

int PrintLine(std::string& line, int& opt) {
  auto& d = PrintDevice();
  ++d.lineCounter;
  if (PrintTraceOn()) {
    std::string msg = "Line:" + NumText(d.lineCounter) + ":" + "|";
    if (PrintUi().statusRightMessage) PrintUi().statusRightMessage(msg);
    else WriteTraceLine(msg);
  }
  // "AB  " becomes "AB" with CR LF, or "AB" with CR alone so that the next line prints over it.
  // Other options keep the trailing blanks.
  std::string text = opt == kPrintCrLf       ? TrimRight(line) + "\r\n"
                     : opt == kPrintOverprint ? TrimRight(line) + "\r"
                                              : line;
  int result = 0;
  bool failed = false;
  const bool com = d.deviceName.find("COM") != std::string::npos;
  if (com) {
    // The index moves only after a successful write, so a retry repeats the failed byte and none
    // before it.
    for (size_t i = 0; i < text.size() && !failed;) {
      if (PrintTraceOn()) {
        PrintStatusMessage("Line:" + NumText(d.lineCounter) + "/" + NumText(static_cast<long>(i + 1)));
      }
      int err = Write(text.substr(i, 1));
      if (err == 0) {
        ++i;
        continue;
      }
      result = DeviceError(err, true);
      if (result != 0) failed = true;
    }
  } else {
    // A retry here sends the whole text again.
    for (;;) {
      int err = Write(text);
      if (err == 0) break;
      result = DeviceError(err, false);
      if (result != 0) {
        failed = true;
        break;
      }
    }
  }
  // Esc is looked for once the line is out, so a stop at this point returns -1 although the line
  // was written.
  if (!failed) result = EscapeTest();
  if (result != 0) SwitchToNul();
  return result;
}
