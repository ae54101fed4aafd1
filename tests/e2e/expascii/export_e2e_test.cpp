// EXPASCII end to end on the sample: the installed program exports entity 100's tax data in
// each output kind; every record is compared with the values read through the tax-data engine,
// the files' names and first lines are checked, and an export imported into a fresh entity by
// IMPASCII exports again to the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/expascii/export_fixture.h"

namespace {

namespace fs = std::filesystem;
const char kFedId[] = "123456789";

using ExportE2E = TransferSample;

// A variable-layout record: its key text, then the value of one BE field.
struct VarRecord {
  const char* key;
  int screen, field;
};

// Places value at 1-based position pos of a fixed-layout line, width characters.
void Place(std::string& line, size_t pos, size_t width, const std::string& value) {
  if (line.size() < pos - 1 + width) line.resize(pos - 1 + width, ' ');
  line.replace(pos - 1, width, (value + std::string(width, ' ')).substr(0, width));
}

std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST_F(ExportE2E, EveryRecordOfTheExportFileIsTheEnginesValue) {
  // The export file's name spread over fields 163 and 164.
  SetFields({{17, "FD"}, {163, "EXP1"}, {164, "00.TXT"}});
  std::string out;
  ASSERT_EQ(RunProgram("EXPASCII.EXE", "100", &out), 0) << out;
  EXPECT_EQ(Field(106), "0         ");
  EXPECT_EQ(Field(163) + Field(164), std::string(20, ' '));

  std::vector<std::string> want;
  const VarRecord vars[] = {{"QTD FD 001.1", 1, 1}, {"QTD FD 001.2", 1, 2}, {"QTD FD 001.3", 1, 3},
                            {"QTD FD 001.6", 1, 6}, {"QTD FD 001.8", 1, 8}, {"QTD FD 002.1", 2, 1},
                            {"QTD FD 002.2", 2, 2}, {"QTD FD 002.3", 2, 3}, {"QTD FD 002.5", 2, 5},
                            {"QTD FD 002.6", 2, 6}, {"QAA FD 002.4", 2, 4}};
  for (const VarRecord& r : vars)
    want.push_back(RTrim(std::string(r.key) + " " + Value(kFedId, "FD", r.screen, 0, r.field)));
  // SPC records (fixed layout): life at 14, description at 20, cost at 54; one code per
  // occurrence (the second 130 codes further on).
  for (auto [seq, code] : {std::pair{1, "001.0"}, std::pair{2, "014.0"}}) {
    std::string line;
    Place(line, 1, 3, "SPC");
    Place(line, 5, 2, "FD");
    Place(line, 8, 5, code);
    Place(line, 14, 5, GuideValue(kFedId, "FD", 3, seq, 4));
    Place(line, 20, 33, GuideValue(kFedId, "FD", 3, seq, 1));
    Place(line, 54, 13, GuideValue(kFedId, "FD", 3, seq, 6));
    want.push_back(RTrim(line));
  }
  std::vector<std::string> got = Lines(work() + "EXP100.TXT");
  EXPECT_EQ(got, want);
  EXPECT_EQ(want[0], "QTD FD 001.1 ABC MANUFACTURING INC");
  EXPECT_EQ(want[7], "QTD FD 002.3 612345.67");

  const std::vector<std::string> log = Log("100FDXA_.QVP");
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "Data transfer completed successfully");
}

TEST_F(ExportE2E, CalculationFilesOfTheWorkstation) {
  SetFields({{17, "FD"}});
  std::string out;
  // The QTD calculation file: the rollup mapping, no empty first line.
  ASSERT_EQ(RunProgram("EXPASCII.EXE", "200", &out), 0) << out;
  // Change lines (kind "CH L", no type or state) where the mapping's format has a literal.
  EXPECT_EQ(Lines(work() + "HNQ_D01.DIS"),
            (std::vector<std::string>{"QTD FD 002.1 " + Value(kFedId, "FD", 2, 0, 1),
                                      "CH L 002.2 " + Value(kFedId, "FD", 2, 0, 2),
                                      "CH L 002.3 " + Value(kFedId, "FD", 2, 0, 3),
                                      "CH L 002.4 " + Value(kFedId, "FD", 2, 0, 4),
                                      "CH L 002.5 " + Value(kFedId, "FD", 2, 0, 5),
                                      "CH L 002.6 " + Value(kFedId, "FD", 2, 0, 6),
                                      "CH L 003.6 " + Value(kFedId, "FD", 1, 0, 6),
                                      "L  " + GuideValue(kFedId, "FD", 3, 1, 1),
                                      "L  " + GuideValue(kFedId, "FD", 3, 2, 1)}));
  // The QAA calculation file begins with an empty line; the federal manager takes the first
  // mapping of a field only.
  ASSERT_EQ(RunProgram("EXPASCII.EXE", "300", &out), 0) << out;
  EXPECT_EQ(testenv::ReadFile(work() + "HNQ_A01.DIS"), "\r\nQAA FD 002.4 1875.5\r\n");
  EXPECT_EQ(Field(106), "0         ");
}

TEST_F(ExportE2E, TheStateManagerTakesEveryMappingOfAField) {
  // The state manager's QAA file: the current state and SE, every mapping to either of them;
  // the second mapping names a field the QAA layout does not have: a warning.
  SetFields({{17, "FD"}, {18, "JR"}});
  std::string out;
  EXPECT_EQ(RunProgram("EXPASCII.EXE", "300", &out), 0) << out;
  EXPECT_EQ(testenv::ReadFile(work() + "JRQ_A01.DIS"), "\r\nQAA FD 002.4 1875.5\r\n");
  const std::vector<std::string> log = Log("100FDXA_.QVP");
  const std::vector<std::string> warning = {"WARNING IN DATA TRANSFER: Error putting a field.",
                                            "Warning code    :  200 ",
                                            "Record          :  Field number = 2Field = 1875.5"};
  ASSERT_GE(log.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(log.begin() + 7, log.begin() + 10), warning);
  EXPECT_EQ(log[log.size() - 2], "Total number of warnings:  1 ");
}

TEST_F(ExportE2E, RecordSetDigitSelectsScreens) {
  // Digit 2: screens 1 and 7 only.
  SetFields({{17, "FD"}, {163, "SET2.TXT"}});
  std::string out;
  ASSERT_EQ(RunProgram("EXPASCII.EXE", "102", &out), 0) << out;
  for (const std::string& l : Lines(work() + "SET2.TXT")) EXPECT_EQ(l.substr(0, 10), "QTD FD 001") << l;
}

TEST_F(ExportE2E, RoundTripThroughAFreshEntityIsByteForByte) {
  SetFields({{17, "FD"}, {163, "FIRST.TXT"}});
  std::string out;
  ASSERT_EQ(RunProgram("EXPASCII.EXE", "100", &out), 0) << out;
  const std::string first = testenv::ReadFile(work() + "FIRST.TXT");
  ASSERT_FALSE(first.empty());

  WipeGuides("BE100ABC.BTV");
  EXPECT_EQ(Value(kFedId, "FD", 2, 0, 1), "<none>");
  SetFields({{163, "FIRST.TXT"}});
  EXPECT_EQ(Import("1", &out), 0) << out;
  SetFields({{163, "SECOND.TXT"}});
  ASSERT_EQ(RunProgram("EXPASCII.EXE", "100", &out), 0) << out;
  EXPECT_EQ(testenv::ReadFile(work() + "SECOND.TXT"), first);
}

struct FatalCase {
  const char* name;
  const char* remove;  // host path under the sample root
  std::map<int, std::string> fields;
  std::string message, code, record;
};

TEST_F(ExportE2E, FatalStartFailuresEndWithStatus2AndTheLogEntry) {
  const FatalCase cases[] = {
      {"transform", "c/QV/HNIMPEXP.BTV", {{163, "X.TXT"}}, "Error opening transform database",
       " 19012 ", ""},
      {"output", "", {{163, "BAD*NAME"}}, "Error opening output ASCII file", " 64 ",
       " File name = BAD*NAME"},
      {"tax data", "f/QVDATA/BE100ABC.BTV", {{163, "X.TXT"}}, "Error opening screen record file.",
       " 19012 ", " File name = F:\\QVDATA\\BE100ABC.BTV        "},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<int, std::string> fields = c.fields;
    fields[17] = "FD";
    fields[106] = "";
    SetFields(fields);
    std::error_code ec;
    if (*c.remove) fs::rename(root() + "/" + c.remove, root() + "/" + c.remove + ".away", ec);
    std::string out;
    EXPECT_EQ(RunProgram("EXPASCII.EXE", "100", &out), 2) << out;
    EXPECT_EQ(Field(106), "2         ");
    const std::vector<std::string> log = Log("100FDXA_.QVP");
    ASSERT_GE(log.size(), 12u);
    EXPECT_EQ(log[7], "FATAL ERROR DURING DATA TRANSFER: " + c.message);
    EXPECT_EQ(log[8], "Fatal error code: " + c.code);
    EXPECT_EQ(log[9], "Record          : " + c.record);
    EXPECT_EQ(log[log.size() - 3], "Data transfer terminated abnormally");
    if (*c.remove) fs::rename(root() + "/" + c.remove + ".away", root() + "/" + c.remove, ec);
  }
}

}  // namespace
