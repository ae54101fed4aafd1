/*
 * Turns the linked entries of an output array into lines of a text file. WriteOutputAsAscii walks
 * the list once, gathers entries with the same five-byte key prefix into one line, and fetches a
 * new format when the leading type character changes. BuildAsciiKeyFields starts each line, then
 * PutAsciiField adds the values. A missing format or failed key costs only the entries concerned,
 * while a failed write ends the walk.
 */
#include "lib/transfer/asciiout.h"

#include "lib/taxdata/records.h"
#include "lib/transfer/exclog.h"
#include "lib/transfer/transform.h"

const char kAsciiOutModuleName[] = "PNTFWOAA";

namespace {

// The bytes 01 2C give 300. Going through int16_t makes a value with the top bit set negative, so
// FF FF gives -1.
int HighFirst(const std::string& key, size_t at) {
  const unsigned hi = static_cast<unsigned char>(key[at]), lo = static_cast<unsigned char>(key[at + 1]);
  return static_cast<int16_t>(static_cast<uint16_t>(hi << 8 | lo));
}

}  // namespace

OutputFieldKey ExportEntryKey(char type, const std::string& state, int codeKey, int field) {
  OutputFieldKey k;
  k.kind = type;
  k.code = state;
  k.number = static_cast<int16_t>(codeKey);
  const uint16_t f = static_cast<uint16_t>(field);
  k.part = std::string{static_cast<char>(f >> 8), static_cast<char>(f & 0xFF)};
  return k;
}

int EntryCodeKey(const OutputEntry& entry) { return HighFirst(entry.key, 3); }
int EntryFieldNo(const OutputEntry& entry) { return HighFirst(entry.key, 5); }

// A key part whose mask columns are all X is skipped and uses up no K element. With the FMV mask,
// XXX drops the record type, so the state goes to K element 1 and the screen number to K element
// 2. A key value cut to its length counts as a failure here.
int BuildAsciiKeyFields(const OutputArray& array, std::string& line, const RecordFormat& format,
                        const std::vector<FormatElement>& elements, const std::string& literal,
                        int entry) {
  const OutputEntry& e = array.entries[static_cast<size_t>(entry)];
  const std::string mask = Fit(format.keyMask, 10);
  int k = 0;
  if (mask.substr(0, 3) != "XXX")
    if (int rc = PutAsciiField(RecordTypeCode(e.key.substr(0, 1)), line, "K", ++k, format,
                               elements, literal))
      return rc;
  if (mask.substr(3, 2) != "XX")
    if (int rc = PutAsciiField(e.key.substr(1, 2), line, "K", ++k, format, elements, literal))
      return rc;
  if (mask.substr(5, 5) != "XXXXX")
    if (int rc = PutAsciiField(ScreenNumberText(EntryCodeKey(e)), line, "K", ++k, format, elements,
                               literal))
      return rc;
  if (format.lCount > 0)
    if (int rc = PutAsciiField(literal, line, "L", 1, format, elements, literal)) return rc;
  return 0;
}

int WriteOutputAsAscii(int fileNo, const OutputArray& array) {
  if (array.count == 0 || array.head == 0) return 0;
  RecordFormat format;
  std::vector<FormatElement> elements;
  elements.reserve(10);
  std::string literal, line, prefix;
  bool first = true, haveFormat = false, haveKey = false;
  auto warn = [](const std::string& message, int code, const std::string& record) {
    TransformErrorLog(kLogEntry, kLogWarning, code, message, record);
  };
  // Entries with equal prefixes must be neighbours in the list, since a line is closed as soon as
  // the prefix changes.
  for (int n = array.head; n != 0; n = array.entries[static_cast<size_t>(n)].next) {
    const OutputEntry& e = array.entries[static_cast<size_t>(n)];
    const std::string entryPrefix = e.key.substr(0, 5);
    const bool newLine = first || entryPrefix != prefix;
    const bool newType = first || entryPrefix[0] != prefix[0];
    // The finished line goes out before the format is replaced below, because it must be written
    // with the layout it was built with.
    if (newLine && !first && haveFormat && haveKey) {
      if (int rc = WriteAsciiRecord(line, format, fileNo)) {
        TransformErrorLog(kLogEntry, kLogFatal, rc, "Unable to insert a record.", line);
        return rc;
      }
    }
    if (newType) {
      const std::string type = e.key.substr(0, 1);
      const std::string code = RecordTypeCode(type);
      const int rc = GetRecordFormat(code, format, elements, literal);
      haveFormat = rc == 0;
      if (!haveFormat)
        warn(code == "XXX" ? "Unable to expand format." : "Unable to get a format.", rc,
             " Format = " + type);
    }
    if (newLine) {
      line.clear();
      haveKey = false;
      if (haveFormat) {
        const int rc = BuildAsciiKeyFields(array, line, format, elements, literal, n);
        haveKey = rc == 0;
        if (!haveKey) warn("Unable to build a key.", rc, line);
      }
    }
    // Updated even for entries about to be skipped, so that the rest of a dropped group does not
    // count as a new line and repeat its warning.
    first = false;
    prefix = entryPrefix;
    if (!haveFormat || !haveKey) continue;
    const std::string value = OutputValue(array, n);
    const int field = EntryFieldNo(e);
    // A value cut to its element's length is still written.
    const int rc = PutAsciiField(value, line, "D", field, format, elements, literal);
    if (rc != 0 && rc != kAsciiTruncated)
      warn("Error putting a field.", rc,
           " Field number = " + std::to_string(field) + "Field = " + value);
  }
  // No later entry closes the last line, so it is written here.
  if (haveFormat && haveKey) {
    if (int rc = WriteAsciiRecord(line, format, fileNo)) {
      TransformErrorLog(kLogEntry, kLogFatal, rc, "Unable to insert a record.", line);
      return rc;
    }
  }
  return 0;
}
