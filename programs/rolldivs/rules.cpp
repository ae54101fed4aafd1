/*
 * Turns fixed-column text lines into divisions, model entries and totals, and converts amounts
 * between text and numbers. The functions touch no files and depend on their arguments alone,
 * except that a ModelReader remembers one flag from line to line, so each model file needs its own
 * reader and its lines in order. QVC numbers leave here as five characters with leading zeros, a
 * form that the range test and the work file's keys depend on.
 */
#include "programs/rolldivs/rules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "lib/system/strnum.h"

namespace {

// Counts positions from 1. A start of 0 or beyond the end gives an empty string where substr could
// throw, and a length that runs past the end is cut.
std::string Mid(const std::string& s, size_t start, size_t len) {
  if (start < 1 || start > s.size()) return "";
  return s.substr(start - 1, len);
}

std::string Trim(const std::string& s) { return QPLTrim(QPRTrim(s)); }

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

}  // namespace

// Leaves out the third character, the hyphen: "12-3456789" gives "123456789".
std::string DivisionLine::FedIdDigits() const { return Mid(fedId, 1, 2) + Mid(fedId, 4, 7); }

void ParseDivisionHead(const std::string& line, bool& extension, int& count) {
  extension = !line.empty() && line[0] == 'E';
  // "E12" means an extension rollup with 12 divisions. Without digits from column 2 on, the count
  // is 0.
  count = static_cast<int>(AmountValue(Mid(line, 2, std::string::npos)));
}

DivisionLine ParseDivisionLine(const std::string& line) {
  // The text runs to column 28: the entry keeps it whole.
  std::string l = line;
  // Padding also keeps substr from throwing on a short line; missing parts become blanks. Columns
  // 4 and 15 are separators and are dropped.
  l.resize(28, ' ');
  return DivisionLine{l.substr(0, 3), l.substr(4, 10), l.substr(15, 13)};
}

// For "CH L10 'Wages'" the first three characters go, the quotes give the description "Wages", the
// text between "L" and the blank before the quote gives "10", and the result is 010.0. A rejected
// line returns a fresh ModelLine, so a deletion flag already set is lost with it.
ModelLine ModelReader::Next(const std::string& raw) {
  ModelLine out;
  // The hidden line is not looked at, so even a ">" at its end has no effect.
  if (skipNext_) {
    skipNext_ = false;
    return out;
  }
  std::string t = Trim(raw);
  if (StartsWith(t, "CH L")) {
    t = t.substr(3);
  } else if (StartsWith(t, "DEL ")) {
    t = t.substr(4);
    out.deletion = true;
  }
  // Also stops empty lines, for which back() below would be undefined.
  if (!StartsWith(t, "L")) return ModelLine();
  if (t.back() == '>') {
    skipNext_ = true;
    return ModelLine();
  }
  if (t.find('=') != std::string::npos) return ModelLine();
  const size_t a1 = t.find('\'');
  if (a1 == std::string::npos) return ModelLine();
  const size_t a2 = t.find('\'', a1 + 1);
  if (a2 == std::string::npos) return ModelLine();
  out.description = t.substr(a1 + 1, a2 - a1 - 1);
  // Takes what lies between the "L" and the character before the quote. The test on a1 keeps the
  // unsigned subtraction from wrapping around.
  const std::string number = a1 >= 2 ? Trim(t.substr(1, a1 - 2)) : std::string();
  if (out.description.empty() || number.empty()) return ModelLine();
  out.qvc = QvcNumber(number);
  out.counts = true;
  return out;
}

// "10" becomes "10.0", then "0010.0", then "010.0". Longer numbers lose leading digits: "1234.5"
// gives "234.5".
std::string QvcNumber(const std::string& number) {
  std::string n = number.find('.') == std::string::npos ? number + ".0" : number;
  if (n.size() < 6) n = std::string(6 - n.size(), '0') + n;
  return n.substr(n.size() - 5);
}

// Column 4 is group 1, position 4; column 5 is group 2, position 1.
void ColumnPlace(int column, int& group, int& position) {
  position = column % 4 == 0 ? 4 : column % 4;
  group = (column - position) / 4 + 1;
}

bool SingleColumnQvc(const std::string& manager, const std::string& qvc) {
  struct Range {
    const char* from;
    const char* to;
  };
  static const Range kJr[] = {
      {"001.0", "001.0"}, {"002.0", "003.0"}, {"004.4", "004.9"}, {"023.1", "023.3"},
      {"045.8", "045.8"}, {"176.1", "177.0"}, {"178.0", "178.5"}, {"198.8", "199.9"},
      {"223.1", "223.4"}, {"223.6", "223.8"}, {"245.8", "245.8"}, {"248.0", "248.5"},
      {"295.7", "295.7"}, {"295.8", "295.8"}, {"350.1", "350.6"}, {"350.8", "350.8"},
      {"350.9", "350.9"}, {"352.6", "352.6"}, {"363.1", "363.1"}, {"379.1", "379.1"},
      {"391.6", "391.8"}, {"393.0", "393.0"}, {"393.4", "393.4"}, {"393.5", "393.5"},
      {"394.0", "394.0"}, {"394.4", "394.4"}, {"394.5", "394.5"}, {"394.8", "394.8"},
      {"394.9", "394.9"}, {"396.8", "396.8"}, {"397.5", "397.5"}, {"397.6", "397.6"}};
  static const Range kOthers[] = {{"001.1", "002.2"}, {"800.0", "810.0"}};
  auto in = [&](const auto& ranges) {
    for (const Range& r : ranges)
      if (qvc >= r.from && qvc <= r.to) return true;
    return false;
  };
  return manager == "JR" ? in(kJr) : in(kOthers);
}

// Blanks are removed wherever they stand. The text is cut at the first character that does not
// fit, before strtod sees it, so "1E5" is 1, not 100000, and "*" or a blank amount is 0.
double AmountValue(const std::string& text) {
  std::string t;
  for (char c : text)
    if (c != ' ') t += c;
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (t[i] == '.' && !point) point = true;
    else if (t[i] < '0' || t[i] > '9') break;
  }
  t.resize(i);
  return std::strtod(t.c_str(), nullptr);
}

std::string ShortestDecimal(double value) {
  if (value == 0) return "0";
  char buf[64];
  // At most 15 significant digits: the noise of binary fractions in a sum stays out.
  for (int digits = 1; digits <= 15; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  std::string s = buf;
  // Whole amounts beyond the exponent form's threshold are written out in full.
  if (s.find('e') != std::string::npos && std::fabs(value) < 1e17 && value == std::floor(value)) {
    // 1500000 first comes out as "1.5e+06" and is rewritten as "1500000".
    std::snprintf(buf, sizeof buf, "%.0f", value);
    s = buf;
  }
  return s;
}

void ParseTotalLine(const std::string& line, std::string& qvc, std::string& amount) {
  // "CH L" contains a blank itself, so searching for the first blank would split the kind; fixed
  // columns are used instead.
  if (!line.empty() && line[0] == 'C') {
    qvc = Mid(line, 6, 5);
    amount = Mid(line, 12, 13);
    return;
  }
  // After the kind (one character in the calculation files' own kinds, the record-type code
  // where a format has no literal): the number, a blank and the amount.
  const size_t blank = line.find(' ');
  const size_t at = blank == std::string::npos ? line.size() : blank + 1;
  qvc = Mid(line, at + 1, 5);
  // In "L 010.0 150.5" the number starts at column 3 and the amount at column 9. A line without a
  // blank gives two empty strings.
  amount = Mid(line, at + 7, 13);
}
