#include "lib/system/sysctl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "platform/dos/basicfile.h"
#include "platform/dos/files.h"
#include "platform/dos/hostinfo.h"
#include "platform/dos/path.h"
#include "platform/keyboard/keyboard.h"
#include "platform/screen/screen.h"

namespace {

const char kModule[] = "LWSYSCIO";       // the workstation control file
const char kOtherModule[] = "LWSYOTHR";  // other managers' control files

SysCtlState& State() {
  static SysCtlState s;
  return s;
}

// The loaded record, always 3000 characters (the state is open to the start-up code).
std::string& Record() {
  auto& r = State().record;
  if (r.size() != static_cast<size_t>(kSysCtlRecordLen)) r.resize(kSysCtlRecordLen, '\0');
  return r;
}

std::string Field10(const std::string& value) {
  std::string v = value.substr(0, kSysCtlFieldWidth);
  v.resize(kSysCtlFieldWidth, ' ');
  return v;
}

bool ValidField(int n) { return n >= 1 && n <= kSysCtlFields; }

size_t FieldOffset(int n) { return static_cast<size_t>(n - 1) * kSysCtlFieldWidth; }

std::string FirstChar(const std::string& s) { return s.empty() ? "" : s.substr(0, 1); }

// The first entry of the current directory that matches pattern, in name order (the host
// keeps no DOS directory order); its 8.3 name as DOS would report it.
std::string FindInCurrentDir(const std::string& pattern) {
  std::vector<std::string> hits;
  for (const std::string& n : dos::WorkingDirFiles()) {
    if (dos::WildMatch(pattern, n)) hits.push_back(dos::Name83(n));
  }
  if (hits.empty()) return "";
  return *std::min_element(hits.begin(), hits.end());
}

// Reads up to 3000 bytes from the first byte of a file into rec; 0 or a run-time error.
int ReadRecord(const std::string& name, int fileNo, std::string& rec) {
  if (int rc = basic::Open(name, fileNo, basic::Mode::Binary, basic::Access::Read,
                           basic::Share::Shared))
    return rc;
  int rc = basic::Get(fileNo, 1, rec);
  int rcClose = basic::Close(fileNo);
  return rc ? rc : rcClose;
}

int WriteRecord(const std::string& name, int fileNo, const std::string& rec) {
  if (int rc = basic::Open(name, fileNo, basic::Mode::Binary, basic::Access::Write,
                           basic::Share::Shared))
    return rc;
  int rc = basic::Put(fileNo, 1, rec);
  int rcClose = basic::Close(fileNo);
  return rc ? rc : rcClose;
}

// Writes rec over the first bytes of a file through a new file renamed over it (the installer
// and the tools rewrite these files; a kill half-way must not leave one short). Bytes beyond the
// record are kept. 0 or a run-time error.
int ReplaceRecord(const std::string& name, const std::string& rec) {
  std::string bytes = rec;
  if (basic::FileExists(name)) {
    int fileNo = basic::FreeFile();
    if (fileNo == 0) return basic::kErrTooManyFiles;
    if (int rc = basic::Open(name, fileNo, basic::Mode::Binary, basic::Access::Read,
                             basic::Share::Shared))
      return rc;
    long len = 0;
    int rc = basic::Lof(fileNo, len);
    if (rc == 0 && len > static_cast<long>(rec.size())) {
      std::string tail(static_cast<size_t>(len) - rec.size(), ' ');
      rc = basic::Get(fileNo, static_cast<long>(rec.size()) + 1, tail);
      bytes += tail;
    }
    int rcClose = basic::Close(fileNo);
    if (rc || rcClose) return rc ? rc : rcClose;
  }
  if (int err = dos::ReplaceFileContent(name, bytes)) return basic::ErrorFromDos(err);
  return 0;
}

int TakeFileNo() {
  int n = basic::FreeFile();
  return n;
}

bool HaveControlFile() {
  LoadSysCtl();
  return State().SysCtlFileNo != 0;
}

std::string F(int n) { return SysCtlFld(n); }

std::string Sep() { return F(18) == "OB" ? "\\" : ""; }

// Loads the other-file cache for full name; errors are trapped and leave blanks.
void LoadOther(const std::string& full) {
  auto& s = State();
  if (!s.otherName.empty() && s.otherName == full) return;
  s.otherName = full;
  s.otherRecord.assign(kSysCtlRecordLen, ' ');
  if (!basic::FileExists(full)) return;
  int fileNo = basic::FreeFile();
  std::string rec = s.otherRecord;
  int rc = fileNo ? ReadRecord(full, fileNo, rec) : basic::kErrTooManyFiles;
  if (rc) {
    TrapModuleError(kOtherModule, rc, 0);
    return;
  }
  s.otherRecord = rec;
}

// The screen that ends a program whose control file failed; kept in one place so that it can
// move onto the screen layer without touching its callers.
[[noreturn]] void ShowFailureScreenAndExit(const std::string& text) {
  scr::Beep();
  scr::Beep();
  int row = 1;  // row 2 of the screen
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    scr::PutText(row++, 0, text.substr(pos, end - pos), 0x07);
    pos = end + 1;
  }
  scr::SetCursor(row - 1, 21);
  // Also on standard error: an unattended run has no screen to read it from.
  fprintf(stderr, "%s\n", text.c_str());
  fflush(stderr);
  // Headless without keys left there is no one to press one; the exit code tells.
  if (!scr::Headless() || kbd::KeyAvailable()) kbd::ReadKey();
  scr::Close();
  basic::CloseAll();
  std::exit(kSysCtlFailureExitCode);
}

}  // namespace

SysCtlState& SysCtl() { return State(); }
void ResetSysCtlState() { State() = SysCtlState{}; }

int LoadSysCtl() {
  auto& s = State();
  if (s.SysCtlFileNo != 0) return 0;
  s.record.assign(kSysCtlRecordLen, '\0');
  std::string wsid = EnvText("WSID");
  // A WSID that is no plain name part would turn the pattern into a wider search.
  if (!wsid.empty() && !dos::IsValidNamePart(wsid)) {
    s.SysCtlFileName.clear();
    return 0;
  }
  s.SysCtlFileName = FindInCurrentDir("??FDSC" + wsid);
  if (s.SysCtlFileName.empty()) return 0;
  int fileNo = TakeFileNo();
  if (fileNo == 0) SysCtlFailure(0, basic::kErrTooManyFiles, 0);
  s.SysCtlFileNo = static_cast<int16_t>(fileNo);
  std::string rec = s.record;
  if (int rc = ReadRecord(s.SysCtlFileName, fileNo, rec)) SysCtlFailure(fileNo, rc, 0);
  s.record = rec;
  return 0;
}

std::string SysCtlFld(int n) {
  LoadSysCtl();
  if (!ValidField(n)) return "";
  return RTrimBlanks(Record().substr(FieldOffset(n), kSysCtlFieldWidth));
}

void SetSysCtlFld(int n, const std::string& value, const std::string& mode) {
  LoadSysCtl();
  if (!ValidField(n)) return;
  auto& s = State();
  Record().replace(FieldOffset(n), kSysCtlFieldWidth, Field10(value));
  if ((mode == "W" || mode == "w") && s.SysCtlFileNo != 0 && !s.SysCtlFileName.empty()) {
    int fileNo = TakeFileNo();
    if (fileNo == 0) SysCtlFailure(s.SysCtlFileNo, basic::kErrTooManyFiles, 0);
    s.SysCtlFileNo = static_cast<int16_t>(fileNo);
    if (int rc = WriteRecord(s.SysCtlFileName, fileNo, s.record)) SysCtlFailure(fileNo, rc, 0);
  }
}

std::string SysCtlHeader() {
  if (!HaveControlFile()) return "";
  return RTrimBlanks(Record().substr(FieldOffset(151), 4 * kSysCtlFieldWidth));
}

int SysCtlFlag139() {
  LoadSysCtl();
  return Record()[FieldOffset(139)] != ' ' ? -1 : 0;
}

std::string OtherSysCtlFld(const std::string& dir, const std::string& code,
                           const std::string& suffix, int n) {
  LoadOther(dir + code + "FDSC" + suffix);
  if (!ValidField(n)) return "";
  return RTrimBlanks(State().otherRecord.substr(FieldOffset(n), kSysCtlFieldWidth));
}

void SetOtherSysCtlFld(const std::string& dir, const std::string& code, const std::string& suffix,
                       int n, const std::string& value) {
  LoadOther(dir + code + "FDSC" + suffix);
  if (!ValidField(n)) return;
  auto& s = State();
  s.otherRecord.replace(FieldOffset(n), kSysCtlFieldWidth, Field10(value));
  int rc = ReplaceRecord(s.otherName, s.otherRecord);
  if (rc) TrapModuleError(kOtherModule, rc, 0);
}

std::string HomeDir() {
  if (!HaveControlFile()) return "";
  return F(52) + ":\\" + F(50) + Sep() + F(51) + "\\";
}

std::string DataDir() {
  if (F(55) == F(52)) return F(55) + ":\\" + F(53) + F(54) + "\\";
  return F(55) + ":" + F(54) + "\\";
}

std::string WorkDir() {
  if (!HaveControlFile()) return "";
  std::string drive = FirstChar(EnvText("WK"));
  if (drive.empty()) drive = F(61);
  if (drive == F(52)) return drive + ":\\" + F(59) + Sep() + F(60) + "\\";
  return drive + ":" + Sep() + F(60) + "\\";
}

std::string SpoolDir() {
  std::string drive = FirstChar(EnvText("JW"));
  if (drive.empty()) drive = F(74);
  if (drive == F(52)) return drive + ":\\" + F(72) + F(73) + "\\";
  return drive + ":" + F(73) + "\\";
}

std::string PrintDir() { return F(103) + ":\\" + F(101) + F(102) + "\\"; }

std::string SysDir() {
  if (!HaveControlFile()) return "";
  if (SysCtlFlag139() == -1) return F(89) + ":\\" + F(87) + F(88) + "\\";
  return HomeDir();
}

std::string TempDir() {
  auto ltrim = [](std::string s) {
    size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
  };
  std::string t = ltrim(EnvText("TMP"));
  if (t.empty()) t = ltrim(EnvText("TEMP"));
  if (!t.empty() && t.size() < 18) return t.back() == '\\' ? t : t + "\\";
  return WorkDir();
}

std::string SysCtlPath65() { return F(67) + ":\\" + F(65) + F(66) + "\\"; }
std::string SysCtlPath81() { return F(83) + ":\\" + F(81) + F(82) + "\\"; }
std::string SysCtlPath68() { return F(70) + ":\\" + F(68) + F(69) + "\\"; }

std::string SysCtlPath56() {
  if (F(58) == F(70)) return F(58) + ":\\" + F(56) + F(57) + "\\";
  return F(58) + ":" + F(57) + "\\";
}

std::string SysCtlDirAt(std::string& drive, int base) {
  if (!HaveControlFile()) return "";
  if (drive.empty()) drive = FirstChar(EnvText("WK"));
  if (drive.empty()) drive = F(base + 2);
  if (drive == F(52)) return drive + ":\\" + F(base) + Sep() + F(base + 1) + "\\";
  return drive + ":" + Sep() + F(base + 1) + "\\";
}

std::string DataDirSlashed() {
  if (F(55) == F(52)) return "/" + F(53) + F(54) + "/" + F(55);
  std::string f54 = F(54);
  return "/" + (f54.size() > 1 ? f54.substr(1, 10) : std::string()) + "/" + F(55);
}

std::string SysCtlFailureText(const std::string& fileName, int fileNo, int err, int line) {
  // The three numbers stand in print zones of 14 columns, each written as STR$ with a
  // trailing blank; a zone that would start past column 80 begins a new line.
  std::string out = std::string("PROGRAM EXCEPTION OCCURED IN ") + kModule + "\n";
  std::string cur = "ERROR PROCESSING SYSTEM CONTROL " + fileName + "/";
  for (int n : {fileNo, err, line}) {
    size_t zone = (cur.size() / 14 + 1) * 14;
    std::string item = NumText(n) + " ";
    if (zone + item.size() > 80) {
      out += cur + "\n";
      cur.clear();
      zone = 0;
    }
    cur.resize(zone, ' ');
    cur += item;
  }
  out += cur + "\n";
  out += "Press any Key to Exit";
  return out;
}

void SysCtlFailure(int fileNo, int err, int line) {
  ShowFailureScreenAndExit(SysCtlFailureText(State().SysCtlFileName, fileNo, err, line));
}
