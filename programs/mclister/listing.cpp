/*
 * Prints the chosen calculation groups to a paged text file, turning each request's option string
 * into labelled lines of English. PrintBatchRpt runs the job: it opens the batch and entity files,
 * has SetSelectTables build the pick list, then reads the batch file from the header of each
 * marked group, calling ListingHeader and PrintSequence as it goes. PrintSequence looks up entity
 * and state names, so the entity files must be open by then, and it prints what ListingBlocks and
 * BlockLines return. Line and page counts pass between them by reference, and the outcome is left
 * in kFldLastProgramStatus.
 */
#include "programs/mclister/listing.h"

#include <ctime>

#include "lib/calc/batchtable.h"
#include "lib/calc/mcoptions.h"
#include "lib/entitydb/entities.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/records.h"
#include "lib/entitydb/states.h"
#include "lib/system/btrieve.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/codelist.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "platform/dos/basicfile.h"

namespace {

// Tested before a request starts, not while it prints: a request begun with the count at 48 still
// prints in full on the same page.
constexpr int kPageLines = 48;
// Must equal the number of lines ListingHeader writes, since the count restarts from it after each
// heading.
constexpr int kHeaderLines = 6;
constexpr int kStateSlot = 2;

std::string PrintText(const std::string& o) {
  const char c = OptionAt(o, 11);
  return std::string("Direct Output to ") +
         (c == 'X' ? "Printer" : c == 'D' ? "Disk File" : "Print Facility");
}

std::vector<ListingBlock> Federal(const std::string& o) {
  const bool consolidated = OptionAt(o, 2) == 'Y';
  ListingBlock calc{"       Calculation Options:  ", {}};
  std::string a = consolidated ? "Consolidated" : "Single";
  // An extension is named alone, without structure or filing type. X at position 12 also drops the
  // Form 851 line and the consolidation choices below, while Y does not suppress them.
  if (OptionAt(o, 12) == 'X' || OptionAt(o, 12) == 'Y') {
    calc.texts.push_back(a + " Extension");
  } else {
    a += " Return";
    // Two option characters joined: N and Y give "Consolidated Return (NY Structure)", while FD
    // adds nothing to the text.
    const std::string structure = {OptionAt(o, 6), OptionAt(o, 7)};
    if (consolidated) {
      if (structure == "**") a += " (All State Structures)";
      else if (structure != "FD") a += " (" + structure + " Structure)";
    }
    calc.texts.push_back(a);
    calc.texts.push_back(OptionAt(o, 10) == '0' ? "Federal Filing" : "State Filing");
  }

  ListingBlock report{"            Report Options:  ", {}};
  if (OptionAt(o, 3) != 'N') report.texts.push_back("Laser Forms");
  if (OptionAt(o, 9) == 'Y' && OptionAt(o, 12) != 'X')
    report.texts.push_back("Affiliations Schedule (Form 851)");
  if (ReportCodes(o).size() > 2) report.texts.push_back("White Paper Tax Reports");
  if (OptionAt(o, 8) != 'N') {
    report.texts.push_back("Detail Attachment Schedules");
    if (!consolidated) {
      report.texts.back() += OptionAt(o, 8) == 'D' ? " (Detail)" : " (Summary)";
      report.texts.push_back(OptionAt(o, 13) == 'Y' ? "(Print Zero Balances,"
                                                    : "(No Zero Balances,");
    }
    // Bound to the last text pushed: the zero-balance line for a single request, the schedules
    // line for a consolidated one. A push into report.texts may move its strings, so none may come
    // while current is in use. A single request with Y at 13 and N at 14 ends up with "(Print Zero
    // Balances, Display Divisions)".
    std::string& current = report.texts.back();
    switch (OptionAt(o, 14)) {
      case 'Y': current += " Suppress Divisions)"; break;
      case 'N': current += " Display Divisions)"; break;
      case 'S': current += " (Stacked Format)"; break;
      case 'C': current += " (Columnar Format)"; break;
      default:
        // Closes the zero-balance text of a single request; a consolidated request opened no
        // parenthesis to close.
        if (!consolidated) current += ")";
        break;
    }
  }
  if (OptionAt(o, 15) == 'Y') report.texts.push_back("Supplementary Schedules");

  ListingBlock cons{"     Consolidation Options:  ", {}};
  if (consolidated && OptionAt(o, 12) != 'X') {
    switch (OptionAt(o, 4)) {
      case 'Y': cons.texts.push_back("Multiple Entity Columnar Format"); break;
      case 'F':
        // The listing keeps its own test of the codes; the option screens never write a
        // flattened request whose codes begin with "2", so "Use Flattened Structure" stands
        // alone in practice.
        if (ReportCodes(o).rfind('2', 0) == 0)
          cons.texts.push_back("Multiple Entity Columnar Format");
        cons.texts.push_back("Use Flattened Structure");
        break;
      default: cons.texts.push_back("Single Entity Format"); break;
    }
    if (OptionAt(o, 5) == 'A') cons.texts.push_back("Print Returns For All Parents");
    else if (OptionAt(o, 5) == 'R') cons.texts.push_back("Print Returns For Recalced Parents");
  } else {
    cons.texts.push_back("N/A");
  }
  return {calc, report, cons, {"             Print Options:  ", {PrintText(o)}}};
}

// Reads the same option positions as Federal with other meanings: Y at position 4 is all detail
// reports here and the columnar format there, so the two decoders cannot be merged by position.
std::vector<ListingBlock> State(const std::string& o) {
  std::string a;
  if (OptionAt(o, 2) == 'Y') {
    switch (OptionAt(o, 12)) {
      case 'C': case 'X': a = "Consolidated"; break;
      case 'D': a = "Domestic Combined"; break;
      case 'N': a = "Consolidated (Nexus)"; break;
      case 'T': a = "Consolidated (Separate Total)"; break;
      default: break;
    }
  } else {
    a = "Single";
  }
  // Position 12 is read a second time, now for the kind of document: with Y at position 2, X gives
  // "Consolidated Extension" and D gives "Domestic Combined Return".
  const char k = OptionAt(o, 12);
  a += k == 'X' || k == 'Y' ? " Extension" : k == 'V' ? " ES Voucher" : " Return";

  ListingBlock report{"            Report Options:  ", {}};
  if (OptionAt(o, 3) != 'N') report.texts.push_back("Laser Forms");
  if (OptionAt(o, 4) == 'Y') report.texts.push_back("All Detail Reports");
  if (OptionAt(o, 10) == 'Y') report.texts.push_back("All Filing Reports");
  if (OptionAt(o, 13) == 'Y') report.texts.push_back("Tax Calculation and Audit Report");
  if (OptionAt(o, 15) == 'Y') report.texts.push_back("Supplementary Schedules");

  ListingBlock save{"              Save Options:  ", {}};
  if (OptionAt(o, 9) == 'Y') save.texts.push_back("Save Result Files for Combinations");
  if (OptionAt(o, 8) == 'Y') save.texts.push_back("Save Data for State Planning");
  if (save.texts.empty()) save.texts.push_back("None");
  return {{"       Calculation Options:  ", {a}},
          report,
          {"             Print Options:  ", {PrintText(o)}},
          save};
}

std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m-%d-%Y", &tm);
  return buf;
}

// Selectors keep their padding to three characters, so the blanks in the comparisons matter: a
// bare "*" would go on to the lookup. Any failed lookup gives the same text, not just a missing
// entity.
std::string EntityText(const std::string& selector) {
  if (selector == "*  ") return "All Entities";
  if (selector == "** ") return "All Entities and Divisions";
  if (selector == "***") return "All Entities, Divisions, and Eliminations";
  std::string rec(kEntityRecLen, ' ');
  SetField(rec, kEntCode, selector);
  if (GetEntity(rec) != 0) return "ENTITY NO LONGER EXISTS";
  return Field(rec, kEntName);
}

std::string StateText(const std::string& state) {
  if (state == "**") return "All States";
  if (state == "FD") return "Federal";
  std::string rec = state;
  rec.resize(kStateRecLen, ' ');
  if (GetState(rec, kStateSlot) != 0) return "STATE NO LONGER INSTALLED";
  return rec.substr(2, 16);
}

// Lines written with the first failure kept; nothing more is tried after it.
struct Writer {
  int fileNo;
  int err = 0;
  void Line(const std::string& text) {
    if (err == 0) err = basic::PrintLine(fileNo, text);
  }
};

// Takes its texts and index by value because SetCodeList can write to its arguments; this lets
// callers pass literals. Whatever comes back in them is lost, so reads call SetCodeList directly.
int ListOp(int op, ListControl& lc, std::string code, std::string mark, std::string desc,
           int index) {
  return SetCodeList(op, code, mark, desc, index, lc.slot);
}

void Failure(const std::string& message, int status, const std::string& proc) {
  TrapModuleError(kListerModuleName, status, 0);
  ProgramException(message, status, proc);
}

}  // namespace

std::vector<ListingBlock> ListingBlocks(const std::string& options) {
  return OptionAt(options, 1) == 'F' ? Federal(options) : State(options);
}

std::vector<std::string> BlockLines(const ListingBlock& block) {
  std::vector<std::string> lines = {""};
  lines.push_back(block.label + (block.texts.empty() ? "" : block.texts[0]));
  // 29 is the width of the block labels, so later texts line up under the first: seven blanks, the
  // 20 characters of "Calculation Options:" and two blanks.
  for (size_t i = 1; i < block.texts.size(); ++i) lines.push_back(std::string(29, ' ') + block.texts[i]);
  return lines;
}

std::string ListingFileName() {
  return EnvText("GID") +
         (SysCtlFld(kFldManagerCode) == "HN" ? "___FDMC_.QVP" : "___JRMC_.QVP");
}

// Fills the pick list with the groups whose header record belongs to the current manager. With no
// groups it returns 0 and creates no list, which the caller recognises by a zero lc.slot.
int SetSelectTables(int batchSlot, ListControl& lc) {
  const std::string manager = SysCtlFld(kFldManagerCode);
  std::vector<std::pair<std::string, std::string>> groups;
  std::string rec(kBatchRecordLen, ' ');
  int st = GetFirstBatch(batchSlot, rec);
  for (; st == 0; st = GetNextBatch(batchSlot, rec)) {
    if (rec.substr(kBatchSeqPos, kBatchSeqLen) == kBatchHeaderSeq &&
        RTrimBlanks(rec.substr(kBatchMgrPos, kBatchMgrLen)) == manager)
      groups.push_back({rec.substr(kBatchCodePos, kBatchCodeLen),
                        RTrimBlanks(rec.substr(kBatchTextPos, kBatchTextLen))});
  }
  if (!BtvEndOfScan(st)) {
    Failure("Error Creating Multi/Calc Table", st, "SetSelectTables");
    return st;
  }
  if (groups.empty()) return 0;
  lc.slot = 0;
  st = ListOp(kCLCreateFile, lc, "", "", "", static_cast<int>(groups.size()));
  for (size_t i = 0; st == 0 && i < groups.size(); ++i)
    st = ListOp(kCLAppend, lc, groups[i].first, "", groups[i].second, 0);
  if (st == 0) st = ListOp(kCLFlush, lc, "", "", "", 0);
  if (st != 0) Failure("Error Creating Current Multi/Calc Table", st, "SetSelectTables");
  return st;
}

int ListingHeader(const std::string& groupRecord, const std::string& description, int fileNo,
                  int& pageNo) {
  Writer w{fileNo};
  w.Line(std::string(pageNo > 0 ? "\f" : "") + Today() + std::string(9, ' ') +
         "Multiple Entity Calculate/Print Listing" + std::string(9, ' ') + "GROUP:   " +
         SysCtlFld(kFldCurrentGroup));
  w.Line("");
  w.Line(std::string(5, ' ') + "  Multiple Calculation Reference:  " +
         groupRecord.substr(kBatchCodePos, kBatchCodeLen));
  w.Line(std::string(5, ' ') + " Multiple Calculation Manager ID:  " +
         groupRecord.substr(kBatchMgrPos, kBatchMgrLen));
  w.Line(std::string(5, ' ') + "Multiple Calculation Description:  " + description);
  w.Line(std::string(80, '-'));
  ++pageNo;
  return w.err;
}

int PrintSequence(const std::string& request, int fileNo, int& lineCount) {
  Writer w{fileNo};
  const std::string selector = request.substr(kBatchEntityPos, kBatchEntityLen);
  const std::string state = request.substr(kBatchStatePos, kBatchStateLen);
  const std::string indent(18, ' ');
  w.Line("");
  w.Line(indent + "Sequence:  " + request.substr(kBatchSeqPos, kBatchSeqLen));
  w.Line(indent + "  Entity:  " + selector + " - " + EntityText(selector));
  w.Line(indent + "   State:  " + state + "  - " + StateText(state));
  lineCount += 3;
  const std::string options = RTrimBlanks(request.substr(kBatchTextPos, kBatchTextLen));
  for (const ListingBlock& b : ListingBlocks(options)) {
    for (const std::string& l : BlockLines(b)) w.Line(l);
    // Mirrors BlockLines: three texts make four lines, namely a blank, the label with the first
    // text and two more, and the sum gives 2 + 2.
    lineCount += 2 + static_cast<int>(b.texts.size() > 1 ? b.texts.size() - 1 : 0);
  }
  w.Line("");
  // No rule is drawn at the foot of a full page. A count of 46 gets the rule and becomes 48, so
  // another request may start; a count of 48 gets none and becomes 50, which forces a new page.
  if (lineCount < kPageLines) w.Line(std::string(80, '-'));
  lineCount += 2;
  return w.err;
}

// Keeps the outcome in status, where "1" stops the later stages yet still lets the closing steps
// run. A failed open of the batch file returns at once, before anything else has been opened.
void PrintBatchRpt() {
  std::string status = "0";
  int batchSlot = 0;
  int st = OpenBatchFile(batchSlot);
  if (st != 0) {
    Failure("Error On Multi/Calc File", st, "PrintBatchRpt");
    SetSysCtlFld(kFldLastProgramStatus, "1", "W");
    return;
  }
  ListControl lc;
  int fileNo = 0;
  st = OpenEntityFiles();
  if (st != 0) {
    Failure("Error On Group Data Base", st, "PrintBatchRpt");
    status = "1";
  } else {
    lc.mode = 2;
    lc.codeWidth = 3;
    lc.descWidth = 30;
    lc.visibleRows = 5;
    lc.topRow = 8;
    lc.leftColumn = 40;
    st = SetSelectTables(batchSlot, lc);
    if (st != 0) {
      status = "1";
    } else if (lc.slot == 0) {
      ShowMessage("There are No Multi/Calc Sets to Print");
      status = "1";
    } else {
      std::string value;
      st = SelectFromList(value, lc, "Select Multi/Calc Sets to Print", "", "");
      if (st != 0) status = "1";
    }
    if (status == "0") {
      fileNo = basic::FreeFile();
      int err = fileNo == 0 ? basic::kErrTooManyFiles
                            : basic::Open(ListingFileName(), fileNo, basic::Mode::Output);
      if (err != 0) {
        // Cleared so that the closing code does not close a file that never opened.
        fileNo = 0;
        Failure("Error On Print File", err, "PrintBatchRpt");
        status = "1";
      }
    }
    if (status == "0") {
      const std::string manager = SysCtlFld(kFldManagerCode);
      int pageNo = 0, lineCount = 0, err = 0, n = 0;
      {
        std::string c, m, d;
        SetCodeList(kCLCount, c, m, d, n, lc.slot);
      }
      for (int i = 1; i <= n && err == 0; ++i) {
        std::string code, m, d;
        int index = i;
        if (SetCodeList(kCLGetEntry, code, m, d, index, lc.slot) != 0) break;
        if (m.empty() || m[0] != kCodeListMarked) continue;
        // The header's key is looked up exactly; the records that follow are then read in order
        // until the group changes. header holds the bare key until the header record has been
        // read.
        std::string rec = BatchHeaderKey(code, manager);
        const std::string prefix = rec.substr(0, kBatchCodeLen);
        std::string header = rec, description;
        int rd = GetEqualBatch(batchSlot, rec);
        for (; rd == 0 && err == 0; rd = GetNextBatch(batchSlot, rec)) {
          const std::string recMgr = rec.substr(kBatchMgrPos, kBatchMgrLen);
          // HN takes only its own records; JR takes those of every manager except HN, so a record
          // marked NY counts as JR's. Any other manager value matches nothing and ends the group
          // at once.
          const bool ours = manager == "HN" ? recMgr == "HN" : manager == "JR" && recMgr != "HN";
          if (rec.compare(0, kBatchCodeLen, prefix) != 0 || !ours) break;
          if (rec.substr(kBatchSeqPos, kBatchSeqLen) == kBatchHeaderSeq) {
            header = rec;
            description = RTrimBlanks(rec.substr(kBatchTextPos, kBatchTextLen));
            err = ListingHeader(header, description, fileNo, pageNo);
            lineCount = kHeaderLines;
            continue;
          }
          if (lineCount > kPageLines) {
            err = ListingHeader(header, description, fileNo, pageNo);
            lineCount = kHeaderLines;
          }
          if (err == 0) err = PrintSequence(rec, fileNo, lineCount);
        }
        // rd is 0 when the walk stopped at a record outside the group; reaching the end of the
        // file is normal too, after the last group.
        if (err == 0 && rd != 0 && !BtvEndOfScan(rd)) {
          Failure("Error On Multi/Calc File", rd, "PrintBatchRpt");
          status = "1";
          break;
        }
      }
      if (err != 0) {
        Failure("Error On Print File", err, "PrintBatchRpt");
        status = "1";
      }
    }
    st = CloseEntityFiles();
    if (lc.slot != 0) ListOp(kCLDelete, lc, "", "", "", 0);
  }
  CloseBatchFile(batchSlot);
  // Closing can report an error of its own. It is shown only if no earlier failure was, but the
  // file is closed in both cases.
  if (fileNo != 0) {
    int err = basic::Close(fileNo);
    if (err != 0 && status == "0") {
      Failure("Error On Print File", err, "PrintBatchRpt");
      status = "1";
    }
  }
  SetSysCtlFld(kFldLastProgramStatus, status, "W");
}
