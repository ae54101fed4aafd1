// The character devices DOS found under their reserved names in every directory: NUL, CON,
// PRN, AUX, COM1-COM4 and LPT1-LPT3, with or without an extension ("NUL.DAT" is NUL).
//
// NUL reads nothing and takes everything. CON is the program's standard input and output.
// A port is what its setting names (KELBRY_LPT1 ... KELBRY_COM4; PRN is LPT1 and AUX is COM1, as
// DOS aliased them): an absolute host path, a file written at its end or a character device;
// or "|command", a command run through /bin/sh that receives the bytes on its input (a print
// queue of the host: "|lp -d laser"). A port without a setting (or with one that is neither) is
// not ready.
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

// What a port's failed write means, as a device error code: a port without a setting is not
// ready, a command that has ended is a write fault (its printer went away); -1 when nothing
// more can be told.
int PortFault(const std::string& device);

// Waits for the commands of ports whose descriptors have been closed, so that they have done
// with the bytes they were given. Opening a port does it too; the program's end waits for all.
void ReapPortCommands();

}  // namespace device
