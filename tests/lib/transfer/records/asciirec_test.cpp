// The record-format language and the ASCII records: the built-in formats, the values and keys
// of input lines, output lines built element by element, and the reading of input files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/transfer/asciirec.h"
#include "platform/dos/basicfile.h"
#include "tests/support/trace_lines.h"
#include "tests/support/workstation.h"

namespace {

// The three results of a format lookup, kept together because the field, key and output functions
// need them side by side.
struct Parsed {
  RecordFormat format;
  std::vector<FormatElement> elements;
  std::string literal;
};

// A failed lookup is recorded with EXPECT, so the caller still gets a Parsed and goes on with
// whatever it holds.
Parsed Format(const std::string& type) {
  Parsed p;
  EXPECT_EQ(GetRecordFormat(type, p.format, p.elements, p.literal), 0) << type;
  return p;
}

// The cases stand in the table's own order, because n walks the table alongside them. It starts at
// 1, which is why eight cases go with a table size of 9.
TEST(RecordFormats, TheTableParsesIntoItsCountsElementsAndLiterals) {
  struct Case {
    const char* type;
    char layout;
    int k, l, d;
    const char* mask;
    const char* literal;
    size_t elements;
  } cases[] = {
      {"QTD", 'V', 3, 0, 1, "          ", "", 4},
      {"QAA", 'V', 3, 0, 1, "          ", "", 4},
      {"SPC", 'F', 3, 0, 3, "          ", "", 6},
      // Two K, one L, one D: four elements, and the literal from the fifth element's place.
      {"FMV", 'F', 2, 1, 1, "XXX       ", "D023016A00QTD", 4},
      {"QTF", 'V', 1, 1, 1, "XXXXX     ", "CH L", 3},
      {"QTS", 'V', 1, 1, 1, "XXXXX     ", "L", 3},
      {"QAC", 'V', 1, 0, 1, "XXXXX     ", "", 2},
      {"SPO", 'V', 0, 1, 2, "XXXXXXXXXX", "L", 3},
  };
  std::vector<std::string> table;
  ASSERT_EQ(LoadFormatTable(table), 0);
  ASSERT_EQ(table.size(), 9u);
  int n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(table[n++].substr(0, 3), c.type);
    Parsed p = Format(c.type);
    EXPECT_EQ(p.format.layout, c.layout);
    EXPECT_EQ(p.format.kCount, c.k);
    EXPECT_EQ(p.format.lCount, c.l);
    EXPECT_EQ(p.format.dCount, c.d);
    EXPECT_EQ(p.format.keyMask, c.mask);
    EXPECT_EQ(p.literal, c.literal);
    EXPECT_EQ(p.elements.size(), c.elements);
  }
  Parsed spc = Format("SPC");
  // The last element is the third D of SPC: 13 characters from column 54, counted from 1.
  const FormatElement& last = spc.elements.back();
  EXPECT_EQ(last.kind, 'D');
  EXPECT_EQ(last.length, 13);
  EXPECT_EQ(last.position, 54);
  EXPECT_EQ(last.type, 'N');
  // Character 9 holds the decimals; character 10 is not read.
  EXPECT_EQ(last.decimals, 0);
}

// The type must match exactly, in upper case and at full length: a prefix such as QT fails, and so
// does QTDV, although it begins with a known type.
TEST(RecordFormats, AnUnknownRecordTypeHasNoFormat) {
  Parsed p;
  for (const char* type : {"XYZ", "qtd", "", "QT", "QTDV"})
    EXPECT_EQ(GetRecordFormat(type, p.format, p.elements, p.literal), kNoRecordFormat) << type;
}

// QTD lines are split at separators, and the last field takes the rest of the line with its inner
// blanks, padded to 50: "a  b  " has 6 characters and gets 44 blanks. SPC values are cut by column
// instead. One that starts within the line ends with it, unpadded, as "39" from column 14 does;
// one that starts beyond the end comes back as 13 blanks.
TEST(AsciiFields, ValuesOfInputLines) {
  struct Case {
    const char* name;
    const char* type;
    std::string line;
    const char* kind;
    int n;
    int status;
    std::string value;
  } cases[] = {
      {"FirstKey", "QTD", "QTD CA 123.4 rest of the text", "K", 1, 0, "QTD"},
      {"SecondKey", "QTD", "QTD CA 123.4 rest of the text", "K", 2, 0, "CA"},
      {"CodePadded", "QTD", "QTD CA 1.0 x", "K", 3, 0, "1.0  "},
      {"LastFieldTakesTheRest", "QTD", "QTD CA 123.4 rest of the text", "D", 1, 0,
       "rest of the text" + std::string(34, ' ')},
      {"RunsOfSeparators", "QTD", "  QTD\t CA   7.5   a  b  ", "D", 1, 0,
       "a  b  " + std::string(44, ' ')},
      {"CodesAbove127Separate", "QTD", "QTD\xB0" "CA 1.0 v", "K", 2, 0, "CA"},
      {"MissingFieldIsBlank", "QTD", "QTD CA", "D", 1, 0, std::string(50, ' ')},
      {"SixtyCharactersCutToFifty", "QTD", "QTD CA 1.0 " + std::string(60, 'v'), "D", 1,
       kAsciiTruncated, std::string(50, 'v')},
      {"KeyCut", "QTD", "QTD CAL 1.0 x", "K", 2, kAsciiTruncated, "CA"},
      {"FixedColumns", "SPC", "SPC FD 14.0  7     FORKLIFTS", "D", 2, 0,
       "FORKLIFTS"},
      {"FixedShortLineGivesBlanks", "SPC", "SPC FD 1.0", "D", 3, 0, std::string(13, ' ')},
      {"FixedValueEndsWithTheLine", "SPC", "SPC FD 1.0   39", "D", 1, 0, "39"},
      {"ElementBeyondTheFormat", "QTD", "QTD CA 1.0 x", "D", 2, kErrSubscriptOutOfRange, ""},
      {"ElementZero", "QTD", "QTD CA 1.0 x", "K", 0, kErrSubscriptOutOfRange, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = Format(c.type);
    std::string value;
    EXPECT_EQ(GetAsciiField(value, c.line, c.kind, c.n, p.format, p.elements), c.status);
    // The value is compared for 0 and for negative statuses. After a positive error the case's
    // empty string is only a filler and says nothing about the value.
    if (c.status <= 0) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// The key elements are joined and right-justified in ten columns; then each X in the mask takes
// the default key's character for that column. For FMV, "FD" and "002.1" make seven characters in
// columns 4 to 10, and the mask XXX brings "FMV" in front. For QAC, "12.5 " fills columns 6 to 10
// and the default supplies ABCDE. SPO's mask is all X, so the default key passes through whole.
TEST(AsciiFields, RecordKeys) {
  struct Case {
    const char* name;
    const char* type;
    std::string defaultKey;
    std::string line;
    std::string key;
  } cases[] = {
      {"Variable", "QTD", std::string(10, ' '), "QTD CA 123.4 rest", "QTDCA123.4"},
      {"ShortCodeStaysLeft", "QTD", std::string(10, ' '), "QTD CA 1.0 x", "QTDCA1.0  "},
      // The default key's first three columns, then column 12 (2) and column 2 (5).
      {"FedmoveMask", "FMV", "FMV       ", " 002.1  QTDFD  GROSS", "FMVFD002.1"},
      {"ShortKeyRightJustified", "QAC", std::string(10, ' '), "12.5 v", "     12.5 "},
      {"MaskOverShortKey", "QAC", "ABCDEFGHIJ", "12.5 v", "ABCDE12.5 "},
      {"SpoHasNoKey", "SPO", "0123456789", "L 1.0 x", "0123456789"},
      {"CutKeyIsStillAKey", "QTD", std::string(10, ' '), "QTD FD 1234.5 100", "QTDFD1234."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = Format(c.type);
    std::string key;
    // The status stays 0 even where an element was cut, as with 1234.5 shortened to "1234." in the
    // last case, although GetAsciiField reports such a cut as kAsciiTruncated.
    EXPECT_EQ(BuildRecordKey(c.defaultKey, c.line, p.format, p.elements, key), 0);
    EXPECT_EQ(key, c.key);
  }
}

// The parser accepts these texts with status 0. The bad position, length or count shows only when
// BuildRecordKey uses the element, and then as a status and a trace line.
TEST(AsciiFields, BadElementsGiveTheRunTimeError) {
  struct Case {
    const char* name;
    std::string format;
    int status;
  } cases[] = {
      {"FixedPositionZero", "ZZZF010000          K003000A00", kErrIllegalFunctionCall},
      {"NegativeLength", "ZZZF010000          K-03001A00", kErrIllegalFunctionCall},
      {"VariableNegativeLength", "ZZZV010000          K-03001A00", kErrIllegalFunctionCall},
      {"FixedCountBeyondTheText", "ZZZF030000          K003001A00", kErrIllegalFunctionCall},
  };
  std::vector<std::string> traces;
  testenv::TraceCapture capture(traces);
  // The trace level is shared by the whole process, so it is raised for the error lines expected
  // here and put back to 0 at the end, where later tests expect no tracing.
  Trace().TraceLevel = kTraceErrors;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p;
    ASSERT_EQ(ParseRecordFormat(c.format, p.format, p.elements, p.literal), 0);
    std::string key;
    EXPECT_EQ(BuildRecordKey("", "ABC DEF", p.format, p.elements, key), c.status);
  }
  // Must be an ASSERT, since the next line reads traces[0].
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces[0], ErrorTraceLine(kAsciiModuleName, 0, kErrIllegalFunctionCall));
  Trace().TraceLevel = 0;
}

// An output line placed element by element, in any order, as it is written to the file.
std::string Written(const char* type, const std::vector<std::pair<std::string, std::string>>& puts,
                    std::vector<int>* statuses = nullptr) {
  // Each put is named by its kind letter and one digit, so "D1" is the first D element and numbers
  // above 9 cannot be written this way. The puts run in the given order on one line, and their
  // statuses are collected in that same order.
  Parsed p = Format(type);
  std::string line;
  std::vector<int> got;
  for (auto& [kindAndN, value] : puts)
    got.push_back(PutAsciiField(value, line, kindAndN.substr(0, 1), kindAndN[1] - '0', p.format,
                                p.elements, p.literal));
  if (statuses) *statuses = got;
  testenv::TempDrives drives;
  int no = basic::FreeFile();
  EXPECT_EQ(basic::Open("C:\\OUT.TXT", no, basic::Mode::Output), 0);
  EXPECT_EQ(WriteAsciiRecord(line, p.format, no), 0);
  // Closed before the file is read back, so that the bytes compared are the finished file.
  basic::Close(no);
  return testenv::ReadFile(drives.c() + "/OUT.TXT");
}

TEST(AsciiOutput, LinesBuiltElementByElement) {
  // The value is placed first and the keys after it, the third before the first; the line still
  // comes out in the format's order with one blank between elements.
  EXPECT_EQ(Written("QTD", {{"D1", "12.5"}, {"K3", "101.1"}, {"K1", "QTD"}, {"K2", "CA"}}),
            "QTD CA 101.1 12.5\r\n");
  // What is passed for an L element does not matter: the line gets the format's literal, "CH L",
  // in its place.
  EXPECT_EQ(Written("QTF", {{"K1", "1.5"}, {"L1", "ignored"}, {"D1", "300"}}),
            "CH L 1.5 300\r\n");
  // D2 starts at column 20 and D3 at column 54 whatever the length of the values before them, so
  // the gaps are filled with blanks.
  EXPECT_EQ(Written("SPC", {{"K1", "SPC"}, {"K2", "FD"}, {"K3", "1.0"}, {"D2", "ROOF"},
                            {"D3", "900000"}}),
            "SPC FD 1.0         ROOF                              900000\r\n");
  std::vector<int> statuses;
  // K2 and K3 are never put, but their separators remain, which gives three blanks after QTD. The
  // value of 60 is cut to 50 and still written, while D2, which the format lacks, leaves the line
  // as it was.
  EXPECT_EQ(Written("QTD", {{"K1", "QTD"}, {"D1", std::string(60, 'v')}, {"D2", "x"}}, &statuses),
            "QTD   " + std::string(50, 'v') + "\r\n");
  EXPECT_EQ(statuses, (std::vector<int>{0, kAsciiTruncated, kNoSuchElement}));
}

// Reads files through the DOS path C:\IN.TXT, which drives_ maps to a temporary directory on the
// host.
class AsciiFiles : public ::testing::Test {
 protected:
  // The lines ReadAsciiRecord gives for a file, then its last status.
  std::vector<std::string> Lines(const std::string& bytes, int& last) {
    testenv::WriteFile(drives_.c() + "/IN.TXT", bytes);
    int no = 0;
    EXPECT_EQ(OpenAsciiFile("C:\\IN.TXT", no), 0);
    std::vector<std::string> lines;
    std::string line;
    while ((last = ReadAsciiRecord(no, line)) == 0) lines.push_back(line);
    // Closing also sets the caller's file number back to 0, which the next line checks.
    EXPECT_EQ(CloseAsciiFile(no), 0);
    EXPECT_EQ(no, 0);
    return lines;
  }
  testenv::TempDrives drives_;
};

// Lines that are empty or only blanks never reach the caller, so a status of 0 means a line with
// content. NUL bytes are kept as data and a missing last line end loses nothing, but Ctrl-Z ends
// the file even when more bytes follow. A carriage return is not needed before the line feed.
TEST_F(AsciiFiles, BlankLinesAreSkippedAndTheEndIs255) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"BlankLinesBetween", "A\r\n\r\n   \r\nB\r\n", {"A", "B"}},
      {"EndingInBlankLines", "A\r\n\r\n\r\n", {"A"}},
      {"OnlyBlankLines", "\r\n  \r\n\r\n", {}},
      {"Empty", "", {}},
      {"NoLineEndAtTheEnd", "A\r\nB", {"A", "B"}},
      {"LoneLineFeeds", "A\nB\n", {"A", "B"}},
      {"NulBytes", std::string("A\0B\r\n", 5), {std::string("A\0B", 3)}},
      {"LongLine", std::string(100000, 'x') + "\r\n", {std::string(100000, 'x')}},
      {"CtrlZEndsTheFile", "A\r\n\x1A" "B\r\n", {"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int last = 0;
    EXPECT_EQ(Lines(c.bytes, last), c.lines);
    EXPECT_EQ(last, kAsciiEndOfFile);
  }
}

// A failed open leaves the file number at 0, so the caller holds nothing to close. Reading from a
// number that was never opened gives the file layer's own error and not kAsciiEndOfFile, so the
// two can be told apart.
TEST_F(AsciiFiles, AMissingFileGivesItsError) {
  int no = 0;
  EXPECT_EQ(OpenAsciiFile("C:\\NONE.TXT", no), basic::kErrFileNotFound);
  EXPECT_EQ(no, 0);
  std::string line;
  EXPECT_EQ(ReadAsciiRecord(77, line), basic::kErrBadFileNumber);
}

}  // namespace
