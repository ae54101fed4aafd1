// Random and mutated format texts and records through the parser, the value and key
// extraction, the output placing and the file reader: no crash, no read past a buffer (the
// sanitizers watch), and every result one of the module's statuses.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "lib/transfer/asciirec.h"
#include "tests/support/testenv.h"

namespace {

constexpr int kCases = 3000;

// The length may be 0 up to and including maxLen, and the bytes cover NUL and the codes above 127.
// The distribution is over int because the standard does not define it for character types.
std::string RandomBytes(std::mt19937& rng, size_t maxLen) {
  std::uniform_int_distribution<size_t> len(0, maxLen);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s(len(rng), '\0');
  for (char& c : s) c = static_cast<char>(byte(rng));
  return s;
}

// A text with a few characters replaced, dropped or inserted; digits and the format letters
// are likelier than other bytes, so that mutants stay close to a format.
std::string Mutate(std::mt19937& rng, std::string s) {
  static const std::string kLikely = "0123456789KLDANVFX -";
  std::uniform_int_distribution<int> edits(1, 6), what(0, 3), byte(0, 255);
  const int n = edits(rng);
  for (int i = 0; i < n; ++i) {
    // An empty string needs its own branch, since size() - 1 would wrap around. Position 0 is
    // still valid there for the insert and the resize below.
    const size_t at = s.empty() ? 0 : std::uniform_int_distribution<size_t>(0, s.size() - 1)(rng);
    // About one character in four is an arbitrary byte, the others come from kLikely.
    const char c = what(rng) == 0 ? static_cast<char>(byte(rng))
                                  : kLikely[std::uniform_int_distribution<size_t>(0, kLikely.size() - 1)(rng)];
    switch (what(rng)) {
      case 0: if (!s.empty()) s[at] = c; break;
      case 1: if (!s.empty()) s.erase(at, 1); break;
      case 2: s.insert(at, 1, c); break;
      // Cuts the text off at the chosen position, possibly to nothing. Later edits in the same
      // call can then only grow it by inserting.
      default: s.resize(at); break;
    }
  }
  return s;
}

const std::vector<std::string>& Seeds() {
  static std::vector<std::string> formats;
  if (formats.empty()) LoadFormatTable(formats);
  return formats;
}

std::string RandomFormat(std::mt19937& rng) {
  const int pick = std::uniform_int_distribution<int>(0, 9)(rng);
  if (pick == 0) return RandomBytes(rng, 120);
  // Formats are taken from index 1 on; the remainder keeps the index between 1 and kFormatCount.
  return Mutate(rng, Seeds()[static_cast<size_t>(1 + pick % kFormatCount)]);
}

std::string RandomRecord(std::mt19937& rng) {
  static const std::vector<std::string> kLines = {
      "QTD FD 1.1 ABC MANUFACTURING INC", "SPC FD 14.0  7     FORKLIFTS         64000",
      " 002.1  QTDFD  GROSS RECEIPTS                   1300000", "QTF 1.5 300", "", "   "};
  const int pick = std::uniform_int_distribution<int>(0, 9)(rng);
  if (pick == 0) return RandomBytes(rng, 400);
  if (pick == 1) return std::string(std::uniform_int_distribution<size_t>(0, 5000)(rng), 'x');
  // Picks 2 to 9 modulo the six lines give 2, 3, 4, 5, 0, 1, 2, 3, so every line is used and the
  // third and fourth come up twice as often.
  return Mutate(rng, kLines[static_cast<size_t>(pick) % kLines.size()]);
}

TEST(AsciiRecordFuzz, BadFormatsAndRecordsGiveTheModulesStatuses) {
  // The fixed seed makes a failing case come back on the next run with the same standard library.
  std::mt19937 rng(18);
  // The three sets differ on purpose: a cut value is no status of the key builder, and only
  // PutAsciiField may answer kNoSuchElement.
  const std::set<int> getResults = {0, kAsciiTruncated, kErrIllegalFunctionCall, kErrSubscriptOutOfRange};
  const std::set<int> keyResults = {0, kErrIllegalFunctionCall, kErrSubscriptOutOfRange};
  const std::set<int> putResults = {0, kAsciiTruncated, kNoSuchElement, kErrIllegalFunctionCall};
  for (int i = 0; i < kCases; ++i) {
    const std::string text = RandomFormat(rng);
    RecordFormat format;
    std::vector<FormatElement> elements;
    std::string literal;
    ASSERT_EQ(ParseRecordFormat(text, format, elements, literal), 0);
    const int lookedUp = GetRecordFormat(text.substr(0, 3), format, elements, literal);
    ASSERT_TRUE(lookedUp == 0 || lookedUp == kNoRecordFormat);
    // The lookup above used the same output variables, so the mutated text is parsed again to make
    // the loops below work on it and not on a built-in format.
    ParseRecordFormat(text, format, elements, literal);
    const std::string line = RandomRecord(rng);
    const int count = static_cast<int>(elements.size());
    for (const char* kind : {"K", "L", "D"}) {
      // Runs from below the first element to one past the last, so negative, zero and too large
      // numbers are tried for each kind.
      for (int n = -1; n <= count + 1; ++n) {
        std::string value;
        const int got = GetAsciiField(value, line, kind, n, format, elements);
        ASSERT_TRUE(getResults.count(got)) << got << " for \"" << text << "\"";
        if (got <= 0 && n >= 1) {
          // Elements lie in the order K, L, D. With two K and one L, D 1 is element 2 + 1 + 1 = 4,
          // found at elements[3]. Kinds other than K are counted like D here.
          const long index = std::string(kind) == "K" ? n : format.kCount + format.lCount + n;
          if (index >= 1 && index <= count) {
            // A mutated format can carry a negative length, which allows no characters at all; the
            // cast alone would turn it into a huge limit.
            ASSERT_LE(value.size(), static_cast<size_t>(std::max(0, elements[index - 1].length)));
          }
        }
        std::string out;
        const int put = PutAsciiField(line.substr(0, 80), out, kind, n, format, elements, literal);
        ASSERT_TRUE(putResults.count(put)) << put << " for \"" << text << "\"";
      }
    }
    std::string key;
    const int keyed = BuildRecordKey(RandomBytes(rng, 12), line, format, elements, key);
    ASSERT_TRUE(keyResults.count(keyed)) << keyed << " for \"" << text << "\"";
    if (keyed == 0) {
      // The default key has 0 to 12 random bytes, yet a successful key must still have at least
      // the ten columns of the key mask.
      ASSERT_GE(key.size(), 10u);
    }
  }
}

TEST(AsciiRecordFuzz, TheReaderEndsEveryFileWith255) {
  std::mt19937 rng(1818);
  testenv::TempDrives drives;
  for (int i = 0; i < 300; ++i) {
    std::string bytes;
    const int lines = std::uniform_int_distribution<int>(0, 20)(rng);
    for (int l = 0; l < lines; ++l) {
      bytes += RandomRecord(rng);
      const int end = std::uniform_int_distribution<int>(0, 4)(rng);
      // Case 3 writes no line end, so the next record runs on in the same line; the last case adds
      // an empty line after the record.
      bytes += end == 0 ? "\r\n" : end == 1 ? "\n" : end == 2 ? "\r" : end == 3 ? "" : "\r\n\r\n";
    }
    testenv::WriteFile(drives.c() + "/FUZZ.TXT", bytes);
    int no = 0;
    ASSERT_EQ(OpenAsciiFile("C:\\FUZZ.TXT", no), 0);
    std::string line;
    int status = 0, read = 0;
    while ((status = ReadAsciiRecord(no, line)) == 0) {
      ASSERT_NE(line.find_first_not_of(' '), std::string::npos);
      // Every line returned holds at least one byte of the file, so more reads than bytes would
      // mean that the reader is not advancing. Without this bound such a reader would loop
      // forever.
      ASSERT_LE(++read, static_cast<int>(bytes.size()) + 1);
    }
    EXPECT_EQ(status, kAsciiEndOfFile);
    EXPECT_EQ(CloseAsciiFile(no), 0);
  }
}

}  // namespace
