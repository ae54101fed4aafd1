// The record-format language of the ASCII transfer files and the ASCII records themselves: the
// built-in format table, the parser, the values and the record key of an input line, the
// placing of values into an output line, and the reading and writing of the lines.
//
// Results: 0; -110 a value cut to its element's length; 100 no format for a record type; 200 an
// element number beyond the format's elements; 255 the end of an input file; otherwise a
// trapped run-time error number (5 illegal function call, 9 subscript out of range, or the
// file's error).
#pragma once
#include <string>
#include <vector>

constexpr int kFormatCount = 8;
constexpr int kAsciiTruncated = -110;
constexpr int kNoRecordFormat = 100;
constexpr int kNoSuchElement = 200;
constexpr int kAsciiEndOfFile = 255;

// Run-time errors the module traps.
constexpr int kErrIllegalFunctionCall = 5;
constexpr int kErrSubscriptOutOfRange = 9;

extern const char kAsciiModuleName[];  // "PNTFAsci"

// A parsed format header.
struct RecordFormat {
  std::string recType = "   ";
  char layout = ' ';  // 'V' variable, 'F' fixed
  int kCount = 0, lCount = 0, dCount = 0;
  std::string keyMask = std::string(10, ' ');
};

// A parsed element (numbered from 1 in the order of the text: K, then L, then D).
struct FormatElement {
  char kind = ' ';
  int length = 0;
  int position = 0;
  char type = ' ';
  int decimals = 0;
};

// formats[1..8] := the built-in table (formats is resized to 9; entry 0 stays empty).
int LoadFormatTable(std::vector<std::string>& formats);

// Parses a format text (what GetRecordFormat does with the entry it found).
int ParseRecordFormat(const std::string& text, RecordFormat& format,
                      std::vector<FormatElement>& elements, std::string& literal);
// The first built-in format whose record type is recType, parsed.
int GetRecordFormat(const std::string& recType, RecordFormat& format,
                    std::vector<FormatElement>& elements, std::string& literal);

// The value of one element of an input line: kind "K" element n, any other kind the n-th D
// element.
int GetAsciiField(std::string& value, const std::string& line, const std::string& kind, int n,
                  const RecordFormat& format, const std::vector<FormatElement>& elements);
// The record key of an input line (10 characters, longer when the key elements make it so).
int BuildRecordKey(const std::string& defaultKey, const std::string& line,
                   const RecordFormat& format, const std::vector<FormatElement>& elements,
                   std::string& key);

// Places the value of one element into an output line.
int PutAsciiField(const std::string& value, std::string& line, const std::string& kind, int n,
                  const RecordFormat& format, const std::vector<FormatElement>& elements,
                  const std::string& literal);
// Writes one output line with CR LF.
int WriteAsciiRecord(const std::string& line, const RecordFormat& format, int fileNo);

// Opens name for reading as text under a free file number.
int OpenAsciiFile(const std::string& name, int& fileNo);
int CloseAsciiFile(int& fileNo);
// The next line that is not empty (blank-only lines are empty); 255 at the end of the file.
int ReadAsciiRecord(int fileNo, std::string& line);
