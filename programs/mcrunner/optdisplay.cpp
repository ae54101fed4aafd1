/*
 * Turns a request's options string into titled blocks of placed texts for the screen and two
 * summary lines for the audit trail. DescribeOptions picks the federal or the state reading by
 * position 1; either one fills a Builder block by block, and the active printer's block is added
 * last. DisplayOptions then draws the blocks downwards from row 3 and writes the audit lines
 * beside the first two, so the calculation and report blocks must stay first and second. The
 * progress box is drawn separately and shares no data with them.
 */
#include "programs/mcrunner/optdisplay.h"

#include <algorithm>

#include "lib/calc/mcoptions.h"
#include "lib/entitydb/entitylist.h"
#include "lib/print/printers.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"
#include "lib/ui/window.h"
#include "platform/dos/basicfile.h"

namespace {

constexpr int kFirstRow = 3;
constexpr int kLastClearedRow = 18;

std::string OutputText(const std::string& o) {
  switch (OptionAt(o, 11)) {
    case 'X': return "Printer";
    case 'D': return "Disk File";
    default: return "Print Facility";
  }
}

void DropTrailingComma(std::string& s) {
  if (!s.empty() && s.back() == ',') s.pop_back();
}

// Collects the summary while Federal or State runs; col and width are the usual place of a text.
// Add and AddAt append to the newest block, so Block must have been called first.
struct Builder {
  int col, width;
  OptionSummary out;
  // The returned reference holds only until the next Block call, whose push_back may move the
  // blocks.
  OptionBlock& Block(const std::string& title) {
    out.blocks.push_back({title, {}, true});
    return out.blocks.back();
  }
  void Add(const std::string& text) { out.blocks.back().texts.push_back({col, width, text}); }
  void AddAt(int c, int w, const std::string& text) {
    out.blocks.back().texts.push_back({c, w, text});
  }
};

void Federal(const std::string& o, Builder& b) {
  const bool consolidated = OptionAt(o, 2) == 'Y';
  const bool extension = OptionAt(o, 12) == 'X' || OptionAt(o, 12) == 'Y';
  b.Block("    Calculation Options:");
  std::string a = consolidated ? "Consolidated" : "Single";
  std::string filing;
  if (extension) {
    a += " Extension";
  } else {
    a += " Return";
    // Positions 6 and 7 together name the structure, and "FD" goes unmentioned. With "AB" a
    // consolidated request reads "Consolidated Return (AB Structure)".
    const std::string structure = {OptionAt(o, 6), OptionAt(o, 7)};
    if (consolidated && structure != "FD") a += " (" + structure + " Structure)";
    filing = OptionAt(o, 10) == '0' ? "Federal Filing" : "State Filing";
  }
  b.Add(a);
  if (!filing.empty()) b.Add(filing);
  b.out.audit1 = "  * " + a + (filing.empty() ? "" : ", " + filing);

  b.Block("    Report Options:");
  std::string& audit = b.out.audit2;
  // No blank after the star, because each item brings its own leading blank and most a trailing
  // comma, which is dropped at the end.
  audit = "  *";
  if (OptionAt(o, 3) != 'N') {
    b.Add("Laser Forms");
    audit += " Laser Forms,";
  }
  // An extension has no affiliations schedule whatever position 9 holds.
  if (OptionAt(o, 9) == 'Y' && !extension) b.Add("Affiliations Schedule (Form 851)");
  if (ReportCodes(o).size() > 2) {
    if (OptionAt(o, 2) == 'N' && OptionAt(o, 4) == 'Y') {
      b.Add("White Paper Tax Reports (Divs)");
      audit += " White Paper (Divs),";
    } else {
      b.Add("White Paper Tax Reports");
      audit += " White Paper,";
    }
  }
  // Anything but "N" turns the schedules on, a missing position included, since that reads as a
  // blank.
  if (OptionAt(o, 8) != 'N') {
    std::string detail = "Detail Attachment Schedules", more;
    audit += " Detail Attachments";
    if (!consolidated) {
      const std::string kind = OptionAt(o, 8) == 'D' ? " (Detail)" : " (Summary)";
      detail += kind;
      audit += kind;
      more = OptionAt(o, 13) == 'Y' ? "(Print Zero Balances," : "(No Zero Balances,";
      more += OptionAt(o, 14) == 'Y'   ? " Suppress Divisions)"
              : OptionAt(o, 14) == 'N' ? " Display Divisions)"
                                       : ")";
    } else {
      // For a consolidated request position 14 chooses the format, not the display of divisions.
      // This text also goes into the audit line; the longer one of a single request is shown on
      // the screen only.
      more = OptionAt(o, 14) == 'S'   ? " (Stacked Format)"
             : OptionAt(o, 14) == 'C' ? " (Columnar Format)"
                                      : "";
      audit += more;
    }
    b.Add(detail);
    // An empty text would still take up a row. Column 32 with width 49 ends at column 80, like the
    // usual 29 with 52.
    if (!more.empty()) b.AddAt(32, 49, more);
  }
  if (OptionAt(o, 15) == 'Y') {
    b.Add("Supplementary Schedules");
    audit += " Supplementary Schedules,";
  }
  DropTrailingComma(audit);

  b.Block("    Consolidation Options:");
  // Only "X" in position 12 rules these options out; an extension marked "Y" still lists them.
  if (consolidated && OptionAt(o, 12) != 'X') {
    switch (OptionAt(o, 4)) {
      case 'Y': b.Add("Multiple Entity Columnar Format"); break;
      case 'F':
        // rfind from position 0 tests the start only: the codes must begin with "15", not merely
        // contain it.
        if (ReportCodes(o).rfind("15", 0) == 0) b.Add("Multiple Entity Columnar Format");
        b.Add("Use Flattened Structure");
        break;
      default: b.Add("Single Entity Format"); break;
    }
    if (OptionAt(o, 5) == 'A') b.Add("Print Returns For All Parents");
    else if (OptionAt(o, 5) == 'R') b.Add("Print Returns For Recalced Parents");
  } else {
    b.Add("N/A");
  }

  b.Block("    Print Options:");
  b.Add("Direct Output to " + OutputText(o));
}

void State(const std::string& o, Builder& b) {
  b.Block("    Calculation Options:");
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
  // Position 12 is read a second time: "X" gave "Consolidated" above and adds " Extension" here,
  // while "C", "D", "N" and "T" end in " Return".
  switch (OptionAt(o, 12)) {
    case 'X': case 'Y': a += " Extension"; break;
    case 'V': a += " ES Voucher"; break;
    default: a += " Return"; break;
  }
  b.Add(a);
  b.out.audit1 = "  * " + a;

  b.Block("    Report Options:");
  std::string& audit = b.out.audit2;
  audit = "  *";
  if (OptionAt(o, 3) != 'N') {
    b.Add("Laser Forms");
    audit += " Laser Forms,";
  }
  if (OptionAt(o, 4) == 'Y') {
    b.Add("All Detail Reports");
    audit += " Detail Reports,";
  }
  if (OptionAt(o, 10) == 'Y') {
    b.Add("All Filing Reports");
    audit += " Filing Reports,";
  }
  if (OptionAt(o, 13) == 'Y') {
    b.Add("Tax Calculation and Audit Report");
    audit += " Tax Calc and Audit,";
  }
  if (OptionAt(o, 15) == 'Y') {
    b.AddAt(29, 52, "Supplementary Schedules");
    audit += " Supplementary Schedules";
  }
  DropTrailingComma(audit);

  b.Block("    Print Options:");
  b.Add("Direct Output to " + OutputText(o));

  b.Block("    Save Options:");
  // Remembers whether a save option was listed, so that "None" appears only when neither was.
  bool any = false;
  if (OptionAt(o, 9) == 'Y') {
    b.Add("Save Result Files for Combinations");
    any = true;
  }
  if (OptionAt(o, 8) == 'Y') {
    b.Add("Save Data for State Planning");
    any = true;
  }
  if (!any) b.AddAt(b.col, 4, "None");
}

std::string ActivePrinterLine() {
  int active = 0;
  std::vector<std::string> lines;
  BuildPrinterList(active, lines);
  // No slot marked active: the field stays blank.
  return active >= 1 && active < static_cast<int>(lines.size()) ? lines[active] : "";
}

// The first run-time error of an audit write is kept; later writes are not tried.
int WriteAudit(int fileNo, const std::string& line, int& err) {
  if (fileNo != 0 && err == 0) err = basic::PrintLine(fileNo, line);
  return err;
}

}  // namespace

OptionSummary DescribeOptions(const std::string& options, const std::string& printerLine) {
  const bool federal = OptionAt(options, 1) == 'F';
  // Both layouts end at column 80: 29 + 52 - 1 and 27 + 54 - 1.
  Builder b{federal ? 29 : 27, federal ? 52 : 54, {}};
  if (federal) Federal(options, b);
  else State(options, b);
  b.Block("    Active Printer:");
  b.Add(printerLine.substr(0, 40));
  // The printer field is narrowed to the 40 characters its text was cut to.
  b.out.blocks.back().texts.back().width = 40;
  b.out.blocks.back().blankAfter = false;
  return b.out;
}

int DisplayOptions(const std::string& /*entity*/, const std::string& /*state*/,
                   const std::string& options, int fileNo, const std::string& code,
                   const std::string& description) {
  const std::string blanks(80, ' ');
  // Wipes what a previous request left, as the new blocks may be shorter. Row 3 is left out
  // because the first title covers its full width.
  for (int r = 4; r <= kLastClearedRow; ++r) DisplayField(r, 1, 80, 1, kShowPlain, "", blanks);
  ShowStatusLine(0);

  DisplayField(22, 1, 23, 1, kShowPlain, "", " Multi-Calc Code/Name: ");
  DisplayField(22, 24, 3, 7, kShowPlain, "", code);
  DisplayField(22, 27, 1, 1, kShowPlain, "", "/");
  DisplayField(22, 28, 30, 7, kShowPlain, "", description);
  DisplayField(22, 66, 12, 1, kShowPlain, "", "TimeStamp:  ");
  const std::string f108 = SysCtlFld(kFldPrintOptions);
  // The size test comes first, so a short field reads as "Off" and is not indexed past its end.
  DisplayField(22, 77, 3, 7, kShowPlain, "", f108.size() >= 5 && f108[4] == 'T' ? "On" : "Off");

  const OptionSummary s = DescribeOptions(options, ActivePrinterLine());
  int err = 0;
  int row = kFirstRow;
  for (size_t i = 0; i < s.blocks.size(); ++i) {
    const OptionBlock& blk = s.blocks[i];
    DisplayField(row, 1, 80, 1, kShowPlain, "", blk.title);
    // Texts start on the title's own row and are drawn after it, since the title field spans all
    // 80 columns. A first block with two texts fills rows 3 and 4, its blank row is 5 and the next
    // title stands on row 6.
    int r = row;
    for (const OptionText& t : blk.texts) DisplayField(r++, t.col, t.width, 7, kShowPlain, "", t.text);
    // A block without texts still uses up its title row.
    row = std::max(r, row + 1);
    if (blk.blankAfter) DisplayField(row++, 1, 80, 7, kShowPlain, "", blanks);
    if (i == 0) WriteAudit(fileNo, s.audit1, err);
    if (i == 1) WriteAudit(fileNo, s.audit2, err);
  }
  // Reported only after the loop, so a failed audit write does not cut the display short.
  if (err != 0) {
    TrapModuleError(kOptDisplayModuleName, err, 0);
    ProgramException("Error Displaying Multi-Calc Options", err, "DisplayOptions%");
  }
  return err;
}

// The runner calls this before it counts the request in hand, which therefore still shows as
// remaining: taken 2 of total 5 gives 2 completed and 3 remaining.
int DisplayStatus(int taken, int total) {
  DrawFrame(19, 21, 20, 61, 0, "Calculation Processing Status");
  DisplayField(20, 23, 10, 1, kShowPlain, "", "Completed:");
  DisplayField(20, 44, 10, 1, kShowPlain, "", "Remaining:");
  DisplayField(20, 33, 6, 7, kShowPlain, "", std::to_string(taken));
  DisplayField(20, 54, 6, 7, kShowPlain, "", std::to_string(total - taken));
  return 0;
}
