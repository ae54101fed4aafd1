/*
 * Carries out one installer operation per run: changing file attributes, setting up or removing a
 * state or module, merging check lists, or reading and writing a drive field. RunSetupCommand
 * splits the command line, picks the operation and turns its result into an exit code. Control
 * fields are reached through MasterFld and SetMasterFld, list files through the functions of
 * dcfile.h, and text lists are read whole and replaced whole. Failures of field writes are
 * gathered in the shared ToolError, which most steps clear on entry, so it has to be read before
 * the next step starts.
 */
#include "programs/setupmod/setupops.h"

#include <cstdio>
#include <vector>

#include "lib/system/dosfile.h"
#include "lib/system/fileattr.h"
#include "lib/system/filesearch.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"
#include "platform/dos/files.h"
#include "programs/setupmod/dcfile.h"
#include "programs/setupmod/tables.h"
#include "programs/setupmod/tokenize.h"

namespace {

constexpr int kFldFirstDrive = 52;
constexpr int kFldHomeDir = 50;
constexpr int kFldRegistrationFlag = 19;
constexpr int kFldSecondLocationDrive = 67;
constexpr int kDosFileNotFound = 53;
// The longest command tail DOS passes to a program.
constexpr size_t kMaxCommandLine = 126;
constexpr int kErrLineTableFull = 9;
constexpr size_t kCrcEntryWidth = 64;

// These choose which control file of a code is meant. The update file is only read; its fields are
// copied into the master.
const char kMaster[] = "TL";
const char kUpdate[] = "NW";

void Enter(const char* proc) {
  Trace().ProcTraceName = std::string(kSetupTraceName) + "/" + proc;
  if (Trace().TraceLevel > 0) ProcTrace();
}

// What the program's own handler does with a run-time error a step left untrapped.
void Trap(int err) {
  if (err == 0) return;
  Setup().ToolError = err;
  TrapModuleError(kSetupTraceName, err, 0);
}

// Brings a field to its full width, so callers can index any of its characters, even when the
// field was read as empty.
std::string Field10(const std::string& s) {
  std::string v = s.substr(0, kSysCtlFieldWidth);
  v.resize(kSysCtlFieldWidth, ' ');
  return v;
}

std::string MasterFld(const std::string& dir, const std::string& code, int n) {
  return Field10(OtherSysCtlFld(dir, code, kMaster, n));
}

// A field of the master control file; a failed write reaches ToolError.
void SetMasterFld(const std::string& dir, const std::string& code, int n, const std::string& v) {
  // Cleared first so that an older error is not taken for one of this write. A successful write
  // leaves ToolError alone, so after a series of calls an earlier failure is still visible.
  Trace().LastRunTimeError = 0;
  SetOtherSysCtlFld(dir, code, kMaster, n, Field10(v));
  if (Trace().LastRunTimeError) Setup().ToolError = Trace().LastRunTimeError;
}

// A is 65 in ASCII, so drive A gives 1 and C gives 3.
int DriveNumber(const std::string& field) {
  return static_cast<unsigned char>(Field10(field)[0]) - 64;
}

bool Blank(const std::string& s) { return RTrimBlanksAndZeros(s).empty(); }

std::string Upto(const std::string& s, size_t n) { return s.substr(0, std::min(n, s.size())); }

// The lines of a text file; 0 or a run-time error (53 when it does not exist).
int ReadLines(const std::string& name, std::vector<std::string>& lines) {
  lines.clear();
  int fileNo = 0, mode = 0x4001, recLen = 4096;
  std::string n = name;
  if (int rc = OpenCloseDOSFile(kDosFileOpen, fileNo, n, mode, recLen, kDosFileMustExist)) return rc;
  int rc = 0;
  for (;;) {
    bool atEnd = false;
    if ((rc = basic::Eof(fileNo, atEnd)) || atEnd) break;
    std::string line;
    if ((rc = basic::LineInput(fileNo, line))) break;
    lines.push_back(line);
  }
  // The file is closed after a failed read too, and the read's error is the one returned.
  int rcClose = OpenCloseDOSFile(kDosFileClose, fileNo, n, mode, recLen, 0);
  return rc ? rc : rcClose;
}

// A text file's new content, written through a new file renamed over it; 0 or a run-time error.
int ReplaceLines(const std::string& name, const std::vector<std::string>& lines) {
  std::string bytes;
  // Each line gets its own line end, the last one included.
  for (const std::string& l : lines) bytes += l + "\r\n";
  int err = dos::ReplaceFileContent(name, bytes);
  return err ? basic::ErrorFromDos(err) : 0;
}

// A message box of a bad command line, also on standard error: the installer runs the tool
// unattended and may have no screen to read it from.
void CommandLineMessage(const std::string& text) {
  std::string plain = text;
  for (char& c : plain)
    if (c == '|') c = '\n';
  std::fprintf(stderr, "%s\n", plain.c_str());
  ShowMessage(text);
}

// A file that is not there counts as deleted.
int DeleteIfThere(const std::string& name) {
  if (!basic::FileExists(name)) return 0;
  return basic::Kill(name);
}

}  // namespace

SetupState& Setup() {
  static SetupState s;
  return s;
}
void ResetSetupState() { Setup() = SetupState{}; }

// Clears or sets attributes on the files matching fileSpec. An op that is not listed, such as the
// plain "-" used by the other steps, acts as "-R". Returns 53 without a message when nothing
// matches, because several callers treat that as normal.
int DoAttribs(const std::string& op, const std::string& fileSpec) {
  Enter("DoAttribs");
  int which = op == "+R" ? 1 : op == "-H" ? 2 : op == "+H" ? 3 : 0;
  // The search includes hidden files; otherwise a hidden file would be reported as missing.
  int status = FindFirst(fileSpec, kAttrHiddenBit);
  if (status == 1002 || status == 1003 || status == 1018) {
    status = kDosFileNotFound;  // no file matches (its folder may be missing too)
  } else {
    status = SetRAttrs(fileSpec, which);
  }
  // Statuses 1002 to 1005 coming from SetRAttrs count as done and are returned as 0.
  if (status >= 1002 && status <= 1005) status = 0;
  if (status != 0 && status != kDosFileNotFound)
    ProgramException("Error Completing ATTRIB " + op + ",file=" + fileSpec, status,
                     "SETUPMOD/DoAttribs");
  // This also wipes an error recorded before the call, so a caller that needs ToolError must read
  // it first.
  Setup().ToolError = 0;
  return status;
}

// Adds a state or module to the list file, creating the file if needed. The name stored comes from
// the setup tables, so an id they do not hold is refused.
int UpdateDC(const std::string& dir, const std::string& code, const std::string& id) {
  Enter("UpdateDC");
  Setup().ToolError = 0;
  const std::string suffix = RTrimBlanks(MasterFld(dir, code, kFldFileSuffix));
  std::string name = dir + code + "FDDC" + suffix;
  // The read-only attribute has to go before the file is opened for writing.
  DoAttribs("-", name);
  int fileNo = 0;
  int status = OpenDCFile(fileNo, name, kDCOpenUpdate);
  if (status == kDosFileNotFound) {
    // A new list: written whole before it is opened, so that no empty file is ever left.
    int err = dos::ReplaceFileContent(name, std::string(kDCHeadLength, ' '));
    status = err ? basic::ErrorFromDos(err) : OpenDCFile(fileNo, name, kDCOpenUpdate);
    // The missing file was expected, so an error noted for it must not be taken for a failure of
    // the tool.
    Setup().ToolError = 0;
  }
  int failure = 0;
  if (status != 0) {
    ProgramException("Error opening State/Module file:" + dir + code + "FDDC" + suffix, status,
                     "SETUPMOD/UpdateDC");
    failure = status;
  } else {
    const SetupTables& t = Tables();
    size_t row = 0;
    bool matched = false;
    // The length decides the kind: a 4-character id is a module, whose code is its last two
    // characters. For "MI01" the table is searched for "01", while the entry is stored under the
    // whole id.
    if (id.size() == kModuleIdWidth) {
      // The row is counted up once more after the match, so the matching entry is row - 1 and row
      // is its 1-based number for the message below.
      for (; row < t.ModuleTable.size() && !matched; ++row)
        matched = t.ModuleTable[row].code == id.substr(2);
      status = matched ? AddDCModule(fileNo, id, t.ModuleTable[row - 1].name) : -1;
    } else {
      for (; row < t.StateTable.size() && !matched; ++row)
        matched = !Blank(id) && t.StateTable[row].code == id;
      status = matched ? AddDCState(fileNo, id, t.StateTable[row - 1].name) : -1;
    }
    // Without a match the number shown is one past the end: 6 for a table of 5 rows.
    if (!matched) ++row;
    if (status != 0) {
      ProgramException("Error updating DC List:" + id + NumText(static_cast<long>(row)), status,
                       "SETUPMOD/UpdateDC");
      failure = -1;
    }
  }
  // The file is closed after a failed update as well; the close status matters only when nothing
  // failed before.
  if (fileNo != 0) status = OpenDCFile(fileNo, name, kDCClose);
  return failure ? failure : status;
}

// What happens depends on kind and type: "R" with "P" registers, a kind starting with "U" with "P"
// takes over an update, and with "L" it only asks for a drive. Other combinations change no
// fields.
int InstallModule(const std::string& code, const std::string& id, const std::string& kind,
                  const std::string& type, const std::string& dir, const std::string& flag) {
  Enter("InstallModule");
  const std::string drive = dir.substr(0, 1);
  int status = DoAttribs("-", dir + code + "FDSCTL.");
  // A control file that does not exist yet is no reason to stop.
  if (status == kDosFileNotFound) status = 0;
  Setup().ToolError = 0;
  const bool update = !kind.empty() && kind[0] == 'U';
  if (kind == "R" && type == "P") {
    if (id == "FD") {
      SetMasterFld(dir, code, kFldRegistrationFlag, flag == "Y" ? "100" : "000");
      SetMasterFld(dir, code, kFldFirstDrive, drive);
      SetMasterFld(dir, code, kFldDataDrive, " ");
      for (int n : {58, 61, 64, 67, 74, 77, 80, 83, 86, 89, 92, 95}) SetMasterFld(dir, code, n, drive);
      status = Setup().ToolError;
    } else {
      status = UpdateDC(dir, code, id);
    }
  } else if (update && type == "P") {
    auto copy = [&](int n) { SetMasterFld(dir, code, n, Field10(OtherSysCtlFld(dir, code, kUpdate, n))); };
    for (int n : {1, 5, 7, 11, 13, 127}) copy(n);
    // These fields are merged character by character: a blank in the update keeps the master's
    // character. Master "AB" with update " C" becomes "AC".
    for (int n = 131; n <= 138; ++n) {
      std::string nw = Field10(OtherSysCtlFld(dir, code, kUpdate, n));
      std::string tl = MasterFld(dir, code, n);
      for (size_t i = 0; i < tl.size(); ++i)
        if (nw[i] != ' ') tl[i] = nw[i];
      SetMasterFld(dir, code, n, tl);
    }
    copy(16);
    for (int n = 140; n <= 149; ++n) copy(n);
    status = Setup().ToolError;
    if (kind != "UTL") {
      MergeCRCFiles(code, Upto(id, 2), "P", dir);
      status = Setup().ToolError;
    }
    // Module "00" gets no entry in the list file, nor does an id that is not 4 characters long.
    if (id.size() == 4 && id.substr(2, 2) != "00") status = UpdateDC(dir, code, id);
  } else if (update && type == "L") {
    // The result is a drive number, so it must bypass the last line, which would turn it into a
    // failure code.
    return DriveNumber(MasterFld(dir, code, kFldSecondLocationDrive));
  }
  return status != 0 ? kSetupFailed : 0;
}

// Works in two parts: the entry leaves the state or module list first, then the matching lines
// leave a text list in the home directory. An error in the first part, once the file is open, does
// not keep the second from running.
int UnInstallModule(const std::string& code, const std::string& id, const std::string& dir) {
  Enter("UnInstallModule");
  Setup().ToolError = 0;
  const std::string suffix = RTrimBlanks(MasterFld(dir, code, kFldFileSuffix));
  const std::string home = RTrimBlanks(MasterFld(dir, code, kFldHomeDir));
  std::string name = dir + code + "FDDC" + suffix;
  DoAttribs("-", name);
  Setup().ToolError = 0;
  int fileNo = 0;
  int status = OpenDCFile(fileNo, name, kDCOpenUpdate);
  if (status != 0) {
    ProgramException("Error Opening " + name + " for uninstall", status, "SETUPMOD/UnInstallModule");
    return kSetupFailed;
  }
  std::vector<std::string> ids, names;
  const bool module = id.size() == kModuleIdWidth;
  status = module ? GetDCModuleList(fileNo, ids, names) : GetDCStateList(fileNo, 0, ids, names);
  if (status == 0) {
    for (size_t k = 0; k < ids.size(); ++k) {
      if (ids[k] == id) {
        // Emptying the id is enough to delete the entry, because the Put functions leave out blank
        // ones.
        ids[k].clear();
        names[k].clear();
        // Nothing removed, nothing written: the file stays as it was.
        status = module ? PutDCModuleList(fileNo, ids, names) : PutDCStateList(fileNo, ids, names);
        break;
      }
    }
  } else if (status == -1) {
    status = 0;  // an empty list: nothing to remove
  }
  int rcClose = OpenDCFile(fileNo, name, kDCClose);
  if (status == 0) status = rcClose;

  // Built on the drive of dir: with dir C:\X\, home VX, code PN and suffix A1 the file is
  // C:\VX\PNAXA100.
  const std::string list = dir.substr(0, 2) + "\\" + home + "\\" + code + "AX" + suffix.substr(0, 1) + "100.";
  const std::string temp = list + "TMP";
  DoAttribs("-", list + "*");
  if (int rc = DeleteIfThere(temp)) Trap(rc);
  Setup().ToolError = 0;
  if (basic::FileExists(list)) {
    std::vector<std::string> lines, kept;
    int rc = ReadLines(list, lines);
    if (rc) {
      ProgramException("Error Opening " + temp + " or " + list + " during UnInstall", rc,
                       "SETUPMOD/UnInstallModule");
      status = rc;
    } else {
      // The key is 6 characters wide, so a 2-character id is filled up with two blanks to the
      // width of a 4-character one.
      const std::string key = code + id + (id.size() == 2 ? "  " : "");
      for (const std::string& l : lines) {
        const std::string t = RTrimBlanksAndZeros(l);
        // The key stands in characters 7 to 12 of a line. Shorter lines have no key and are kept;
        // empty lines are dropped.
        if (!t.empty() && (t.size() < 7 ? "" : t.substr(6, 6)) != key) kept.push_back(t);
      }
      // With no change there is no rewrite. Trimmed line ends and dropped empty lines count as a
      // change too.
      if (kept != lines && (rc = ReplaceLines(list, kept))) {
        ProgramException("Error Opening " + temp + " or " + list + " during UnInstall", rc,
                         "SETUPMOD/UnInstallModule");
        status = rc;
      }
    }
  }
  return status != 0 ? kSetupFailed : 0;
}

// Merges the update list into the standing one: a line in the update replaces the old line with
// the same first word. Without an update file there is nothing to do and the result is 0.
int MergeCRCFiles(const std::string& code, const std::string& id, const std::string& selector,
                  const std::string& dir) {
  Enter("MergeCRCFiles");
  Setup().ToolError = 0;
  const std::string letter = selector == "P" ? "R" : "L";
  const std::string update = dir + code + "WK" + letter + "CRC.";
  const std::string list = dir + code + id + letter + "CRC";
  if (!basic::FileExists(update)) return 0;
  std::vector<std::string> old;
  int status = ReadLines(list, old);
  if (status) {
    ProgramException("Error opening CRC file for update:" + list, status, "SETUPMOD/MergeCRCFiles");
    return kSetupFailed;
  }
  size_t limit = 500;
  long length = 0;
  {
    int fileNo = 0, mode = 0x4120, recLen = 0;
    std::string n = list;
    if (OpenCloseDOSFile(kDosFileOpen, fileNo, n, mode, recLen, kDosFileMustExist) == 0) {
      basic::Lof(fileNo, length);
      OpenCloseDOSFile(kDosFileClose, fileNo, n, mode, recLen, 0);
    }
  }
  // The limit grows with the file: 56000 bytes allow 1000 + 64 = 1064 lines. If the length could
  // not be read, it stays at 500.
  if (length > 58) limit = static_cast<size_t>(length / 56) + 64;
  std::vector<std::string> table;
  for (const std::string& l : old) {
    // A line starting with "0" marks the end, and what follows it is not carried over.
    if (!l.empty() && l[0] == '0') break;
    std::string e = l.substr(0, kCrcEntryWidth);
    e.resize(kCrcEntryWidth, ' ');
    table.push_back(e);
  }
  if (table.size() > limit) {
    // More lines than the table holds: the list is left as it is rather than cut.
    ProgramException("Error closing/reading CRC file for update:" + list, kErrLineTableFull,
                     "SETUPMOD/MergeCRCFiles");
    return kSetupFailed;
  }
  std::vector<std::string> lines;
  if ((status = ReadLines(update, lines))) {
    ProgramException("Error opening CRC update file:" + update, status, "SETUPMOD/MergeCRCFiles");
    return kSetupFailed;
  }
  std::vector<std::string> merged;
  for (const std::string& l : lines) {
    if (!l.empty() && l[0] == '0') break;
    const size_t p = l.find(' ');
    // The key runs up to and including the first blank. With the blank, "AB " does not match an
    // entry that starts "ABC ".
    if (p != std::string::npos && p > 0) {
      for (std::string& e : table) {
        if (e.compare(0, p + 1, l, 0, p + 1) == 0) {
          // The old entry is blanked, not erased, and the loop further down skips blank ones.
          e.assign(kCrcEntryWidth, ' ');
          break;
        }
      }
    }
    // Update lines go in front, whole; the old entries that were not replaced follow in their
    // former order.
    merged.push_back(l);
  }
  for (const std::string& e : table)
    if (!Blank(e)) merged.push_back(RTrimBlanksAndZeros(e));
  // Writes the end mark at which the next merge stops reading.
  merged.push_back("0");
  if ((status = ReplaceLines(list, merged))) {
    ProgramException("Error completing new CRC file:" + list, status, "SETUPMOD/MergeCRCFiles");
    return kSetupFailed;
  }
  // The update goes only once the merged list stands, so an interrupted merge can run again.
  if ((status = DeleteIfThere(update))) {
    ProgramException("Error closing WK or writing new CRC file:" + update + "|" + list, status,
                     "SETUPMOD/MergeCRCFiles");
    return kSetupFailed;
  }
  return 0;
}

namespace {

// The field number of "G" and "S"; 0 when the master control file does not exist.
int DriveFieldNumber(const std::string& dir, const std::string& code, const std::string& n) {
  Trace().ProcTraceName = "SETUPMOD/GetSCDrive";
  if (Trace().TraceLevel > 0) ProcTrace();
  // Besides testing for the file, the call clears its read-only attribute, which SetSCDrive needs
  // for its write.
  int field = DoAttribs("-", dir + code + "FDSCTL.") == kDosFileNotFound ? 0 : TraceNumber(n);
  Setup().ToolError = 0;
  return field;
}

}  // namespace

int GetSCDrive(const std::string& dir, const std::string& code, const std::string& n) {
  int field = DriveFieldNumber(dir, code, n);
  // Covers both a missing control file and an item that gives no positive field number.
  if (field <= 0) return kSetupFailed;
  return DriveNumber(MasterFld(dir, code, field));
}

int SetSCDrive(const std::string& dir, const std::string& code, const std::string& n,
               const std::string& value) {
  int field = DriveFieldNumber(dir, code, n);
  if (field <= 0) return kSetupFailed;
  SetMasterFld(dir, code, field, value);
  return 0;
}

int RunSetupCommand(const std::string& rawLine) {
  Setup().ToolError = 0;
  if (Trace().TraceLevel >= kTraceErrors) StatusMessage("Entering proc:" + std::string(kSetupTraceName) + rawLine);
  std::string text = UpperAscii(rawLine);
  std::vector<std::string> items;
  // Tokenize stands first so that it runs for an overlong line as well.
  const bool fits = Tokenize(text, ",", items) && rawLine.size() <= kMaxCommandLine;
  // Counts from 1 and gives an empty string for an item that was left out, so optional items need
  // no test of their own.
  auto item = [&](size_t i) { return i <= items.size() ? items[i - 1] : std::string(); };
  const std::string op = item(1);
  const bool attribOp = !op.empty() && (op[0] == '+' || op[0] == '-');
  // An attribute operation needs only a file specification; the others need at least directory,
  // code and id.
  if (!fits || items.size() < 2 || (!attribOp && items.size() < 4)) {
    CommandLineMessage("Invalid command line passed|" + rawLine);
    return kSetupBadCommandLine;
  }
  std::string dir = item(2);
  // Later names are built by plain joining, so the directory must end in a backslash. An attribute
  // operation has a file specification here, which must stay as given.
  if (!attribOp && dir.back() != '\\') dir += "\\";
  // Has to run before the operations, since UpdateDC looks up its names in these tables.
  FillArrays();
  // Only "I", "G" and "-R" put their result in rc; the other valid operations end with 0.
  int rc = 0;
  if (op == "I") {
    rc = InstallModule(item(3), item(4), item(5), item(6), dir, item(7));
  } else if (op == "U") {
    UnInstallModule(item(3), item(4), dir);
  } else if (op == "C") {
    MergeCRCFiles(item(3), item(4), item(6), dir);
  } else if (op == "G") {
    rc = GetSCDrive(dir, item(3), item(5));
  } else if (op == "S") {
    SetSCDrive(dir, item(3), item(5), item(6));
  } else if (op == "+R" || op == "+H" || op == "-H") {
    DoAttribs(op, item(2));
  } else if (op == "-R") {
    rc = DoAttribs(op, item(2));
    // For the installer, no matching file is as good as a file already writable.
    if (rc == kDosFileNotFound) rc = 0;
  } else {
    CommandLineMessage(std::string(kSetupTraceName) + ": Invalid operation code:'" + op + "'|" + rawLine);
    rc = kSetupBadCommandLine;
  }
  if (Trace().TraceLevel >= kTraceErrors) StatusMessage("Exiting proc:" + std::string(kSetupTraceName) + NumText(rc));
  int fileNo = 0, mode = 0, recLen = 0;
  std::string none;
  // Closes whatever an operation left open, after failures too.
  OpenCloseDOSFile(kDosFileCloseAll, fileNo, none, mode, recLen, 0);
  return rc;
}
