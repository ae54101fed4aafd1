/*
 * Turns the bytes of the shared record buffer into text and back, as the field definitions lay
 * down. A field number becomes an entry in the definition list, then a place in the record, and
 * the storage kind of its type picks the conversion. GetFld and PutFld are the traced entry points
 * on which the screen, blank-record and key functions build. They work on the one BERecordBuffer,
 * so the right record must be there before a call, and changes stay there until the guide is
 * written.
 */
#include "lib/taxdata/fields.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lib/system/leword.h"
#include "lib/system/strnum.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/screen_output.h"
#include "lib/taxdata/aptables.h"
#include "lib/taxdata/recordbuffer.h"
#include "lib/taxdata/guidekey.h"

namespace {

enum class Storage { Int32, Int16, Double, Text };

// A type not listed here is treated as text, so a new numeric type must be added here before it
// can be stored as a number.
Storage StorageOf(int type) {
  if ((type >= 14 && type <= 20) || type == 22 || type == 25 || type == 26 || type == 33)
    return Storage::Int32;
  if (type == 21 || type == 23 || (type >= 27 && type <= 32)) return Storage::Int16;
  if (type == 24) return Storage::Double;
  return Storage::Text;
}

// The entry a field number names (from 1), or 0 when the screen lacks it.
int EntryIndex(const ScreenHeader& h, const std::vector<FieldDef>& fields, int mode,
               int fieldNo) {
  // Extra fields follow the screen's own in one list: with 10 own fields, extra field 2 is entry
  // 12.
  const int index = mode == 0 ? fieldNo : h.fieldCount + fieldNo;
  const int highest = mode == 0 ? h.fieldCount : h.fieldCount + h.extraCount;
  // The list may be shorter than the header's counts claim, so its size is checked too before
  // callers index it.
  if (fieldNo < 1 || index > highest || index > static_cast<int>(fields.size())) return 0;
  return index;
}

// Lengthens the record to the screen's size; returns the 0-based place of the field's bytes,
// or -1 when the definition does not lie inside the record.
long FieldPlace(const ScreenHeader& h, const FieldDef& def) {
  std::string& rec = BERecordBuffer();
  const long size = static_cast<long>(h.valueSize) + kValueBase;
  // A short record grows with zero bytes even on a read, so an integer field beyond the old end
  // reads as 0.
  if (size > static_cast<long>(rec.size())) rec.resize(size, '\0');
  const long start = static_cast<long>(def.offset) + kValueBase - 1;
  const long bytes = LocateField(def);
  // A place inside the head is refused like one past the end, because PutFld would overwrite the
  // guide's key and head data there. A negative text length is refused as well.
  if (start < kGuideHeadSize || bytes < 0 || start + bytes > static_cast<long>(rec.size()))
    return -1;
  return start;
}

// With flags[2] set, the definition's decimals are ignored and byte 22 of the record decides, so a
// record is read in the format it carries.
int DecimalsForRead(const FieldDef& def) {
  if (!def.flags[2]) return def.decimals < 0 ? 0 : def.decimals;
  const std::string& rec = BERecordBuffer();
  return rec.size() > 22 && rec[22] == '2' ? 2 : 0;
}

// Writing with flags[2] set asks ValueFormatSelector, not the record. A negative count becomes 0
// because Convert uses it as a length.
int DecimalsForWrite(const FieldDef& def) {
  const int d = def.flags[2] ? ValueFormatSelector() : def.decimals;
  return d < 0 ? 0 : d;
}

// Shortest text of value / 10^decimals; a zero before the point is not written (".5").
std::string ScaledText(int64_t value, int decimals) {
  if (value == 0) return "0";
  const bool neg = value < 0;
  std::string digits = std::to_string(neg ? -value : value);
  std::string ip = digits, fp;
  if (decimals > 0) {
    // Keeps at least one digit before the point: -5 with 2 decimals is padded to 005, splits into
    // 0 and 05, and ends as -.05.
    if (static_cast<int>(digits.size()) <= decimals)
      digits = std::string(decimals - digits.size() + 1, '0') + digits;
    ip = digits.substr(0, digits.size() - decimals);
    fp = digits.substr(digits.size() - decimals);
    while (!fp.empty() && fp.back() == '0') fp.pop_back();
    if (ip == "0" && !fp.empty()) ip.clear();
  }
  return (neg ? "-" : "") + ip + (fp.empty() ? "" : "." + fp);
}

std::string DoubleText(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

// A numeric text taken apart: sign, digits before and after the point.
struct Number {
  bool negative = false;
  std::string whole, fraction;
};

bool ParseNumber(const std::string& text, Number& n) {
  int intDigits = 0, decDigits = 0, negative = 0;
  // The loop below just collects digits and skips other characters, so it relies on this check to
  // refuse what is not a number.
  if (CheckNumStr(text, intDigits, decDigits, negative) != 0) return false;
  n.negative = negative != 0;
  bool point = false;
  for (char c : text) {
    if (c == '.') point = true;
    else if (c >= '0' && c <= '9') (point ? n.fraction : n.whole) += c;
  }
  return true;
}

// Digits without leading zeros as a magnitude; false when it has more than 18 digits.
bool Magnitude(const std::string& digits, uint64_t& m) {
  size_t i = digits.find_first_not_of('0');
  std::string d = i == std::string::npos ? "" : digits.substr(i);
  // Eighteen digits fit in 64 bits, so stoull cannot fail on overflow.
  if (d.size() > 18) return false;
  m = d.empty() ? 0 : std::stoull(d);
  return true;
}

// remainder tells that non-zero digits after m were cut off. At the limit itself they count as
// exceeding it: 2147483647.4 without decimals is refused. The negative side reaches one further,
// so -2147483648 passes.
bool InRange(bool negative, uint64_t m, bool remainder, uint64_t maxPositive) {
  if (negative) return m < maxPositive + 1 || (m == maxPositive + 1 && !remainder);
  return m < maxPositive || (m == maxPositive && !remainder);
}

// The stored bytes of a value (status 0, -109 stored; -101, -102 not stored).
int Convert(const FieldDef& def, const std::string& value, std::string& bytes) {
  const Storage kind = StorageOf(def.type);
  if (kind == Storage::Text) {
    // Trailing blanks go before the length test, so they alone do not cause kFldTruncated. The
    // zero fill clears what a longer earlier value left in the field.
    std::string t = RTrimBlanks(value);
    const size_t len = def.length < 0 ? 0 : def.length;
    int status = 0;
    if (t.size() > len) {
      t.resize(len);
      status = kFldTruncated;
    }
    bytes = Fit(t, len, '\0');
    return status;
  }
  Number n;
  if (!ParseNumber(value, n)) return kFldNotANumber;
  const int d = DecimalsForWrite(def);
  // The number of digits decides, not their value: 1.500 with two decimals also gives kFldRounded.
  const int status = static_cast<int>(n.fraction.size()) > d ? kFldRounded : 0;
  if (kind == Storage::Double) {
    std::string t = (n.negative ? "-" : "") + (n.whole.empty() ? "0" : n.whole) + "." +
                    n.fraction + "0";
    double v = strtod(t.c_str(), nullptr);
    bytes.assign(8, '\0');
    memcpy(bytes.data(), &v, 8);
    return status;
  }
  uint64_t m = 0;
  // The scale comes from appending d zeros to the whole part, so 12.7 with one decimal is stored
  // as 120.
  if (kind == Storage::Int16) {
    // The whole part only: the fraction is dropped.
    if (!Magnitude(n.whole + std::string(d, '0'), m) || !InRange(n.negative, m, false, 32767))
      return kFldTooLarge;
    int v = n.negative ? -static_cast<int>(m) : static_cast<int>(m);
    bytes.assign(2, '\0');
    PutLE16(bytes, 0, v);
    return status;
  }
  // value x 10^d, rounded to the nearest integer with a half going to the even neighbour.
  std::string scaled = n.whole + n.fraction.substr(0, d);
  if (static_cast<int>(n.fraction.size()) < d) scaled += std::string(d - n.fraction.size(), '0');
  const std::string rest = static_cast<int>(n.fraction.size()) > d ? n.fraction.substr(d) : "";
  const bool remainder = rest.find_first_not_of('0') != std::string::npos;
  if (!Magnitude(scaled, m) || !InRange(n.negative, m, remainder, 2147483647))
    return kFldTooLarge;
  if (!rest.empty()) {
    const bool beyondHalf = rest[0] > '5' ||
                            (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    // With two decimals, 2.345 gives m = 234 and an exact half, and stays 234 because m is even.
    // 2.355 gives 235 and goes up to 236; 2.3451 lies beyond the half and goes up to 235. InRange
    // has already left room for this step.
    if (beyondHalf || (rest[0] == '5' && !beyondHalf && (m & 1))) ++m;
  }
  int64_t v = n.negative ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
  bytes = LeBytes(static_cast<uint32_t>(v), 4);
  return status;
}

std::string DefTrace(const FieldDef& d) {
  return NumText(d.type) + NumText(d.length) + NumText(d.decimals) + NumText(d.offset);
}

// Field reads show on the right of the status line, writes as a status message; the message
// trace of the screen output takes both into the debug trace.
void FieldTrace(const char* what, int fieldNo, int index, int status, const std::string& value,
                const FieldDef* def, int low) {
  const int level = Trace().TraceLevel;
  // low is the first level that shows the call, so levels 2020 to 2029 trace reads alone and 2030
  // to 2099 both reads and writes.
  if (level < low || level > 2099) return;
  std::string line = std::string(what) + NumText(fieldNo) + "[" + NumText(index) + "]:(" +
                     NumText(status) + ")" + value + "|" + (def ? DefTrace(*def) : "");
  if (low == 2020) StatusRightMessage(line);
  else WriteTraceLine(line);
}

// GetFld without its trace.
int ReadField(const ScreenHeader& h, const std::vector<FieldDef>& fields, int mode, int fieldNo,
              std::string& value, int& index) {
  // index is set before the place is checked, so GetFld can trace the definition even of a field
  // outside the record. On failure value stays as the caller passed it.
  index = EntryIndex(h, fields, mode, fieldNo);
  if (index == 0) return kFldNoSuchField;
  const FieldDef& def = fields[index - 1];
  const long at = FieldPlace(h, def);
  if (at < 0) return kFldNoSuchField;
  const std::string raw = BERecordBuffer().substr(at, LocateField(def));
  switch (StorageOf(def.type)) {
    case Storage::Int32: {
      uint32_t u = 0;
      for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(ByteAt(raw, i)) << (8 * i);
      value = ScaledText(static_cast<int32_t>(u), DecimalsForRead(def));
      break;
    }
    case Storage::Int16:
      value = ScaledText(GetLE16(raw, 0), DecimalsForRead(def));
      break;
    case Storage::Double: {
      double v;
      memcpy(&v, raw.data(), 8);
      value = DoubleText(v);
      break;
    }
    case Storage::Text:
      value = QPRTrim(raw);
      break;
  }
  return 0;
}

// A missing field, an unreadable one and an empty one all give the empty text, so callers cannot
// tell them apart.
std::string FieldText(const ScreenHeader& h, const std::vector<FieldDef>& fields, int fieldNo) {
  std::string v;
  if (fieldNo < 1) return "";
  return GetFld(h, fields, 0, fieldNo, v) == 0 ? v : "";
}

}  // namespace

int LocateField(const FieldDef& def) {
  switch (StorageOf(def.type)) {
    case Storage::Int32: return 4;
    case Storage::Int16: return 2;
    case Storage::Double: return 8;
    case Storage::Text: return def.length;
  }
  return def.length;
}

int LocateField(const std::vector<FieldDef>& fields, int index) {
  if (index < 1 || index > static_cast<int>(fields.size())) return 0;
  return LocateField(fields[index - 1]);
}

int GetFld(const ScreenHeader& h, const std::vector<FieldDef>& fields, int mode, int fieldNo,
           std::string& value) {
  int index = 0;
  int status = ReadField(h, fields, mode, fieldNo, value, index);
  FieldTrace("GetFld", fieldNo, index, status, value, index ? &fields[index - 1] : nullptr, 2020);
  return status;
}

int PutFld(const ScreenHeader& h, const std::vector<FieldDef>& fields, int mode, int fieldNo,
           const std::string& value) {
  const int index = EntryIndex(h, fields, mode, fieldNo);
  int status = kFldNoSuchField;
  if (index != 0) {
    const FieldDef& def = fields[index - 1];
    const long at = FieldPlace(h, def);
    std::string bytes;
    if (at >= 0) {
      status = Convert(def, value, bytes);
      // bytes has exactly the field's width, so the replacement does not shift the fields behind
      // it. After -101 or -102 the record keeps its old value.
      if (status == 0 || status == kFldTruncated || status == kFldRounded)
        BERecordBuffer().replace(at, bytes.size(), bytes);
    }
  }
  FieldTrace("PutFld", fieldNo, index, status, value, index ? &fields[index - 1] : nullptr, 2030);
  return status;
}

int GetScreenValues(const ScreenHeader& h, const std::vector<FieldDef>& fields, int mode,
                    std::vector<std::string>& values, double& total) {
  const int count = mode == 0 ? h.fieldCount : h.extraCount;
  values.assign(count > 0 ? count : 0, "");
  total = 0;
  for (int j = 1; j <= count; ++j) {
    std::string v;
    // An unreadable field keeps its empty text and adds nothing to the total, so values[j - 1]
    // stays in step with field j and the call still returns 0.
    if (GetFld(h, fields, mode, j, v) != 0) continue;
    const FieldDef& def = fields[EntryIndex(h, fields, mode, j) - 1];
    values[j - 1] = def.type == 13 ? std::string(1, '\x10') : v;
    if (def.flags[1]) total += strtod(v.c_str(), nullptr);
  }
  return 0;
}

// The buffer is zeroed after the guide's parts are set but before the key fields are stored, since
// clearing it later would wipe them. A failed AP lookup does not stop the build; it leaves apText
// as it was.
int BuildBlankDataRecord(BEGuide& g, const ScreenHeader& h, const std::vector<FieldDef>& fields) {
  g.dataLength = static_cast<int16_t>(h.valueSize + kValueBase);
  if (g.typeCode == std::string(1, '\0') || g.typeCode.empty()) g.typeCode = " ";
  g.keyValue = 0;
  int apIndex = g.apIndex, apValue = 0;
  const int found = FindAPScreen(g.state, apIndex, g.screenNo, g.typeCode, apValue);
  g.apIndex = static_cast<int16_t>(apIndex);
  g.apValue = static_cast<int16_t>(apValue);
  g.char23 = EntityFormatChar();
  if (found == 0) {
    std::string text, formId;
    GetAPEntry(g.state, apIndex, text, formId);
    g.apText = Fit(text, 30);
  }
  g.description = Fit(h.title, 30);
  g.char84 = h.flag ? "S" : "F";
  BERecordBuffer().assign(h.valueSize + kValueBase > kGuideHeadSize
                              ? h.valueSize + kValueBase : kGuideHeadSize, '\0');
  PackBEGuide(g);
  int status = 0;
  // Any status but 0 ends the sequence, even a truncated or rounded value that was stored.
  if (status == 0 && h.subNoField > 0)
    status = PutFld(h, fields, 0, h.subNoField, std::to_string(g.subNo));
  if (status == 0 && h.seqField > 0)
    status = PutFld(h, fields, 0, h.seqField, std::to_string(g.seqNo));
  if (status == 0 && h.typeField > 0) status = PutFld(h, fields, 0, h.typeField, g.typeCode);
  return status;
}

// Rebuilds the guide's key from the values now in the record. SetBEKeyParts may hand entity and
// state back trimmed and padded.
int UpdateKeyFields(BEGuide& g, std::string& entity, int screenNo, std::string& state,
                    const ScreenHeader& h, const std::vector<FieldDef>& fields) {
  std::string type = h.typeField > 0 ? FieldText(h, fields, h.typeField) : "";
  if (type.empty()) type = " ";
  int apIndex = g.apIndex, apValue = 0;
  int status = FindAPScreen(state, apIndex, screenNo, type, apValue);
  // SetBEKeyParts uses -1 to -6 for the single key parts, so a missing AP entry gets its own
  // number.
  if (status == -1) status = -7;
  if (status != 0) return status;
  const std::string sub = FieldText(h, fields, h.subNoField);
  const std::string seq = FieldText(h, fields, h.seqField);
  if (h.keyField > 0) g.keyValue = static_cast<int16_t>(FastVal(FieldText(h, fields, h.keyField)));
  // The key is built in a separate guide, so a refused part leaves the key in g as it was.
  BEGuide work;
  status = SetBEKeyParts(entity, state, apIndex, sub, screenNo, type, seq, work);
  if (status != 0) return status;
  g.CopyKeyFrom(work);
  g.apValue = static_cast<int16_t>(apValue);
  std::string text, formId;
  GetAPEntry(state, apIndex, text, formId);
  g.apText = Fit(text, 30);
  std::string desc = h.descField > 0 ? QPRTrim(FieldText(h, fields, h.descField)) : "";
  g.description = Fit(desc.empty() ? h.title : desc, 30);
  return 0;
}
