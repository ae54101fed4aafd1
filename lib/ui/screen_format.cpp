// How DisplayField turns a value into the text of its field: the numeric, mask, count and
// hidden pictures.
#include <cstdlib>

#include "lib/system/strnum.h"
#include "lib/system/text.h"
#include "lib/ui/screen_output.h"

namespace {

// Cuts on the right or pads with blanks, so the result has exactly the given width. The width must
// not be negative, as the cast would make it huge; FormatField returns before that.
std::string Fit(const std::string& text, int width) {
  std::string out = text.substr(0, static_cast<size_t>(width));
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

std::string RightJustify(const std::string& text, int width) {
  // A number that does not fit becomes stars instead of losing digits: "1234" in width 3 gives
  // "***", not a believable "123".
  if (static_cast<int>(text.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

// The picture's letters and digits stand outside its mask.
std::string Flags(const std::string& picture) {
  std::string out;
  bool inMask = false;
  for (char c : picture) {
    if (c == '\'') inMask = !inMask;
    else if (!inMask) out += c;
  }
  return out;
}

// Pours the value into the mask from the right.
std::string PourIntoMask(const std::string& text, const std::string& mask) {
  std::string value = TrimBlanks(text);
  if (!value.empty() && value[0] == '0') value[0] = ' ';
  value = TrimBlanks(value);
  std::string out = mask;
  int v = static_cast<int>(value.size()) - 1;
  for (int m = static_cast<int>(mask.size()) - 1; m >= 0; --m) {
    char mc = mask[m];
    // When the digits run out, '#' gives a zero and 'Z' a blank. "1234.50" in "ZZZ,ZZ#.##" comes
    // out as "  1,234.50".
    if (mc == '#' || mc == 'Z') {
      out[m] = v >= 0 ? value[v--] : (mc == '#' ? '0' : ' ');
    } else if (mc == ',' || mc == '.') {
      // A separator left of the last digit is blanked. Otherwise the value's own point is used up
      // only where it meets the mask's point, which keeps the decimals aligned.
      if (v < 0) out[m] = ' ';
      else if (value[v] == mc) --v;
    }
  }
  size_t first = out.find_first_not_of(' ');
  if (first != std::string::npos && out[first] == '.') return std::string(out.size(), ' ');
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    // A minus sign can land left of a comma that has no digit before it: "-123" in "ZZZ,ZZZ" gives
    // "  -,123" first and "   -123" after this step.
    if (out[i] == '-' && out[i + 1] == ',') {
      out[i] = ' ';
      out[i + 1] = '-';
    }
  }
  return out;
}

}  // namespace

std::string FormatField(int width, const std::string& picture, const std::string& value) {
  if (width <= 0) return "";
  if (picture.empty()) return Fit(value, width);
  const std::string flags = Flags(picture);

  int decimals = -1;
  for (char c : flags) {
    if (c >= '0' && c <= '9') {
      decimals = c - '0';
      break;
    }
  }
  size_t quote = picture.find('\'');
  size_t point = picture.find('.');
  if (quote != std::string::npos && point != std::string::npos) {
    size_t close = picture.find('\'', point + 1);
    // Decimals written in the mask overrule a digit outside it: '###.##' has two characters
    // between the point and the closing quote, so 2.
    if (close != std::string::npos) decimals = static_cast<int>(close - point - 1);
  }

  std::string text;
  if (decimals >= 0 || flags.find('N') != std::string::npos) {
    int intDigits = 0, decDigits = 0, negative = 0;
    if (CheckNumStr(value, intDigits, decDigits, negative) != 0) {
      return std::string(static_cast<size_t>(width), '*');
    }
    // Picture N without a digit keeps as many decimals as the value itself has.
    if (decimals < 0) decimals = decDigits;
    text = RightJustify(RoundNumStr(value, decDigits, decimals), width);
  } else {
    text = Fit(value, width);
  }

  if (quote != std::string::npos) {
    size_t close = picture.find('\'', quote + 1);
    std::string mask = picture.substr(quote + 1, close == std::string::npos ? std::string::npos
                                                                            : close - quote - 1);
    text = PourIntoMask(text, mask);
  }

  // Read from the raw value, not from the text, so rounding and masks do not affect the tests for
  // the special words below.
  double number = std::strtod(value.c_str(), nullptr);
  if (flags.find('D') != std::string::npos && width > 6) {
    if (number >= 1 && number <= 9999) text = "various";
    else if (number == -1) text = "none";
  }
  if (flags.find('H') != std::string::npos && number == -1) text = "none";
  if (flags.find('I') != std::string::npos) {
    // Hides the characters but not their number: "1234" shows as "****". It comes last so that the
    // words set above are hidden too.
    text = std::string(TrimBlanks(text).size(), '*');
  }
  // A mask may be longer or shorter than the field, so the width is enforced once more.
  return Fit(text, width);
}
