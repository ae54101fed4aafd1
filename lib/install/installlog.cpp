/*
 * Converts between the fixed-width lines of the install log and records, and reads or rewrites the
 * log through them. UpdateInstallLog and GetManDrives both start from LoadInstallLog; the first
 * writes the whole list to a second file and swaps it in, the second picks drive letters out of
 * two entries. The directory comes from the environment variable QVP at each call.
 */
#include "lib/install/installlog.h"

#include "lib/system/fileattr.h"
#include "lib/system/guard.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/exception.h"
#include "platform/dos/basicfile.h"
#include "platform/dos/dirs.h"

namespace {

constexpr char kNewLogName[] = "INSTALL.NEW";

std::string Field(const std::string& text, std::size_t width) {
  std::string f = text.substr(0, width);
  f.resize(width, ' ');
  return f;
}

std::string Product() {
  // Adds the backslash QVP may lack, so that a file name can follow: "C:\QV" becomes "C:\QV\". An
  // empty QVP stays empty, which leaves a bare file name.
  std::string p = EnvText("QVP");
  if (!p.empty() && p.back() != '\\') p += '\\';
  return p;
}

}  // namespace

// The widths 2 + 65 + 2 + 20 + 4 + 12 make 105, and CR LF brings them to kInstallLogRecordLen.
// Reads find entry i by that length, so a changed width also means changing the constant and the
// offsets in UnpackInstallLogRecord.
std::string PackInstallLogRecord(const InstallLogRecord& r) {
  return Field(r.code, 2) + Field(r.location, 65) + Field(r.taxYear, 2) + Field(r.command, 20) +
         Field(r.field11, 4) + Field(r.filler, 12) + "\r\n";
}

InstallLogRecord UnpackInstallLogRecord(const std::string& line) {
  // Padding to the full length first keeps the substr offsets in range for a short line; substr
  // throws when it starts past the end.
  std::string l = Field(line, kInstallLogRecordLen);
  InstallLogRecord r;
  r.code = l.substr(0, 2);
  r.location = l.substr(2, 65);
  r.taxYear = l.substr(67, 2);
  r.command = l.substr(69, 20);
  r.field11 = l.substr(89, 4);
  r.filler = l.substr(93, 12);
  return r;
}

std::string InstallLogPath() { return Product() + kInstallLogName; }

int LoadInstallLog(std::vector<InstallLogRecord>& records, int& count, int capacity) {
  records.clear();
  count = 0;
  std::string path = InstallLogPath();
  if (!basic::FileExists(path)) return basic::kErrFileNotFound;
  int fileNo = basic::FreeFile();
  int err = basic::Open(path, fileNo, basic::Mode::Random, basic::Access::Read,
                        basic::Share::Shared, kInstallLogRecordLen);
  if (err != 0) {
    WriteErrorTrace(kInstallLogModule, 0, err);
    return 0;
  }
  long length = 0;
  basic::Lof(fileNo, length);
  // Whole records only: 250 bytes give 2 entries and the last 36 bytes are left out.
  long n = std::min<long>(length / kInstallLogRecordLen, capacity);
  for (long i = 1; i <= n; ++i) {
    std::string rec;
    err = basic::Get(fileNo, i, rec);
    if (err != 0) {
      WriteErrorTrace(kInstallLogModule, 0, err);
      continue;
    }
    records.push_back(UnpackInstallLogRecord(rec));
  }
  basic::Close(fileNo);
  count = static_cast<int>(records.size());
  return 0;
}

void SetFileAttrib(const std::string& fileName, int attr) {
  int a = attr;
  int rc = FileAttr(fileName, a, 1);
  if (rc != 0) Trace().LastDosError = rc;
}

int UpdateInstallLog(const InstallLogRecord& rec) {
  return Guarded(kInstallLogModule, [&](int& status) {
    std::vector<InstallLogRecord> list;
    int count = 0;
    // Every entry is kept, also beyond what a reader's list holds.
    int st = LoadInstallLog(list, count, 1 << 20);
    if (st != 0 && st != basic::kErrFileNotFound) {
      status = st;
      return;
    }
    std::string text;
    bool found = false;
    for (InstallLogRecord& r : list) {
      // Codes read from the log have two characters, so rec.code must have that width to match. A
      // match is replaced where it stands, which keeps the order of the log.
      if (r.code == rec.code) {
        InstallLogRecord code = rec;
        code.code = r.code;
        r = code;
        found = true;
      }
      text += PackInstallLogRecord(r);
    }
    if (!found) text += PackInstallLogRecord(rec);
    std::string path = InstallLogPath();
    std::string fresh = Product() + kNewLogName;
    // Binary mode does not shorten an existing file, so a longer leftover would keep its tail
    // behind the new text.
    basic::Kill(fresh);
    int fileNo = basic::FreeFile();
    status = basic::Open(fresh, fileNo, basic::Mode::Binary, basic::Access::Write);
    if (status == 0) status = basic::Put(fileNo, 1, text);
    int cst = basic::Close(fileNo);
    // The first error wins: a failed close counts only when open and write went well, and any
    // error keeps the old log in place.
    if (status == 0) status = cst;
    if (status == 0) {
      int rc = dos::ReplaceFile(fresh, path);
      status = rc == 0 ? 0 : basic::ErrorFromDos(rc);
    }
    if (status != 0) {
      basic::Kill(fresh);
      return;
    }
    SetFileAttrib(path, kAttrReadOnlyBit);
  });
}

int GetManDrives(ManagerDrives& drives) {
  std::vector<InstallLogRecord> records;
  int count = 0;
  const std::string dir = EnvText("QVP");
  int st = LoadInstallLog(records, count, 1 << 20);
  // After the screen the list is empty, so hendrel and jorvath keep the values the caller passed
  // in and only product is set.
  if (st != 0) ProgramException("Error Reading: " + dir + kInstallLogName, st, "Safekeep:GetManDrives");
  for (const InstallLogRecord& r : records) {
    if (r.code == "HN") drives.hendrel = r.location.substr(0, 1);
    if (r.code == "JR") drives.jorvath = r.location.substr(0, 1);
  }
  drives.product = dir.substr(0, 1);
  return st;
}
