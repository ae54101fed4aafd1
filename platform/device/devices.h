// The character devices DOS found under their reserved names in every directory: NUL, CON,
// PRN, AUX, COM1-COM4 and LPT1-LPT3, with or without an extension ("NUL.DAT" is NUL).
//
// NUL reads nothing and takes everything. CON is the program's standard input and output.
// A port is the host file its setting names (KELBRY_LPT1 ... KELBRY_COM4; PRN is LPT1 and AUX
// is COM1, as DOS aliased them), written at its end; a port without a setting (or with one that
// is not an absolute host path) is not ready.
#pragma once
#include <string>

namespace device {

// The device a name's base (before any dot, upper case, trailing blanks dropped) reserves:
// "NUL", "CON", "LPT1", "COM1", ... (PRN gives LPT1, AUX COM1); "" for an ordinary name.
std::string DeviceOfName(const std::string& base);

// Opens a device (as DeviceOfName gives it) for a file call: flags are the host access mode
// (O_RDONLY, O_WRONLY or O_RDWR). The descriptor is close-on-exec. Returns 0 and fd, or the DOS
// error: a port without a setting raises "not ready" as a critical error for the device first;
// reading a printer port is refused with 5.
int OpenDevice(const std::string& device, int flags, int& fd);

}  // namespace device
