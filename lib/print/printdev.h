// The print device of a program (LWPRSETP): SetPrinter opens the device of the active printer
// (a port, a serial line, a disk file, or a network queue through its start and end commands),
// sends it the set-up of the printer-control database, and closes it. The state here is shared
// by the printing modules of the program (lines, laser pages, soft fonts).
#pragma once
#include <string>

struct PrintDeviceState {
  int fileNo = 0;             // the numbered file of the open device; 0 = closed
  std::string deviceName;     // as opened: "LPT1:BIN", a COM specification, a file, "NUL", SYSOPEN
  std::string closeCommand;   // the network end command run at close; empty = none
  int printerType = 0;        // positions 3-4 of the active printer slot; 0 until one was opened
  int pitch = 0;              // of the last set-up call
  int lpi = 0;
  long lineCounter = 0;       // lines and time-outs, for traces only
};
PrintDeviceState& PrintDevice();
void ResetPrintDeviceState();

// The questions, messages and windows of printing belong to the user interface above this
// library; the program hands them down at start-up. Without them a question is answered "N"
// (nobody is there to say go on), messages and windows show nothing.
struct PrintUiHooks {
  std::string (*askYesNo)(const std::string& prompt, const std::string& valid,
                          const std::string& defaultAnswer) = nullptr;
  int (*showMessage)(const std::string& text) = nullptr;
  int (*programException)(const std::string& text, int status, const std::string& proc) = nullptr;
  int (*statusMessage)(const std::string& text) = nullptr;
  int (*statusRightMessage)(const std::string& text) = nullptr;
  // A pop-up window: slot 0 opens one (the slot comes back), an open slot closes it.
  void (*window)(int& slot, int top, int bottom, int left, int right, const std::string& title) =
      nullptr;
  void (*frame)(int top, int bottom, int left, int right, const std::string& title) = nullptr;
  void (*text)(int row, int col, const std::string& text) = nullptr;
};
void SetPrintUiHooks(const PrintUiHooks& hooks);
const PrintUiHooks& PrintUi();

// The answer of a yes/no question of printing (the default hook answer when none is installed).
std::string PrintAskYesNo(const std::string& prompt, const std::string& valid,
                          const std::string& defaultAnswer);
int PrintShowMessage(const std::string& text);
int PrintException(const std::string& text, int status, const std::string& proc);
int PrintStatusMessage(const std::string& text);
// The trace level lies in 2300-2399 (the printing traces).
bool PrintTraceOn();

constexpr int kSetPrinterClose = 1;
constexpr int kSetPrinterOpenOnly = 2;
constexpr int kSetPrinterSetupOnly = 3;

// SetPrinter(mode, pitch, lpi, device, opt): see the options above (0 opens when closed and sends
// the set-up). mode "Q" quality, "D" draft, "B" (any case) draft and a page-layout command
// (mode reads "D" afterwards). device: a device or file to print to; empty = the active
// printer's. For a network queue without a start command it comes back as the spool file.
// Result: 0, a run-time error number, or PrintLine's result.
int SetPrinter(std::string& mode, int& pitch, int& lpi, std::string& device, int& opt);

// The device name of a slot's device code (positions 9-10) for printer type type.
std::string PrinterDeviceName(const std::string& code, int type);

// The name the numbered files open for a device name: BASIC's device specifications keep
// their options after the colon ("LPT1:BIN", "COM1:9600,N,8,1"), which only the device itself
// took; the file layer opens "LPT1:" and "COM1:". Other names are returned as they are.
std::string DeviceOpenName(const std::string& name);

// Runs a DOS command line as a child of the command shell. ">NUL" redirections, which the
// DOS shell sent nowhere, go to the host's null device. Returns 0 or a run-time error.
int RunPrintCommand(const std::string& commandLine);

// The module name ("LWPRSETP").
const char* PrintDeviceModule();
