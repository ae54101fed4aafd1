/*
 * Translates between a positional options string and the one-letter choices of the option screens.
 * The decoders trim the stored string and read it through OptionAt, so a short string gets the
 * meaning a blank has in each position. The builders write positions 1 to 15 in full, and the
 * federal one appends report codes after them. White paper and MECFR are partly inferred from
 * string length or the first code, so builders, decoders and DescribeOptions must change together.
 */
#include "lib/calc/mcoptions.h"

#include "lib/system/text.h"

namespace {

char YesNo(char c) { return c == 'Y' ? 'Y' : 'N'; }

// OutputPosition is the inverse: printer is P as a choice but X in the string, and the facility is
// stored as a blank, so a short string decodes to F.
char OutputChoice(char pos11) { return pos11 == 'X' ? 'P' : pos11 == 'D' ? 'D' : 'F'; }
char OutputPosition(char choice) { return choice == 'P' ? 'X' : choice == 'D' ? 'D' : ' '; }

}  // namespace

char OptionAt(const std::string& options, int pos) {
  // Without the lower bound, position 0 would pass the size test and index before the string.
  return pos >= 1 && static_cast<size_t>(pos) <= options.size() ? options[pos - 1] : ' ';
}

void SetOptionAt(std::string& options, int pos, char c) {
  if (pos < 1) return;
  if (options.size() < static_cast<size_t>(pos)) options.resize(pos, ' ');
  options[pos - 1] = c;
}

std::string ReportCodes(const std::string& options) {
  constexpr size_t kReportCodesFrom = 16;
  return options.size() >= kReportCodesFrom ? RTrimBlanks(options.substr(kReportCodesFrom - 1))
                                            : "";
}

// One code fills positions 16 and 17, so a string with just the laser code has length 17 and does
// not count.
bool HasWhitePaperReports(const std::string& options) { return RTrimBlanks(options).size() > 17; }

FederalChoices DecodeFederalOptions(const std::string& stored) {
  const std::string o = RTrimBlanks(stored);
  FederalChoices c;
  char p12 = OptionAt(o, 12);
  bool extension = p12 == 'X' || p12 == 'Y';
  c.calcType = extension ? 'E' : 'R';
  c.filing = extension || OptionAt(o, 10) == '0' ? 'F' : 'S';
  c.consolidated = YesNo(OptionAt(o, 2));
  // Laser and detail are on unless N is stored, so a blank counts as yes, while the YesNo
  // positions take it as no.
  c.laser = OptionAt(o, 3) == 'N' ? 'N' : 'Y';
  c.whitePaper = o.size() > 17 ? 'Y' : 'N';
  c.detail = OptionAt(o, 8) != 'N' ? 'Y' : 'N';
  c.supplementary = YesNo(OptionAt(o, 15));
  if (c.consolidated != 'Y') {
    c.mecfr = 'N';
    c.flat = 'N';
  } else if (OptionAt(o, 4) == 'F') {
    // Flat overwrites the MECFR letter in position 4, so MECFR is recovered from the codes: its
    // list starts with 15, the plain white-paper list with 01. Without those codes mecfr reads as
    // N.
    c.mecfr = o.size() > 15 && o.compare(15, 2, "15") == 0 ? 'Y' : 'N';
    c.flat = 'Y';
  } else {
    c.mecfr = YesNo(OptionAt(o, 4));
    c.flat = 'N';
  }
  char p5 = OptionAt(o, 5);
  c.parents = p5 == 'A' || p5 == 'R' ? p5 : 'N';
  c.output = OutputChoice(OptionAt(o, 11));
  return c;
}

char AffiliationsFlag(const FederalChoices& c, bool topOfStructure) {
  return c.calcType == 'E' && c.consolidated == 'Y' && topOfStructure ? 'Y' : 'N';
}

std::string BuildFederalOptions(const FederalChoices& c, const FederalDialogs& d,
                                const std::string& structure, bool topOfStructure) {
  // Index 0 is filler so that indexes match the 1-based positions; 1, 6 and 7 are supplied when
  // the string is joined.
  std::string p(16, ' ');  // p[1] .. p[15]
  p[2] = c.consolidated;
  p[3] = c.laser == 'Y' ? 'L' : 'N';
  p[4] = d.divisions != 0 ? d.divisions : c.mecfr;
  p[5] = c.parents;
  p[8] = d.pos8;
  p[9] = AffiliationsFlag(c, topOfStructure);
  p[10] = c.filing == 'F' ? '0' : '1';
  p[11] = OutputPosition(c.output);
  bool single = c.consolidated != 'Y';
  if (c.calcType == 'E') {
    p[12] = single ? 'Y' : 'X';
  } else if (single) {
    // A single return gives S or V by filing, a consolidated one C or L in structure FD. Any other
    // structure gives K, and filing then shows only in position 10.
    p[12] = p[10] == '0' ? 'S' : 'V';
  } else if (structure == "FD") {
    p[12] = p[10] == '0' ? 'C' : 'L';
  } else {
    p[12] = 'K';
  }
  p[13] = d.pos13;
  p[14] = d.pos14;
  p[15] = c.supplementary;

  bool laserReturn = c.calcType == 'R' && p[3] == 'L';
  std::string codes;
  // These tests need the MECFR or divisions letter still in p[4], so F may replace it only after
  // the codes are chosen.
  if (c.whitePaper == 'Y' && p[4] == 'N') {
    codes = kWhitePaperCodes;
  } else if (c.whitePaper == 'Y') {
    codes = kMecfrCodes;
    if (laserReturn && !single && p[4] == 'Y') codes += kLaserOnlyCode;
  } else if (laserReturn) {
    codes = kLaserOnlyCode;
  }
  if (c.flat == 'Y') p[4] = 'F';

  // One letter, positions 2 to 5, two structure characters and positions 8 to 15 make 15, so the
  // codes start at 16. Default choices and dialogs with structure FD give "FNNNNFDNN0 S  N".
  std::string s = "F" + p.substr(2, 4);
  std::string st = structure.substr(0, 2);
  st.resize(2, ' ');
  return s + st + p.substr(8, 8) + codes;
}

bool IsDivisionalRequest(const std::string& o) {
  // Position 3 or 8 must differ from N; a blank is enough, so a short string can qualify.
  return OptionAt(o, 2) == 'N' && OptionAt(o, 4) == 'Y' &&
         !(OptionAt(o, 3) == 'N' && OptionAt(o, 8) == 'N');
}

StateChoices DecodeStateOptions(const std::string& stored) {
  const std::string o = RTrimBlanks(stored);
  StateChoices c;
  c.calcType = OptionAt(o, 12) == 'V' ? 'V' : 'E';
  c.consolidated = YesNo(OptionAt(o, 2));
  c.laser = OptionAt(o, 3) == 'N' ? 'N' : 'Y';
  c.detail = YesNo(OptionAt(o, 4));
  c.filing = YesNo(OptionAt(o, 10));
  c.audit = YesNo(OptionAt(o, 13));
  c.supplementary = YesNo(OptionAt(o, 15));
  c.saveCombined = YesNo(OptionAt(o, 9));
  c.savePlanning = YesNo(OptionAt(o, 8));
  c.output = OutputChoice(OptionAt(o, 11));
  return c;
}

std::string BuildStateOptions(const StateChoices& c, const std::string& state, char laserFormat) {
  bool consolidated = c.consolidated == 'Y';
  char p12 = c.calcType == 'V' ? 'V' : consolidated ? 'X' : 'Y';
  // Only a consolidated extension has a laser format of its own (column 4 of the state line).
  char format = p12 == 'X' ? laserFormat : 'L';
  char p3 = c.laser == 'Y' ? (format == 'M' ? 'M' : 'L') : 'N';
  std::string st = state == "**" ? "  " : state.substr(0, 2);
  st.resize(2, ' ');
  std::string s = "S";
  s += c.consolidated;
  s += p3;
  s += c.detail;
  s += 'N';
  s += st;
  s += c.savePlanning;
  s += c.saveCombined;
  s += c.filing;
  s += OutputPosition(c.output);
  s += p12;
  s += c.audit;
  s += 'L';
  s += c.supplementary;
  return s;
}

void DescribeOptions(const std::string& options, std::string& text) {
  const std::string o = RTrimBlanks(options);
  char p12 = OptionAt(o, 12);
  bool extension = p12 == 'X' || p12 == 'Y';
  text.clear();
  if (OptionAt(o, 1) == 'S') {
    // Codes D, N and T replace this prefix instead of adding to it.
    text = OptionAt(o, 2) == 'Y' ? "Consolidated " : "Single ";
    if (extension) text += "Ext ";
    else if (p12 == 'S' || p12 == 'C') text += "Ret ";
    else if (p12 == 'V') text += "ES Voucher ";
    else if (p12 == 'D') text = "Domestic Combined ";
    else if (p12 == 'N') text = "NEXUS ";
    else if (p12 == 'T') text = "Separate Total ";
    if (OptionAt(o, 3) != 'N') text += "Laser ";
    if (OptionAt(o, 4) == 'Y') text += "Detail ";
    if (OptionAt(o, 10) == 'Y') text += "Filing ";
    if (OptionAt(o, 13) == 'Y') text += "Calc & Audit ";
  } else {
    // Position 12 is read differently from a state string: V is State Filing here, not ES Voucher.
    // The federal default string gives "Sgl Ret Laser to Facility".
    bool consolidated = OptionAt(o, 2) == 'Y';
    text = consolidated ? "Con " : "Sgl ";
    if (extension) {
      text += "Ext ";
    } else if (p12 == 'S' || p12 == 'C') {
      text += "Ret ";
    } else if (p12 == 'V' || p12 == 'L') {
      text += "State Filing ";
    } else if (p12 == 'K') {
      std::string st = o.size() >= 7 ? o.substr(5, 2) : std::string("  ");
      text += "Ret ";
      text += st == "**" ? "(All Structs) " : "(" + st + " Struct) ";
    }
    if (OptionAt(o, 3) != 'N') text += "Laser ";
    if (o.size() > 17) text += "Paper ";
    if (OptionAt(o, 9) == 'Y' && !extension) text += "851 ";
    if (OptionAt(o, 8) != 'N') {
      text += "DAS";
      if (!consolidated) text += OptionAt(o, 8) == 'D' ? "(Dtl) " : "(Sum) ";
      if (OptionAt(o, 13) == 'Y') text += "Zero Bal ";
      switch (OptionAt(o, 14)) {
        case 'Y': text += "Supp Div. "; break;
        case 'N': text += "Show Div. "; break;
        case 'C': text += " Columnar "; break;
        case 'S': text += " Stacked "; break;
        default: break;
      }
    }
    if (OptionAt(o, 4) == 'Y') {
      text += "MECFR ";
    } else if (OptionAt(o, 4) == 'F') {
      if (o.size() > 15 && o.compare(15, 2, "15") == 0) text += "MECFR ";
      text += "(Flat) ";
    }
  }
  if (OptionAt(o, 15) == 'Y') text += "Schds ";
  char out = OptionAt(o, 11);
  text += out == 'D' ? "to Disk" : out == 'X' ? "to Printer" : "to Facility";
}
