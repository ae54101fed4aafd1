/*
 * Turns device errors and DOS error codes into run-time error numbers held in one shared state. An
 * operation arms the module, makes its platform calls through CallDos, disarms and then reads the
 * recorded code. A device error reaches Handler during a call; Handler stores the number and
 * raises a flag that CallDos consumes. The Refine functions only choose a more precise DOS-style
 * code, which the caller still has to record.
 */
#include "lib/system/criterr.h"

#include "platform/device/critical_error.h"
#include "platform/dos/files.h"
#include "platform/dos/path.h"

namespace {

// The platform stands in for DOS 5: the extended error is always there.
constexpr int kDosMajorVersion = 5;

// previous has meaning only while armed is true. critical concerns a single call, while lastError
// outlives disarming and is cleared by the next arming.
struct CriticalErrorState {
  bool armed = false;
  bool resumePoint = false;
  device::CriticalHandler previous = nullptr;
  int dosMajor = 0;
  int lastError = 0;
  bool critical = false;
};

CriticalErrorState& State() {
  static CriticalErrorState s;
  return s;
}

// Extended error to the code this system records: sharing violation 31, lock violation 30;
// anything else counts as access denied.
int ExtendedToCode(int extended) {
  if (extended == dos::kDosSharingViolation) return 31;
  if (extended == dos::kDosLockViolation) return 30;
  return dos::kDosAccessDenied;
}

// Sharing and lock violations are told apart by the extended error and pass through both
// translations: a sharing violation becomes 31 and is recorded as 86, a lock violation becomes 30
// and then 85.
void Handler(const device::CriticalError& err) {
  auto& st = State();
  if (st.dosMajor >= 3 && (err.extendedError == dos::kDosSharingViolation ||
                           err.extendedError == dos::kDosLockViolation))
    RecordDosError(ExtendedToCode(err.extendedError));
  else
    st.lastError = TranslateCriticalCode(err.code);
  st.critical = true;
}

}  // namespace

void ArmCriticalError(bool resumePoint) {
  auto& st = State();
  device::CriticalHandler old = device::SetCriticalHandler(&Handler);
  // Arming twice keeps the handler of before the first arming.
  if (!st.armed) st.previous = old;
  st.armed = true;
  st.resumePoint = resumePoint;
  st.dosMajor = kDosMajorVersion;
  st.lastError = 0;
  st.critical = false;
}

void DisarmCriticalError() {
  auto& st = State();
  if (!st.armed) return;
  device::SetCriticalHandler(st.previous);
  st.previous = nullptr;
  st.armed = false;
  st.resumePoint = false;
}

DosCallResult CallDos(const std::function<int()>& call) {
  DosCallResult r;
  r.result = call();
  auto& st = State();
  // The flag is cleared here so that one device error cannot send a later, successful call to the
  // clean-up.
  if (st.critical) {
    st.critical = false;
    r.resume = st.resumePoint;
  }
  return r;
}

int TranslateCriticalCode(int deviceCode) {
  // A code outside the table on either side uses the last entry: -1 and 20 both give 127, while 2
  // gives 71.
  static const int kTable[14] = {70, 68, 71, 57, 57, 57, 57, 72, 57, 27, 25, 57, 57, 127};
  if (deviceCode < 0) deviceCode = 13;
  return kTable[deviceCode > 13 ? 13 : deviceCode];
}

int TranslateDosCode(int dosCode) {
  static const int kTable[34] = {0,   127, 53, 76, 78, 75, 52, 127, 127, 127, 127, 127,
                                 127, 127, 127, 77, 75, 74, 53, 64,  58,  61,  67,  62,
                                 80,  81,  82, 83, 84, 73, 85, 86,  87,  127};
  if (dosCode < 0) dosCode = 33;
  return kTable[dosCode > 33 ? 33 : dosCode];
}

void RecordDosError(int code) { State().lastError = TranslateDosCode(code); }

void RecordPlatformError(int dosError) {
  auto& st = State();
  // Device errors take the device table and the rest the DOS table, so disk full goes in as 21 and
  // is recorded as 61.
  switch (dosError) {
    case dos::kDosWriteProtect: st.lastError = TranslateCriticalCode(device::kCritWriteProtected); break;
    case dos::kDosNotReady: st.lastError = TranslateCriticalCode(device::kCritNotReady); break;
    case dos::kDosWriteFault: st.lastError = TranslateCriticalCode(device::kCritWriteFault); break;
    case dos::kDosReadFault: st.lastError = TranslateCriticalCode(device::kCritReadFault); break;
    case dos::kDosGeneralFailure: st.lastError = TranslateCriticalCode(device::kCritGeneralFailure); break;
    case dos::kDosSharingViolation: case dos::kDosLockViolation:
      RecordDosError(ExtendedToCode(dosError));
      break;
    case dos::kDosDiskFull: RecordDosError(21); break;
    case dos::kDosFileExists: RecordDosError(20); break;
    default: RecordDosError(dosError); break;
  }
}

int CritErrorOccurred() { return State().lastError != 0 ? -1 : 0; }
int CritErrorCode() { return State().lastError; }
void SetCritErrorCode(int& code) { State().lastError = code; }

int RefineCreateError(int code, const std::string& fileName) {
  if (code != dos::kDosAccessDenied) return code;
  int attr = 0;
  // Access denied for a name whose attributes cannot be read is taken as no room for a new entry;
  // 22 is later recorded as 67.
  if (dos::GetAttributes(fileName, attr) != 0) return 22;  // the directory is full
  if (attr & dos::kAttrReadOnly) return 32;
  return code;
}

int RefineMkdirError(int code, const std::string& name) {
  if (code != dos::kDosAccessDenied) return code;
  int attr = 0;
  // If the name can be found, the refusal means it already exists: 20, recorded as 58.
  return dos::GetAttributes(name, attr) == 0 ? 20 : code;
}

int RefineShareError(int code, int extended) {
  if (code != dos::kDosAccessDenied || kDosMajorVersion < 3) return code;
  return ExtendedToCode(extended);
}

int RefineLockError(int code, int extended) {
  // Unlike the other refinements, this one does not require access denied: code 1 becomes 29, and
  // any other code is judged by the extended error alone.
  if (code == 1) return 29;
  return ExtendedToCode(extended);
}

void ResetCriticalError() {
  // Disarming must come first, since clearing the state would lose the previous handler and leave
  // Handler installed.
  DisarmCriticalError();
  State() = CriticalErrorState{};
}
