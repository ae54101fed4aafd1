// The output array written out as ASCII records: one line per record type, state and code,
// values in their field's D element, the key elements from the format's key mask.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lib/transfer/asciiout.h"
#include "platform/dos/basicfile.h"
#include "tests/support/testenv.h"

namespace {

struct Entry {
  char type;
  const char* state;
  int code, field;
  std::string value;
};

class AsciiOut : public ::testing::Test {
 protected:
  // The bytes WriteOutputAsAscii writes for the entries (inserted in the order given).
  std::string Written(const std::vector<Entry>& entries, int* status = nullptr) {
    OutputArray array;
    for (const Entry& e : entries)
      EXPECT_EQ(InsertOutputField(ExportEntryKey(e.type, e.state, e.code, e.field), e.value, array), 0);
    const int no = basic::FreeFile();
    EXPECT_EQ(basic::Open("C:\\OUT.TXT", no, basic::Mode::Output), 0);
    const int rc = WriteOutputAsAscii(no, array);
    if (status) *status = rc;
    EXPECT_EQ(basic::Close(no), 0);
    return testenv::ReadFile(drives_.c() + "/OUT.TXT");
  }
  testenv::TempDrives drives_;
};

TEST_F(AsciiOut, OneLinePerTypeStateAndCode) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::string bytes;
  } cases[] = {
      {"Empty", {}, ""},
      {"OneValue", {{'1', "FD", 21, 1, "1300000"}}, "QTD FD 002.1 1300000\r\n"},
      // Inserted out of order: written in key order, the codes' lines apart.
      {"TwoCodes", {{'1', "FD", 22, 1, "-5"}, {'1', "FD", 21, 1, "7"}},
       "QTD FD 002.1 7\r\nQTD FD 002.2 -5\r\n"},
      {"StatesApart", {{'1', "FD", 21, 1, "7"}, {'1', "CA", 21, 1, "8"}},
       "QTD CA 002.1 8\r\nQTD FD 002.1 7\r\n"},
      // Two fields of one fixed-layout code make one line; a third of another code a new one.
      {"FieldsShareALine",
       {{'3', "FD", 10, 1, "39"}, {'3', "FD", 10, 2, "ROOF"}, {'3', "FD", 140, 3, "64000"}},
       "SPC FD 001.0 39    ROOF\r\nSPC FD 014.0" + std::string(41, ' ') + "64000\r\n"},
      // No key elements, only the literal.
      {"LiteralOnly", {{'8', "FD", 270, 2, "WAREHOUSE"}}, "L  WAREHOUSE\r\n"},
      {"CodeWithDecimal", {{'2', "FD", 24, 1, "1875.5"}}, "QAA FD 002.4 1875.5\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = -1;
    EXPECT_EQ(Written(c.entries, &status), c.bytes);
    EXPECT_EQ(status, 0);
  }
}

TEST_F(AsciiOut, EntriesThatCannotBePlacedAreLeftOut) {
  // A record type without a format, and a field beyond the format's D elements: the line of the
  // others is still written.
  int status = -1;
  EXPECT_EQ(Written({{'9', "FD", 21, 1, "1"}, {'1', "FD", 21, 1, "5"}, {'1', "FD", 21, 2, "6"}},
                    &status),
            "QTD FD 002.1 5\r\n");
  EXPECT_EQ(status, 0);
}

TEST(ExportEntryKeys, CodeAndFieldComeBackFromTheKey) {
  OutputArray array;
  ASSERT_EQ(InsertOutputField(ExportEntryKey('3', "FD", 1234, 300), "v", array), 0);
  EXPECT_EQ(EntryCodeKey(array.entries[1]), 1234);
  EXPECT_EQ(EntryFieldNo(array.entries[1]), 300);
  EXPECT_EQ(array.entries[1].key.substr(0, 3), "3FD");
}

}  // namespace
