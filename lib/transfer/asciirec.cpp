/*
 * Describes record lines by compact format texts, and uses these to take input lines apart and to
 * build output lines. ParseRecordFormat turns a text into a header and an element list, in which
 * the get and put functions find an element by kind and number. Layout F works by column, layout V
 * by the order of fields between blanks. An output line grows by calls of PutAsciiField and is
 * finished by WriteAsciiRecord; an input line comes from ReadAsciiRecord and is read by
 * GetAsciiField, also on behalf of BuildRecordKey.
 */
#include "lib/transfer/asciirec.h"

#include <algorithm>

#include "lib/system/trace.h"
#include "platform/dos/basicfile.h"

const char kAsciiModuleName[] = "PNTFAsci";

namespace {

// A text is a 20-character header, 10 characters for each element, then the literal. QTD has
// layout V, 3 K, 0 L and 1 D elements and a blank mask; its first element K003001A00 is kind K,
// length 3, position 1, type A, 0 decimals. The counts must match the elements that follow, as
// they decide where the literal starts.
const char* const kFormats[kFormatCount] = {
    "QTDV030001          K003001A00K002002A00K005003N01D050004A00",
    "QAAV030001          K003001A00K002002A00K005003N01D065004A00",
    "SPCF030003          K003001A00K002005A00K005008N01D005014N01D033020A00D013054N05",
    "FMVF020101XXX       K002012A00K005002N01L003009A00D015041N00D023016A00QTD",
    "QTFV010101XXXXX     K005002N01L004001A00D013003N00CH L",
    "QTSV010101XXXXX     K005002N01L001001A00D013003A00L",
    "QACV010001XXXXX     K005001N01D065002A00",
    "SPOV000102XXXXXXXXXXL001001A00D005002N01D050003A00L",
};

// Marks one element slot in a layout V output line while it is being built; WriteAsciiRecord turns
// it into a blank.
constexpr char kPlaceholder = '\x7f';

// What the module's handler does with a trapped run-time error: trace it and hand it back.
int Trapped(int err) {
  WriteErrorTrace(kAsciiModuleName, 0, err);
  return err;
}

// MID$ of a 1-based start and a length, as far as the text reaches.
std::string Mid(const std::string& s, size_t start, size_t len) {
  if (start < 1 || start > s.size()) return "";
  return s.substr(start - 1, len);
}

bool FieldChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 33 && u <= 127;
}

std::string RTrimBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Layout "V": the field at position, or (for the line's last field) the rest of the line.
std::string VariableField(const std::string& line, int position, int total) {
  int field = 0;
  bool inField = false;
  std::string value;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (FieldChar(c)) {
      if (!inField) {
        ++field;
        value.clear();
        inField = true;
      }
      value += c;
      continue;
    }
    inField = false;
    // Blanks after the start of the last field belong to its text. With total 4, the line "QTD CA
    // 00120 two words" gives "two words" for position 4.
    if (field == total) return value + line.substr(i);
    if (field == position) return value;
  }
  return field == position ? value : std::string();
}

}  // namespace

int LoadFormatTable(std::vector<std::string>& formats) {
  formats.assign(kFormatCount + 1, "");
  for (int i = 0; i < kFormatCount; ++i) formats[i + 1] = kFormats[i];
  return 0;
}

// Columns count from 1. For FMV the counts 2, 1 and 1 give four elements at columns 21, 31, 41 and
// 51, and the literal QTD starts at 61.
int ParseRecordFormat(const std::string& text, RecordFormat& format,
                      std::vector<FormatElement>& elements, std::string& literal) {
  format = RecordFormat();
  format.recType = Mid(text, 1, 3);
  const std::string layout = Mid(text, 4, 1);
  format.layout = layout.empty() ? ' ' : layout[0];
  format.kCount = TraceNumber(Mid(text, 5, 2));
  format.lCount = TraceNumber(Mid(text, 7, 2));
  format.dCount = TraceNumber(Mid(text, 9, 2));
  format.keyMask = Mid(text, 11, 10);
  const int total = std::max(0, format.kCount + format.lCount + format.dCount);
  elements.assign(static_cast<size_t>(total), FormatElement());
  for (int i = 1; i <= total; ++i) {
    const size_t start = 21 + 10 * static_cast<size_t>(i - 1);
    FormatElement& e = elements[static_cast<size_t>(i - 1)];
    const std::string kind = Mid(text, start, 1), type = Mid(text, start + 7, 1);
    e.kind = kind.empty() ? ' ' : kind[0];
    e.length = TraceNumber(Mid(text, start + 1, 3));
    e.position = TraceNumber(Mid(text, start + 4, 3));
    e.type = type.empty() ? ' ' : type[0];
    e.decimals = TraceNumber(Mid(text, start + 8, 1));
  }
  literal.clear();
  if (format.lCount > 0) literal = Mid(text, 21 + 10 * static_cast<size_t>(total), text.size());
  return 0;
}

// Without a match the output arguments keep what they held, so the status must be checked before
// they are used.
int GetRecordFormat(const std::string& recType, RecordFormat& format,
                    std::vector<FormatElement>& elements, std::string& literal) {
  for (const char* f : kFormats)
    if (recType.size() == 3 && recType == std::string(f, 3))
      return ParseRecordFormat(f, format, elements, literal);
  return kNoRecordFormat;
}

int GetAsciiField(std::string& value, const std::string& line, const std::string& kind, int n,
                  const RecordFormat& format, const std::vector<FormatElement>& elements) {
  // Elements lie in the order K, L, D. For FMV, D element 1 is number 2 + 1 + 1 = 4.
  const long index = kind == "K" ? n : static_cast<long>(format.kCount) + format.lCount + n;
  if (index < 1 || index > static_cast<long>(elements.size()))
    return Trapped(kErrSubscriptOutOfRange);
  const FormatElement& e = elements[static_cast<size_t>(index - 1)];
  if (e.length < 0) return Trapped(kErrIllegalFunctionCall);
  const size_t length = static_cast<size_t>(e.length);
  if (format.layout == 'F') {
    if (e.position < 1) return Trapped(kErrIllegalFunctionCall);
    // A line that ends before the field gives a full width of blanks; one that ends inside it
    // gives just the characters present.
    if (line.size() <= static_cast<size_t>(e.position - 1)) value.assign(length, ' ');
    else value = Mid(line, static_cast<size_t>(e.position), length);
    return 0;
  }
  value = VariableField(line, e.position, static_cast<int>(elements.size()));
  if (value.size() > length) {
    value.resize(length);
    return kAsciiTruncated;
  }
  value.resize(length, ' ');
  return 0;
}

// Joins the K values, right-justifies the result in 10 columns and overlays the default key where
// the mask has X. For FMV the state and number make 2 + 5 = 7 characters, so three blanks come
// first and the mask XXX fills them from the default key. Both strings have at least 10 characters
// by then, which keeps the overlay inside them.
int BuildRecordKey(const std::string& defaultKey, const std::string& line,
                   const RecordFormat& format, const std::vector<FormatElement>& elements,
                   std::string& key) {
  key.clear();
  for (int n = 1; n <= format.kCount; ++n) {
    std::string value;
    const int status = GetAsciiField(value, line, "K", n, format, elements);
    // A key value cut to its length is still a key: the lookup judges it.
    if (status != 0 && status != kAsciiTruncated) return status;
    key += value;
  }
  auto justify = [](std::string s) {
    return s.size() < 10 ? std::string(10 - s.size(), ' ') + s : s;
  };
  key = justify(key);
  const std::string def = justify(defaultKey);
  if (format.keyMask.find_first_not_of(' ') == std::string::npos) return 0;
  for (size_t c = 0; c < 10 && c < format.keyMask.size(); ++c)
    if (format.keyMask[c] == 'X') key[c] = def[c];
  return 0;
}

int PutAsciiField(const std::string& value, std::string& line, const std::string& kind, int n,
                  const RecordFormat& format, const std::vector<FormatElement>& elements,
                  const std::string& literal) {
  long index = static_cast<long>(format.kCount) + format.lCount + n;
  if (kind == "K") index = n;
  else if (kind == "L") index = static_cast<long>(format.kCount) + n;
  if (index < 1 || index > static_cast<long>(elements.size())) return kNoSuchElement;
  const FormatElement& e = elements[static_cast<size_t>(index - 1)];
  if (e.length < 0) return Trapped(kErrIllegalFunctionCall);
  // The first placement lays out the whole line, so a caller must clear line before each new
  // record. Layout F gets blanks up to the end of the element that starts furthest right: for SPC
  // 54 + 13 - 1 = 66.
  if (line.empty()) {
    if (format.layout == 'V') {
      line.assign(elements.size(), kPlaceholder);
    } else {
      const FormatElement* last = &elements[0];
      for (const FormatElement& x : elements)
        if (x.position > last->position) last = &x;
      line.assign(static_cast<size_t>(std::max(0, last->position + last->length - 1)), ' ');
    }
  }
  int status = 0;
  std::string placed;
  // The literal takes the place of value. Types other than A are placed as they come, with no
  // padding and no truncation status.
  if (kind == "L") {
    placed = literal;
  } else if (e.type == 'A') {
    placed = value;
    if (placed.size() > static_cast<size_t>(e.length)) {
      placed.resize(static_cast<size_t>(e.length));
      status = kAsciiTruncated;
    }
    placed.resize(static_cast<size_t>(e.length), ' ');
  } else {
    placed = value;
  }
  // Placeholders stay in the line, so elements can be placed in any order. For QTF, with # for a
  // placeholder, K at position 2 gives ##K#, then L at position 1 gives #L#K#, and D at position 3
  // gives #L#K#D.
  if (format.layout == 'V') {
    // After the p-th placeholder; an element placed beyond the placeholders goes at the end.
    size_t at = 0;
    int seen = 0;
    if (e.position >= 1) {
      at = line.size();
      for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == kPlaceholder && ++seen == e.position) {
          at = i + 1;
          break;
        }
    }
    line.insert(at, placed);
    return status;
  }
  if (e.position < 1 || static_cast<size_t>(e.position) > line.size())
    return Trapped(kErrIllegalFunctionCall);
  const size_t from = static_cast<size_t>(e.position - 1);
  // The count is held to the element, the value and the rest of the line, so the line keeps its
  // length.
  const size_t count = std::min({static_cast<size_t>(e.length), placed.size(), line.size() - from});
  line.replace(from, count, placed.substr(0, count));
  return status;
}

int WriteAsciiRecord(const std::string& line, const RecordFormat& format, int fileNo) {
  // Working on a copy leaves the caller its line for a log entry. The slot before the first
  // element would leave a leading blank, hence the trim on the left; for a line of blanks
  // find_first_not_of gives npos and min limits the erase to the whole text.
  std::string out = line;
  if (format.layout == 'V') {
    std::replace(out.begin(), out.end(), kPlaceholder, ' ');
    out.erase(0, std::min(out.size(), out.find_first_not_of(' ')));
  }
  const int rc = basic::PrintLine(fileNo, RTrimBlanks(out));
  return rc ? Trapped(rc) : 0;
}

int OpenAsciiFile(const std::string& name, int& fileNo) {
  const int no = basic::FreeFile();
  if (no == 0) return Trapped(basic::kErrTooManyFiles);
  const int rc = basic::Open(name, no, basic::Mode::Input);
  if (rc) return Trapped(rc);
  // Set after a successful open, so a failure leaves the caller's number as it was.
  fileNo = no;
  return 0;
}

int CloseAsciiFile(int& fileNo) {
  const int rc = basic::Close(fileNo);
  fileNo = 0;
  return rc ? Trapped(rc) : 0;
}

int ReadAsciiRecord(int fileNo, std::string& line) {
  for (;;) {
    bool atEnd = false;
    int rc = basic::Eof(fileNo, atEnd);
    if (rc) return Trapped(rc);
    if (atEnd) {
      line.clear();
      return kAsciiEndOfFile;
    }
    rc = basic::LineInput(fileNo, line);
    // The end can show up here as well as in Eof; both give an emptied line and the same status.
    if (rc == basic::kErrInputPastEnd) {
      line.clear();
      return kAsciiEndOfFile;
    }
    if (rc) return Trapped(rc);
    if (line.find_first_not_of(' ') != std::string::npos) return 0;
  }
}
