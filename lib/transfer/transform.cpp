/*
 * Translates between foreign record keys and BE locations by single-record reads from five Btrieve
 * files, each bound to its own slot. A lookup cuts fixed-column text into parts, packs them into
 * the binary key the file is indexed by, reads the record and decodes its other half as the
 * result. The file must be open in its slot first. The next-duplicate lookups go on from the
 * position the last read left in that slot, so no other read of the same file may come between. A
 * result argument is changed only when the status is 0, and text that does not fit 16-bit numbers
 * gives kErrOverflow without a read.
 */
#include "lib/transfer/transform.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "lib/system/btrieve.h"
#include "lib/system/sysctl.h"
#include "lib/taxdata/records.h"

namespace {

constexpr int kErrOverflow = 6;
constexpr int kMapRecordSize = 13;
constexpr int kMoveRecordSize = 12;

std::string Upper(std::string s) {
  // The cast matters for characters above 127, which may be negative as char and are then outside
  // what toupper accepts.
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// BASIC's VAL: leading blanks, a sign, digits, a point, digits, an exponent; the first other
// character ends the number; no number is 0.
double Val(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  std::string n;
  if (text[i] == '+' || text[i] == '-') n += text[i++];
  bool digits = false;
  while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) n += text[i++], digits = true;
  if (i < text.size() && text[i] == '.') {
    n += text[i++];
    while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) n += text[i++], digits = true;
  }
  if (!digits) return 0;
  // The exponent letter counts only when a digit follows, with or without a sign: "1.5D2" gives
  // 150, while "12E" gives 12. D is rewritten as e because strtod does not know it.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::string e = "e";
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) e += text[j++];
    if (j < text.size() && isdigit(static_cast<unsigned char>(text[j]))) {
      while (j < text.size() && isdigit(static_cast<unsigned char>(text[j]))) e += text[j++];
      n += e;
    }
  }
  return strtod(n.c_str(), nullptr);
}

// BASIC's CINT: rounded half to even; false (overflow) outside the 16-bit range.
bool CInt(double v, int16_t& out) {
  if (!std::isfinite(v)) return false;
  // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The range test comes after the
  // rounding, so 32767.4 still fits and 32767.5 overflows.
  const double r = std::nearbyint(v);
  if (r < -32768 || r > 32767) return false;
  out = static_cast<int16_t>(r);
  return true;
}

std::string Le16(int v) {
  std::string s(2, '\0');
  PutLE16(s, 0, v);
  return s;
}

// The slot is copied so that callers can pass the constants. The size of data tells Btrieve how
// much it may return, so callers size the record buffer first. Btrieve also writes the key of the
// record it found back into key.
int Call(int op, int slotNo, std::string& data, std::string& key, int keyNum) {
  int slot = slotNo;
  int len = static_cast<int>(data.size());
  return BtrieveFar(op, slot, data.data(), len, key, keyNum);
}

int OpenSlot(int slotNo, const std::string& name) {
  int slot = slotNo;
  int len = 0;
  // Btrieve takes the file name from the key buffer and needs the blank to see where the name
  // ends.
  std::string key = TransformFileName(name) + " ";
  return BtrieveFar(0, slot, nullptr, len, key, 0);
}

int CloseSlot(int slotNo) {
  int slot = slotNo;
  int len = 0;
  std::string key;
  return BtrieveFar(1, slot, nullptr, len, key, 0);
}

struct Location {
  std::string state;
  int16_t screen = 0, occurrence = 0, field = 0;
};

// "CA012002045" gives state CA, screen 12, occurrence 2 and field 45. Three characters can still
// overflow, as "9E9" is read as a number with an exponent. On failure loc may be partly filled.
int ParseLocation(const std::string& text, Location& loc) {
  const std::string t = Fit(text, 11);
  loc.state = Upper(t.substr(0, 2));
  if (!CInt(Val(t.substr(2, 3)), loc.screen) || !CInt(Val(t.substr(5, 3)), loc.occurrence) ||
      !CInt(Val(t.substr(8, 3)), loc.field))
    return kErrOverflow;
  return 0;
}

// The occurrence is left out because the files map a field once for all its occurrences; where it
// matters, the caller applies it to the result with ShiftOccurrence.
std::string LocationKey(const Location& loc) {
  return loc.state + Le16(loc.screen) + Le16(loc.field);
}

// Decodes the 7-byte foreign key at offset at: type, state, code key, field. It is at 0 in the
// impexp records and at 6, behind the location, in the qtdclc and qaaclc records.
ForeignKey KeyFromBytes(const std::string& rec, size_t at) {
  ForeignKey k;
  k.type = rec[at];
  k.state = rec.substr(at + 1, 2);
  k.codeKey = GetLE16(rec, at + 3);
  k.field = GetLE16(rec, at + 5);
  return k;
}

// The code key of an occurrence above 1 of a record type that numbers its occurrences.
int ShiftOccurrence(ForeignKey& k, char shiftedType, int occurrence) {
  if (k.type != shiftedType || occurrence <= 1) return 0;
  // Each occurrence after the first moves the code key up by 130: occurrence 2 of code key 20
  // gives 150. The sum is made in a long so that the range can be tested before it is narrowed.
  const long v = static_cast<long>(occurrence - 1) * 130 + k.codeKey;
  if (v < -32768 || v > 32767) return kErrOverflow;
  k.codeKey = static_cast<int16_t>(v);
  return 0;
}

// Foreign key text: record type, state, tax-data code, field; the lookup's key parts.
struct ForeignText {
  std::string type, state;
  // Kept unscaled, since the callers scale it in different ways before rounding it to a key.
  double code = 0;
  int16_t field = 0;
};

// "QTDCA012.5007" gives type QTD, state CA, code 12.5 and field 7.
int ParseForeign(const std::string& text, ForeignText& f) {
  const std::string t = Fit(text, 13);
  f.type = Upper(t.substr(0, 3));
  f.state = Upper(t.substr(3, 2));
  f.code = Val(t.substr(5, 5));
  return CInt(Val(t.substr(10, 3)), f.field) ? 0 : kErrOverflow;
}

// The type in the text is not looked at: every key for this file starts with "4". Code 12.5 goes
// in as 125.
int FedmoveKey(const std::string& foreignKeyText, std::string& key) {
  ForeignText f;
  int16_t code = 0;
  if (ParseForeign(foreignKeyText, f) != 0 || !CInt(f.code * 10, code)) return kErrOverflow;
  key = "4" + f.state + Le16(code) + Le16(f.field);
  return 0;
}

// The sequence is not set here because the records hold none, so the target keeps the one it had.
void TargetFromMap(const std::string& rec, size_t at, TransformTarget& target) {
  target.state = rec.substr(at, 2);
  target.screen = GetLE16(rec, at + 2);
  target.field = GetLE16(rec, at + 4);
}

// State CA, screen 7 and field 45 written over "NY001002003" give "CA007002045": the occurrence
// 002 survives.
std::string LocationText(const std::string& before, const TransformTarget& t) {
  std::string text = Fit(before, 11);
  text.replace(0, 2, Fit(t.state, 2));
  text.replace(2, 3, Fit(KeyNumberText(t.screen), 3));
  text.replace(8, 3, Fit(KeyNumberText(t.field), 3));
  return text;
}

// Builds the layout that ParseForeign reads: type "1", state CA, code key 125 and field 7 become
// "QTDCA012.5007".
std::string ForeignKeyText(const ForeignKey& k) {
  return RecordTypeCode(std::string(1, k.type)) + Fit(k.state, 2) + ScreenNumberText(k.codeKey) +
         KeyNumberText(k.field);
}

// A lookup by location and its text form.
int ExportText(int (*lookup)(const std::string&, ForeignKey&), const std::string& location,
               std::string& text) {
  ForeignKey k;
  const int status = lookup(location, k);
  if (status == 0) text = ForeignKeyText(k);
  return status;
}

int TargetText(int (*lookup)(const std::string&, TransformTarget&), const std::string& from,
               std::string& text) {
  TransformTarget t;
  const int status = lookup(from, t);
  // The old text is also the input here, because its occurrence has to be carried over.
  if (status == 0) text = LocationText(text, t);
  return status;
}

}  // namespace

// The byte layout has to agree with KeyFromBytes, which reads the same four parts back.
std::string ForeignKey::Bytes() const { return std::string(1, type) + Fit(state, 2) + Le16(codeKey) + Le16(field); }

std::string TransformFileName(const std::string& name) { return HomeDir() + SysCtlFld(18) + name; }

int OpenImpExpFile() { return OpenSlot(kImpExpSlot, "impexp.btv"); }
int OpenQaaClcFile() { return OpenSlot(kQaaClcSlot, "qaaclc.btv"); }
int OpenQtdClcFile() { return OpenSlot(kQtdClcSlot, "qtdclc.btv"); }
int OpenQaaFmvFile() { return OpenSlot(kQaaFmvSlot, "qaafmv.btv"); }
int OpenQtdFmvFile() { return OpenSlot(kQtdFmvSlot, "qtdfmv.btv"); }
int CloseImpExpFile() { return CloseSlot(kImpExpSlot); }
int CloseQaaClcFile() { return CloseSlot(kQaaClcSlot); }
int CloseQtdClcFile() { return CloseSlot(kQtdClcSlot); }
int CloseQaaFmvFile() { return CloseSlot(kQaaFmvSlot); }
int CloseQtdFmvFile() { return CloseSlot(kQtdFmvSlot); }

// The status is that of the first open that failed. The files opened before it stay open, so the
// caller still has to close them.
int OpenTransformFiles() {
  int status = OpenImpExpFile();
  if (status == 0) status = OpenQtdClcFile();
  if (status == 0) status = OpenQaaClcFile();
  if (status == 0) status = OpenQtdFmvFile();
  if (status == 0) status = OpenQaaFmvFile();
  return status;
}

int CloseTransformFiles() {
  int status = CloseImpExpFile();
  if (status == 0) status = CloseQtdClcFile();
  if (status == 0) status = CloseQaaClcFile();
  if (status == 0) status = CloseQtdFmvFile();
  if (status == 0) status = CloseQaaFmvFile();
  return status;
}

int GetImportTransform(const std::string& foreignKeyText, TransformTarget& target) {
  ForeignText f;
  // The type is settled before the rest is parsed, so one that this file does not serve returns
  // 100 without a read.
  const std::string head = Upper(Fit(foreignKeyText, 3));
  char type;
  if (head == "QTD") type = '1';
  else if (head == "QAA") type = '2';
  else if (head == "SPC") type = '3';
  else return 100;
  if (ParseForeign(foreignKeyText, f) != 0) return kErrOverflow;
  int16_t code = 0, sequence = 0;
  // An SPC code carries its occurrence, which is split off before the search because the file is
  // keyed by the first occurrence. Code 15.0 gives a = 149 and b = 14, so the code key is 149 %
  // 130 + 1 = 20 and the sequence 14 / 13 + 1 = 2. The other types keep sequence 0.
  if (type == '3') {
    int16_t a = 0, b = 0;
    if (!CInt(10 * f.code - 1, a) || !CInt(f.code - 1, b)) return kErrOverflow;
    code = static_cast<int16_t>(a % 130 + 1);
    sequence = static_cast<int16_t>(b / 13 + 1);
  } else if (!CInt(f.code * 10, code)) {
    return kErrOverflow;
  }
  std::string key = std::string(1, type) + f.state + Le16(code) + Le16(f.field);
  std::string rec(kMapRecordSize, '\0');
  // Operation 5 is Get Equal. Index 0 of this file is the foreign key; GetExportTransform searches
  // the same file by location through index 1.
  const int status = Call(5, kImpExpSlot, rec, key, 0);
  if (status != 0) return status;
  TargetFromMap(rec, 7, target);
  target.sequence = sequence;
  return 0;
}

int GetFedmoveTransform(const std::string& foreignKeyText, TransformTarget& target) {
  std::string key;
  if (FedmoveKey(foreignKeyText, key) != 0) return kErrOverflow;
  std::string rec(kMapRecordSize, '\0');
  const int status = Call(5, kQtdFmvSlot, rec, key, 0);
  if (status == 0) TargetFromMap(rec, 7, target);
  return status;
}

int GetNextFedmoveDuplicate(const std::string& foreignKeyText, TransformTarget& target) {
  std::string key;
  if (FedmoveKey(foreignKeyText, key) != 0) return kErrOverflow;
  // The read replaces key with that of the record it reached, so the wanted key is kept aside for
  // the comparison.
  const std::string wanted = key;
  std::string rec(kMapRecordSize, '\0');
  // Operation 6 is Get Next, which returns whatever follows in key order, even under another key.
  // It relies on the position left by GetFedmoveTransform for the same text. A different key and
  // the end of the file both mean that the duplicates are used up, and both come back as
  // kBtvKeyNotFound.
  const int status = Call(6, kQtdFmvSlot, rec, key, 0);
  if (status == kBtvEndOfFile || (status == 0 && rec.compare(0, 7, wanted) != 0))
    return kBtvKeyNotFound;
  if (status == 0) TargetFromMap(rec, 7, target);
  return status;
}

int GetExportTransform(const std::string& locationText, ForeignKey& foreignKey) {
  Location loc;
  if (ParseLocation(locationText, loc) != 0) return kErrOverflow;
  std::string key = LocationKey(loc);
  std::string rec(kMapRecordSize, '\0');
  int status = Call(5, kImpExpSlot, rec, key, 1);
  if (status != 0) return status;
  ForeignKey k = KeyFromBytes(rec, 0);
  // Type 3 numbers its occurrences through the code key, the counterpart of the split in
  // GetImportTransform. The result is handed over only after the shift, so an overflow leaves the
  // caller's key alone.
  status = ShiftOccurrence(k, '3', loc.occurrence);
  if (status == 0) foreignKey = k;
  return status;
}

int GetRollupTransform(const std::string& locationText, ForeignKey& foreignKey) {
  Location loc;
  if (ParseLocation(locationText, loc) != 0) return kErrOverflow;
  std::string key = LocationKey(loc);
  std::string rec(kMapRecordSize, '\0');
  int status = Call(5, kQtdClcSlot, rec, key, 0);
  if (status != 0) return status;
  ForeignKey k = KeyFromBytes(rec, 6);
  // In this file it is type 8 whose code key moves with the occurrence.
  status = ShiftOccurrence(k, '8', loc.occurrence);
  if (status == 0) foreignKey = k;
  return status;
}

int GetExportTransformNext(const std::string& locationText, ForeignKey& foreignKey) {
  Location loc;
  if (ParseLocation(locationText, loc) != 0) return kErrOverflow;
  std::string key = LocationKey(loc);
  std::string rec(kMapRecordSize, '\0');
  // Finds the first mapping of the location by Get Equal and so sets the position from which
  // GetNextExportDuplicate continues. The occurrence has no effect on the result.
  const int status = Call(5, kQaaClcSlot, rec, key, 0);
  if (status == 0) foreignKey = KeyFromBytes(rec, 6);
  return status;
}

int GetNextExportDuplicate(const std::string& locationText, ForeignKey& foreignKey) {
  Location loc;
  if (ParseLocation(locationText, loc) != 0) return kErrOverflow;
  const std::string wanted = LocationKey(loc);
  std::string key = wanted;
  std::string rec(kMapRecordSize, '\0');
  const int status = Call(6, kQaaClcSlot, rec, key, 0);
  // The first 6 bytes of the record are its location key; once they differ, the duplicates of this
  // location are finished.
  if (status == kBtvEndOfFile || (status == 0 && rec.compare(0, 6, wanted) != 0))
    return kBtvKeyNotFound;
  if (status == 0) foreignKey = KeyFromBytes(rec, 6);
  return status;
}

int GetMoveTransform(const std::string& locationText, TransformTarget& target) {
  Location loc;
  if (ParseLocation(locationText, loc) != 0) return kErrOverflow;
  std::string key = LocationKey(loc);
  std::string rec(kMoveRecordSize, '\0');
  // This record is two locations of 6 bytes each, the source as key and then the target, hence 12
  // bytes and offset 6.
  const int status = Call(5, kQaaFmvSlot, rec, key, 0);
  if (status == 0) TargetFromMap(rec, 6, target);
  return status;
}

int ImportTransformText(const std::string& foreignKeyText, std::string& locationText) {
  // The sequence worked out for an SPC key does not reach the text; a caller that needs it has to
  // use GetImportTransform.
  return TargetText(GetImportTransform, foreignKeyText, locationText);
}
int FedmoveTransformText(const std::string& foreignKeyText, std::string& locationText) {
  return TargetText(GetFedmoveTransform, foreignKeyText, locationText);
}
int NextFedmoveDuplicateText(const std::string& foreignKeyText, std::string& locationText) {
  return TargetText(GetNextFedmoveDuplicate, foreignKeyText, locationText);
}
int MoveTransformText(const std::string& sourceText, std::string& locationText) {
  return TargetText(GetMoveTransform, sourceText, locationText);
}
int ExportTransformText(const std::string& locationText, std::string& foreignKeyText) {
  return ExportText(GetExportTransform, locationText, foreignKeyText);
}
int ExportTransformNextText(const std::string& locationText, std::string& foreignKeyText) {
  return ExportText(GetExportTransformNext, locationText, foreignKeyText);
}
int RollupTransformText(const std::string& locationText, std::string& foreignKeyText) {
  return ExportText(GetRollupTransform, locationText, foreignKeyText);
}
int NextExportDuplicateText(const std::string& locationText, std::string& foreignKeyText) {
  return ExportText(GetNextExportDuplicate, locationText, foreignKeyText);
}

std::string RecordTypeCode(const std::string& typeChar) {
  static const char* const kNames[] = {"QTD", "QAA", "SPC", "FMV", "QTF", "QTS", "QAC", "SPO"};
  if (typeChar.size() == 1 && typeChar[0] >= '1' && typeChar[0] <= '8') return kNames[typeChar[0] - '1'];
  return "XXX";
}

std::string KeyNumberText(int number) {
  std::string s = std::to_string(number);
  return s.size() < 3 ? std::string(3 - s.size(), '0') + s : s;
}

std::string ScreenNumberText(int number) {
  const bool negative = number < 0;
  // The sign is set aside because -5 / 10 is 0 and would lose it. Without a sign, 125 becomes
  // "012.5", 5 becomes "000.5" and 1000 becomes "100.0".
  const long m = negative ? -static_cast<long>(number) : number;
  std::string s = std::to_string(m / 10);
  if (m % 10 != 0) s += "." + std::to_string(m % 10);
  else s += ".0";
  if (negative) s = "-" + s;
  return s.size() < 5 ? std::string(5 - s.size(), '0') + s : s;
}
