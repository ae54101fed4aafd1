/*
 * Handles numbers and dates as text, so rounding works on the digits themselves and not on
 * floating point. Inputs are trimmed first; RoundNumStr and ZeroPadNum then lift the sign off with
 * TakeSign, work by character position and put it back in front. They do not validate their input,
 * which is the task of CheckNumStr. No state is shared between calls.
 */
#include "lib/system/strnum.h"
#include "lib/system/text.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsTrimChar(char c) { return c == ' ' || c == '\0'; }

std::string TrimBoth(const std::string& text) { return QPRTrim(QPLTrim(text)); }

bool IsSign(char c) { return c == '+' || c == '-'; }

// Leading blanks, an optional sign and the digits that follow; anything else ends the number.
int LeadingValue(const std::string& s) {
  // " -5x" gives -5. A text without digits gives 0, which CheckDate refuses as a month or day.
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && IsSign(s[i])) neg = s[i++] == '-';
  int v = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
    v = v * 10 + (s[i] - '0');
  return neg ? -v : v;
}

// Takes a sign off the front, or else off the end, of a trimmed numeric text; returns it or 0.
char TakeSign(std::string& s) {
  // Only one sign is taken: "-5-" loses the first and keeps the last.
  if (!s.empty() && IsSign(s.front())) {
    char c = s.front();
    s.erase(0, 1);
    return c;
  }
  if (!s.empty() && IsSign(s.back())) {
    char c = s.back();
    s.pop_back();
    return c;
  }
  return 0;
}

bool IsEmptyNumber(const std::string& s) {
  return s.empty() || s == "-" || s == "+" || s == ".";
}

}  // namespace

std::string QPLTrim(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsTrimChar(text[i])) ++i;
  return text.substr(i);
}

std::string QPRTrim(const std::string& text) {
  size_t n = text.size();
  while (n > 0 && IsTrimChar(text[n - 1])) --n;
  return text.substr(0, n);
}

std::string TrimStr(const std::string& text, const std::string& side) {
  return UpperAscii(side) == "L" ? QPLTrim(text) : QPRTrim(text);
}

std::string PadStr(const std::string& text, const std::string& fill, const std::string& side,
                   int width) {
  // The signed comparison makes a negative width return the text; as an unsigned value it would
  // ask for a huge pad.
  if (static_cast<long>(text.size()) >= width) return text;
  std::string pad(static_cast<size_t>(width) - text.size(), fill.empty() ? ' ' : fill[0]);
  return UpperAscii(side) == "R" ? text + pad : pad + text;
}

std::string CenterStr(const std::string& text, int width) {
  std::string t = TrimBoth(text);
  // Width 80 and 10 characters give 70 / 2 - 1 = 34 blanks. A text too wide for the width gets
  // none.
  int lead = (width - static_cast<int>(t.size())) / 2 - 1;
  if (lead <= 0) return t;
  return std::string(static_cast<size_t>(lead), ' ') + t;
}

int FirstNotIn(const std::string& text, const std::string& set) {
  size_t p = text.find_first_not_of(set);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

std::string InsertStr(const std::string& text, int pos, const std::string& ins) {
  // Clamped at both ends: zero or less inserts in front, a position past the end appends.
  size_t at = pos <= 0 ? 0 : std::min(static_cast<size_t>(pos), text.size());
  return text.substr(0, at) + ins + text.substr(at);
}

std::string ReplaceStr(const std::string& text, int start, const std::string& find,
                       const std::string& repl) {
  if (find.empty()) return text;
  std::string t = text;
  // Searching again from the same place lets a replacement join with what follows (runs of
  // blanks collapse). A replacement that holds the searched text would be found there again
  // without end, so then the search resumes after it.
  const bool selfMatching = repl.find(find) != std::string::npos;
  size_t pos = start <= 1 ? 0 : static_cast<size_t>(start) - 1;
  // A start beyond the text changes nothing. With two blanks replaced by one, a run of three
  // shrinks to two and then to one at the same place.
  while (pos <= t.size()) {
    size_t p = t.find(find, pos);
    if (p == std::string::npos) break;
    t = t.substr(0, p) + repl + t.substr(p + find.size());
    pos = selfMatching ? p + repl.size() : p;
  }
  return t;
}

int16_t MaxInt(int16_t a, int16_t b) { return a > b ? a : b; }
int16_t MinInt(int16_t a, int16_t b) { return a < b ? a : b; }

int32_t FastVal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return 0;
  bool neg = false;
  if (IsSign(text[i])) {
    if (i + 1 == text.size()) return 0;
    neg = text[i] == '-';
    ++i;
  }
  // Unsigned arithmetic lets overflow wrap without undefined behaviour: "4294967295" ends as -1.
  // The negation below is unsigned for the same reason.
  uint32_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    v = v * 10u + static_cast<uint32_t>(c - '0');
  }
  if (neg) v = 0u - v;
  return static_cast<int32_t>(v);
}

int CheckNumStr(const std::string& num, int& intDigits, int& decDigits, int& negative) {
  std::string s = TrimBoth(num);
  // Set before any return. After -1 they hold only what was counted up to the bad character.
  intDigits = 0;
  decDigits = 0;
  negative = 0;
  // A blank text or a lone sign or point is valid and counts no digits; a lone "-" leaves negative
  // at 0.
  if (IsEmptyNumber(s)) return 0;
  bool signSeen = false, pointSeen = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      ++(pointSeen ? decDigits : intDigits);
    } else if (IsSign(c)) {
      // "5-" passes and sets negative; "-5-" fails on its second sign, "5-5" on the position.
      if (signSeen || (i != 0 && i != s.size() - 1)) return -1;
      signSeen = true;
      if (c == '-') negative = 1;
    } else if (c == '.') {
      if (pointSeen) return -1;
      pointSeen = true;
    } else {
      return -1;
    }
  }
  return 0;
}

std::string RoundNumStr(const std::string& num, int curDec, int newDec) {
  std::string s = TrimBoth(num);
  char sign = TakeSign(s);
  size_t z = 0;
  while (z < s.size() && s[z] == '0') ++z;
  s.erase(0, z);

  if (newDec < curDec) {
    // Counted from the right end, so curDec must match the text. "12.345" from 3 to 2 decimals
    // gives 6 + 2 - 3 = 5: s[5], the last "5", is dropped and rounds the rest up to "12.35".
    const long drop = static_cast<long>(s.size()) + newDec - curDec;  // characters kept
    // The first dropped digit decides; with fewer characters than the decimals claimed there
    // is nothing to look at.
    if (drop >= 0 && drop < static_cast<long>(s.size()) && s[drop] >= '5' && s[drop] <= '9') {
      // The carry runs leftwards, steps over the point and turns each 9 into 0. "9.96" to one
      // decimal becomes "0.06" with the carry left over, then "10.06", and is cut to "10.0".
      long i = drop - 1;
      bool carry = true;
      for (; i >= 0 && carry; --i) {
        char& c = s[static_cast<size_t>(i)];
        if (c == '.') continue;
        if (c == '9') {
          c = '0';
        } else {
          if (c >= '0' && c <= '8') ++c;
          carry = false;
        }
      }
      if (carry) s.insert(s.begin(), '1');
    }
    // Computed anew because an inserted 1 has lengthened s. It is negative when the text is
    // shorter than the decimals to drop; the result is then "0".
    long keep = static_cast<long>(s.size()) + newDec - curDec;
    s.resize(keep < 0 ? 0 : static_cast<size_t>(keep));
  } else if (newDec > curDec) {
    // A whole number needs its point before the zeros: "5" from 0 to 2 decimals becomes "5.00".
    if (curDec == 0 && (s.empty() || s.back() != '.')) s += '.';
    s.append(static_cast<size_t>(newDec - curDec), '0');
  }
  if (newDec == 0 && !s.empty() && s.back() == '.') s.pop_back();
  if (IsEmptyNumber(s)) s = "0";
  // Tested after rounding, since the digits may have become zero: "-0.04" to one decimal gives
  // ".0". A plus sign is not put back.
  if (sign == '-' && s.find_first_of("123456789") != std::string::npos) s.insert(0, "-");
  return s;
}

std::string ZeroPadNum(const std::string& num, int width) {
  std::string s = TrimBoth(num);
  char sign = TakeSign(s);
  // The width counts the digits without the sign: "5-" at width 3 becomes "-005".
  if (static_cast<long>(s.size()) < width)
    s = std::string(static_cast<size_t>(width) - s.size(), '0') + s;
  return sign ? std::string(1, sign) + s : s;
}

int CheckDate(const std::string& date, const std::string& mask) {
  std::string d = TrimBoth(date);
  // A short date gets leading zeros to line up with the mask, "1/05/98" becoming "01/05/98". One
  // that is too long becomes all zeros and so fails the checks on the parts present in the mask.
  d = d.size() > mask.size() ? std::string(mask.size(), '0')
                             : std::string(mask.size() - d.size(), '0') + d;
  // A part missing from the mask takes a neutral value (month 1, day 1, year offset 0), so it
  // cannot fail the check.
  auto at = [&](char letter, size_t len, int none) {
    size_t p = mask.find(letter);
    return p == std::string::npos ? none : LeadingValue(d.substr(p, len));
  };
  const int month = at('M', 2, 1);
  const int day = at('D', 2, 1);
  const int year = mask.find("YYYY") != std::string::npos ? at('Y', 4, 0) : 1900 + at('Y', 2, 0);

  int days;
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: days = 31; break;
    case 4: case 6: case 9: case 11: days = 30; break;
    case 2: days = (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28; break;
    // -1 is below any positive day, so the comparison below reports a bad month without a test of
    // its own.
    default: days = -1;
  }
  int result = 0;
  // Each later test overwrites the result: 02/30/98 gives 28, while 00/00/98 gives first -1 and
  // then -2.
  if (days < day) result = days;
  if (day <= 0) result = -2;
  if (year < 1583) result = -3;
  return result;
}
