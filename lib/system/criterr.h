// Critical-error handling for the machine-level file operations: while armed, a device error
// of a platform call is never asked about; it is recorded as a run-time error number and the
// operation goes to its clean-up. DOS error codes are recorded through the same numbering, so
// a caller treats a device error like any other file error.
//
// The resume point of the old handler is ordinary control flow here: CallDos tells its caller
// to go to the clean-up instead of jumping there.
#pragma once
#include <functional>
#include <string>

// Arms the module for one operation: installs the handler (keeping the one in place), clears
// the last error code and the flag. resumePoint: whether the operation has a clean-up that
// CallDos sends it to after a device error.
void ArmCriticalError(bool resumePoint);

// Puts the previous handler back; the last error code stays for the caller to read.
void DisarmCriticalError();

// The outcome of one platform call.
struct DosCallResult {
  int result = 0;       // the call's DOS result as it came back
  bool resume = false;  // a device error occurred and the operation goes to its clean-up
};

// Runs one platform call. Without a device error its result comes back as it is; after one
// the flag is cleared and resume is set when the module was armed with a resume point (else
// the call's failure comes back).
DosCallResult CallDos(const std::function<int()>& call);

// Last error code := the DOS-error translation of code (a DOS-style code of this system).
void RecordDosError(int code);

// Records a DOS error that a platform call returned, by its meaning: the host's device,
// disk-full, sharing and lock errors carry real DOS numbers that this system's DOS-style
// numbering uses for other things, so they are recorded as the run-time errors they are.
void RecordPlatformError(int dosError);

int CritErrorOccurred();  // -1 when the last error code is not 0, else 0
int CritErrorCode();
void SetCritErrorCode(int& code);

// The two translations: a device error code (13 and above as 13) and a DOS-style code (33 and
// above as 33) to the run-time error recorded.
int TranslateCriticalCode(int deviceCode);
int TranslateDosCode(int dosCode);

// Refinements of DOS code 5 (access denied), each returning the code to record.
// extended is the DOS error the platform reported for the failed call.
int RefineCreateError(int code, const std::string& fileName);
int RefineMkdirError(int code, const std::string& name);
int RefineShareError(int code, int extended);
int RefineLockError(int code, int extended);

// Program start-up: not armed, no error recorded.
void ResetCriticalError();
