/*
 * Runs a separate checker program over the file lists that the install log leads to, then counts
 * the outcomes in its report and shows them. RunDiagnostics drives the run: it deletes the old
 * results file, lets RunChecker append one report per list, and only then has SummarizeCrcReport
 * read the whole. Paths go into a batch file as plain text, so SafeLocation has to accept the
 * product directory and a list's directory before RunChecker gets them. UpdateCrcList stands apart
 * from that run and cuts a list down to the files still present.
 */
#include "programs/diagnose/diagnose.h"

#include <vector>

#include "lib/install/installlog.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"
#include "platform/dos/files.h"
#include "platform/dos/path.h"
#include "platform/process/batch.h"
#include "platform/screen/screen.h"

namespace {

constexpr int kRuleChar = 196;
constexpr int kStatusRow = 24;
constexpr char kInstallDir[] = "\\VORNEX\\";
constexpr size_t kNameColumn = 15;  // columns 16-27 (0-based 15, 12 characters)
constexpr size_t kNameWidth = 12;

void Show(int row, int col, const std::string& text) {
  DisplayField(row, col, static_cast<int>(text.size()), 1, kShowPlain, "", text);
}

// The module-wide handler: a failure is recorded and the run goes on.
void Trap(int err) {
  // Zero is ignored, so a call's result can be handed in without testing it first.
  if (err) TrapModuleError(kDiagnoseTraceName, err, 0);
}

// The product directory, checked like a log location (it stands in every batch line).
std::string ProductDir() {
  // Only the closing backslash is added here; RunDiagnostics does the check through SafeLocation.
  // An empty QVP stays empty and is refused there as shorter than three characters.
  std::string qvp = EnvText("QVP");
  if (!qvp.empty() && qvp.back() != '\\') qvp += '\\';
  return qvp;
}

// Returns 0 at the normal end of the file, otherwise the error that stopped the reading. The lines
// read before an error stay in the vector, so a caller must look at the result before taking them
// as the whole file.
int ReadLines(const std::string& name, std::vector<std::string>& lines) {
  lines.clear();
  int fileNo = basic::FreeFile();
  if (int rc = basic::Open(name, fileNo, basic::Mode::Input, basic::Access::Read, basic::Share::Shared))
    return rc;
  int rc = 0;
  for (;;) {
    bool atEnd = false;
    if ((rc = basic::Eof(fileNo, atEnd)) || atEnd) break;
    std::string line;
    if ((rc = basic::LineInput(fileNo, line))) break;
    lines.push_back(line);
  }
  basic::Close(fileNo);
  return rc;
}

// One checker run over a list, through the batch file: the list's drive, the checker, back to
// the product drive. Every name in it was made here from checked parts.
void RunChecker(const std::string& list, const std::string& results) {
  const std::string qvp = ProductDir();
  // The redirection appends, so the reports of several lists gather in one file. The two-character
  // prefixes are drives such as "C:", which holds only for paths SafeLocation has accepted.
  const std::string text = "ECHO OFF\r\n" + list.substr(0, 2) + "\r\n" + qvp + "SUMCHECK.EXE " + list +
                           " /C >>" + results + "\r\n" + qvp.substr(0, 2) + "\r\n";
  if (int err = dos::ReplaceFileContent(kDiagBatchFile, text)) {
    Trap(basic::ErrorFromDos(err));
    return;
  }
  int exitCode = 0;
  Trap(proc::RunBatchFile(kDiagBatchFile, exitCode));
  Trap(basic::Kill(kDiagBatchFile));
}

bool IsManager(const std::string& code) {
  return code == "HN" || code == "JR" || code == "QV" || code == "JW";
}

}  // namespace

std::string DiagResultsFile() { return ProductDir() + "diag" + EnvText("WSID"); }

// Accepts an absolute directory with an upper-case letter of a known drive, valid DOS names and a
// closing backslash. "C:\" passes without entering the loop; "C:\AB\\" fails on the empty part
// between the last two backslashes.
bool SafeLocation(const std::string& location) {
  if (location.size() < 3 || location[1] != ':' || location[2] != '\\' || location.back() != '\\')
    return false;
  const char letter = location[0];
  if (letter < 'A' || letter > 'Z' || !dos::FindDrive(letter)) return false;
  size_t at = 3;
  while (at < location.size()) {
    // The closing backslash tested above means a separator is always found, so end + 1 cannot wrap
    // round.
    const size_t end = location.find('\\', at);
    const std::string part = location.substr(at, end - at);
    std::string base, ext;
    if (part.empty() || !dos::DosName(part, false, base, ext) ||
        part == "." || part == "..")
      return false;
    at = end + 1;
  }
  std::string host;
  return dos::Resolve(location, host) == 0;
}

// A missing report leaves all counts at zero. Lines without the install directory are skipped; one
// that has it but neither failure text counts as good.
void SummarizeCrcReport(const std::string& results, CrcCounts& counts) {
  counts = CrcCounts{};
  std::vector<std::string> lines;
  if (!basic::FileExists(results)) return;
  Trap(ReadLines(results, lines));
  for (const std::string& l : lines) {
    if (l.find(kInstallDir) == std::string::npos) continue;
    if (l.find("NOT FOUND  +") != std::string::npos) ++counts.missing;
    else if (l.find("BAD +") != std::string::npos) ++counts.bad;
    else ++counts.good;
  }
}

// Only a missing list gives kListMissing; other failures are trapped and still return 0.
int UpdateCrcList(const std::string& listName) {
  if (!basic::FileExists(listName)) return kListMissing;
  const size_t cut = listName.find_last_of('\\');
  const std::string dir = cut == std::string::npos || cut == 0 ? "" : listName.substr(0, cut + 1);
  std::vector<std::string> lines;
  if (int rc = ReadLines(listName, lines)) {
    Trap(rc);
    return 0;
  }
  std::string old, kept;
  for (const std::string& l : lines) {
    old += l + "\r\n";
    const size_t first = l.find_first_not_of(' ');
    // The end line names no file; it stays so that the list keeps its form.
    if (first != std::string::npos && l[first] == '0') {
      kept += l + "\r\n";
      continue;
    }
    // A line of 15 characters or fewer has no name and is dropped, blank lines included.
    const std::string name = RTrimBlanks(l.size() > kNameColumn ? l.substr(kNameColumn, kNameWidth) : "");
    std::string base, ext;
    if (!name.empty() && dos::DosName(name, false, base, ext) && basic::FileExists(dir + name))
      kept += l + "\r\n";
  }
  // The old list stays beside as .TMP; the new one takes the name in one step.
  const std::string tmp = listName + ".TMP";
  if (basic::FileExists(tmp)) Trap(basic::Kill(tmp));
  // The copy must be written before the list is replaced: if it fails, the list is left as it was.
  if (int err = dos::ReplaceFileContent(tmp, old)) {
    Trap(basic::ErrorFromDos(err));
    return 0;
  }
  if (int err = dos::ReplaceFileContent(listName, kept)) Trap(basic::ErrorFromDos(err));
  return 0;
}

CrcCounts RunDiagnostics(const std::string& commandLine) {
  const std::string results = DiagResultsFile();
  scr::Clear(0x07);
  Show(2, 2, std::string(26, static_cast<char>(kRuleChar)) + " Corvane Kelbry " +
                 std::string(25, static_cast<char>(kRuleChar)));
  Show(kStatusRow, 2, "Running Diagnostics");
  Show(10, 22, "Results in File " + results);
  if (basic::FileExists(results)) Trap(basic::Kill(results));

  const std::string qvp = ProductDir();
  // The workstation part is checked too, because the results name stands in the batch line. If
  // either check fails, no list is run.
  const bool productSafe = SafeLocation(qvp) && dos::IsValidNamePart("diag" + EnvText("WSID"));
  std::vector<InstallLogRecord> log;
  int count = 0;
  if (productSafe && LoadInstallLog(log, count) == 0) {
    for (const InstallLogRecord& entry : log) {
      std::string code = entry.code;
      const std::string location = RTrimBlanks(entry.location);
      if (!IsManager(code)) continue;
      if (!SafeLocation(location)) {
        // A damaged or foreign line: its names never reach the batch file.
        WriteErrorTrace(kDiagnoseTraceName, 0, basic::kErrBadFileName);
        continue;
      }
      // From here on the entry goes by PN, both in the list's name and in the comparison with the
      // command line.
      if (code == "QV") code = "PN";
      if (commandLine.empty() || commandLine == code) {
        Show(kStatusRow, 70, "Checking " + code);
        RunChecker(location + code + "FDRCRC", results);
      } else if (code == "PN" && commandLine == "CV") {
        Show(kStatusRow, 65, "Checking CV:");
        RunChecker(location + "CV" + "FDRCRC", results);
      }
      // These second lists lie in a directory read from the manager's own settings, so that
      // directory needs its own SafeLocation check below.
      const bool second = (code == "JR" && (commandLine.empty() || commandLine == "SF")) ||
                          (code == "HN" && (commandLine.empty() || commandLine == "FF"));
      if (second) {
        const std::string dir = OtherSysCtlFld(location, code, "TL", 67) + ":\\" +
                                OtherSysCtlFld(location, code, "TL", 65) +
                                OtherSysCtlFld(location, code, "TL", 66) + "\\";
        const std::string list = dir + code + "FDLCRC";
        if (SafeLocation(dir) && basic::FileExists(list)) {
          Show(kStatusRow, 65, "Checking " + commandLine + ":");
          RunChecker(list, results);
        }
      }
    }
  }
  Show(kStatusRow, 70, "Summarizing");
  CrcCounts counts;
  SummarizeCrcReport(results, counts);
  Show(kStatusRow, 65, std::string(16, ' '));
  const std::pair<int, const char*> rows[] = {
      {counts.good, "Type 1 Files"}, {counts.bad, "Type 2 Files"}, {counts.missing, "Type 3 Files"}};
  int row = 12;
  for (const auto& [n, label] : rows) {
    // As PRINT n, label: the number with its blanks, the label at the next 14-column zone.
    const std::string num = NumText(n) + " ";
    Show(row, 30, num);
    // A number text of 13 characters still gives column 43 (30 + 13 = 43); 14 moves the label to
    // 57.
    Show(row, 30 + static_cast<int>(num.size()) <= 43 ? 43 : 57, label);
    ++row;
  }
  Show(kStatusRow, 2, "Processing complete --  Review the report.");
  return counts;
}
