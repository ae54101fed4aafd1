// IMPASCII end to end on the sample: the installed program imports the sample's ASCII and
// fedmove files into entity 100; every value is read back through the tax-data engine, the
// exception log is compared line by line, and field 106 and the history list are checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process/common_data.h"
#include "tests/e2e/impascii/import_fixture.h"
#include "tools/rmtool/rmlib.h"

namespace {

namespace fs = std::filesystem;
const std::string kRule(80, '-');
const char kFedId[] = "123456789";

// A count as the log prints numbers: a blank before and after.
std::string NumberText(int n) { return (n < 0 ? "" : " ") + std::to_string(n) + " "; }

std::string Fit10(std::string s) {
  s.resize(10, ' ');
  return s;
}

std::vector<std::string> Header(const std::string& fileName) {
  std::string names = fileName;
  names.resize(50, ' ');
  return {"",
          "DATE: MM-DD-YYYY          DATA TRANSFER EXCEPTION LOG                ENTITY: 100",
          "TIME: HH:MM:SS" + std::string(54, ' ') + "GROUP: ABC",
          "WSID: 01/01",
          std::string(71, ' ') + "PAGE  1 ",
          "File Name: " + names,
          kRule};
}

void Warning(std::vector<std::string>& log, const std::string& message, const std::string& code,
             const std::string& record) {
  log.insert(log.end(), {"WARNING IN DATA TRANSFER: " + message, "Warning code    : " + code,
                         "Record          : " + record, "Module occurence:  0 ", kRule});
}

void Fatal(std::vector<std::string>& log, const std::string& message, const std::string& code,
           const std::string& record) {
  log.insert(log.end(), {"FATAL ERROR DURING DATA TRANSFER: " + message, "Fatal error code: " + code,
                         "Record          : " + record, "Module occurence:  0 ", kRule});
}

void Summary(std::vector<std::string>& log, bool ok, int warnings, int errors) {
  log.insert(log.end(), {ok ? "Data transfer completed successfully" : "Data transfer terminated abnormally",
                         "Total number of warnings: " + NumberText(warnings),
                         "Total number of errors  : " + NumberText(errors)});
}

struct Stored {
  const char* state;
  int screen, seq, field;
  std::string value;
};

using ImportE2E = ImportSample;

TEST_F(ImportE2E, AsciiRecordsOfEntity100) {
  std::string out;
  EXPECT_EQ(Import("1", &out), 1) << out;  // warnings only

  std::vector<std::string> want = Header("IMP100.TXT");
  Warning(want, "Format indicator not found for record: XYZ", " 100 ",
          "XYZ FD 1.1 NOT A RECORD TYPE OF THE FORMATS");
  Warning(want, "Record not imported, key not found: QTD FD 9.9   001", " 19004 ", "QTD FD 9.9 12345");
  Warning(want, "Record not imported, key not found: QTD CA 1.1   001", " 19004 ", "QTD CA 1.1 3400");
  Warning(want, "Record not imported, key not found: QTD FD 1234. 001", " 19004 ", "QTD FD 1234.5 100");
  Warning(want, "Field truncated while importing. ", "-110 ",
          "QTD FD 1.2 9 HARBOR BOULEVARD, BUILDING C, SUITE 400, NORTH ENTRANCE");
  Warning(want, "Field truncated while importing.", "-108 ",
          " State code = FD Screen number = 1 Field number = 2");
  Warning(want, "Field truncated while importing.", "-108 ",
          " State code = FD Screen number = 1 Field number = 8");
  Warning(want, "Field not imported, expecting numeric.", "-101 ",
          " State code = FD Screen number = 2 Field number = 5");
  Warning(want, "Field rounded while importing.", "-109 ",
          " State code = FD Screen number = 2 Field number = 6");
  Summary(want, true, 9, 0);
  EXPECT_EQ(Log(), want);

  EXPECT_EQ(Field(106), "1         ");
  for (int f = 163; f <= 166; ++f) EXPECT_EQ(Field(f), std::string(10, ' ')) << f;
  EXPECT_EQ(testenv::ReadFile(work() + "HNHSTLST.01"), "FD\r\n");

  const Stored stored[] = {
      {"FD", 1, 0, 1, "ABC MANUFACTURING INCORPORATED"},
      {"FD", 1, 0, 2, "9 HARBOR BOULEVARD, BUILDING C"},  // cut to the field's 30
      {"FD", 1, 0, 3, "FOLSOM"},
      {"FD", 1, 0, 4, "CA"},  // not in the file: as it was
      {"FD", 1, 0, 6, "140"},
      {"FD", 1, 0, 8, "LONGCO"},
      {"FD", 2, 0, 1, "1300000"},
      {"FD", 2, 0, 2, "-27500"},
      {"FD", 2, 0, 3, "640123.45"},
      {"FD", 2, 0, 4, "1900.25"},
      {"FD", 2, 0, 5, "431.25"},  // "12AB" refused
      {"FD", 2, 0, 6, "123"},     // 123.456 rounded
      // SPC records: new occurrences of the depreciation detail, one per sequence.
      {"FD", 3, 1, 1, "NEW WAREHOUSE ROOF"},
      {"FD", 3, 1, 3, "1"},
      {"FD", 3, 1, 4, "39"},
      {"FD", 3, 1, 6, "900000"},
      {"FD", 3, 2, 1, "FORKLIFTS"},
      {"FD", 3, 2, 3, "2"},
      {"FD", 3, 2, 4, "7"},
      {"FD", 3, 2, 6, "64000"},
      {"CA", 1, 0, 1, "3400"},  // California is not installed for the federal manager
  };
  for (const Stored& s : stored)
    EXPECT_EQ(Value(kFedId, s.state, s.screen, s.seq, s.field), s.value)
        << s.state << " " << s.screen << "/" << s.seq << " field " << s.field;
}

TEST_F(ImportE2E, FedmoveRecordsOfEntity100) {
  SetFields({{18, "JR"}, {163, "FMV100.TXT"}});
  std::string out;
  EXPECT_EQ(Import("2", &out), 1) << out;

  std::vector<std::string> want = Header("FMV100.TXT");
  Warning(want, "Record not imported, key not found: FMV FD 009.9 001", " 19004 ",
          " 009.9  QTDFD  NO SUCH CODE                           5");
  Warning(want, "Field not imported, expecting numeric.", "-101 ",
          " State code = SE Screen number = 1 Field number = 2");
  Summary(want, true, 2, 0);
  EXPECT_EQ(Log(), want);

  EXPECT_EQ(Field(106), "1         ");
  EXPECT_EQ(Field(163), "FMV100.TXT");  // kept after a fedmove
  EXPECT_EQ(testenv::ReadFile(work() + "JRHSTLST.01"), "CA\r\nSE\r\n");
  const Stored stored[] = {
      // The state root first, then the installed states the value maps to (not TX).
      {"SE", 1, 0, 1, "1300000"},
      {"SE", 1, 0, 2, "-27500"},  // "12X" refused, the value before it kept
      {"SE", 1, 0, 3, "FOLSOM"},
      {"CA", 1, 0, 1, "1300000"},
      {"CA", 1, 0, 2, "-27500"},
      {"CA", 1, 0, 3, "STATE DIFFERENCES"},
  };
  for (const Stored& s : stored)
    EXPECT_EQ(Value(kFedId, s.state, s.screen, s.seq, s.field), s.value)
        << s.state << " " << s.screen << " field " << s.field;
}

TEST_F(ImportE2E, WithAReturnProgramTheSourceIsField198) {
  SetFields({{18, "JR"}, {163, "FMV100.TXT"}, {198, "2"}});
  proc::CommonData data;
  data.record = testenv::ReadFile(work() + "QVFDSC01");
  data.fileNo = 1;
  data.fileName = "QVFDSC01";
  data.returnProgram = "F:\\QV\\SUMCHECK.EXE";
  const std::string common = root() + "/common.dat";
  std::string message;
  ASSERT_EQ(proc::WriteCommonFile(common, data, message), 0) << message;
  std::string out;
  // The command line says ASCII records; the fedmove file is imported all the same, and the
  // return program runs after it (the checksum checker, finding no list here).
  const std::string cmd = "sh -c " + testenv::ShellQuote(testenv::OnSample(
                              root(), "KELBRY_KEYS=/dev/null TMP= TEMP= TESTFLAG= KELBRY_COMMON=" +
                                          common + " " + root() + "/f/QV/IMPASCII.EXE 1"));
  testenv::Run(cmd, &out);
  EXPECT_EQ(Value(kFedId, "SE", 1, 0, 1), "1300000") << out;
  EXPECT_EQ(Field(106), "1         ");
}

struct BadCase {
  const char* name;
  std::string fileName;  // field 163
  std::string bytes;     // written to C:\QV\WORK\ under fileName; empty = leave as it is
  std::string source;
  std::string entity;    // field 8
  int exitCode;
  std::string field106;
  std::vector<std::string> entries;  // the log between the header and the summary
  bool ok;
  int warnings, errors;
  std::vector<Stored> stored;
};

std::vector<BadCase> BadCases() {
  const std::string longLine = "QTD FD 1.3 " + std::string(100000, 'x');
  std::vector<BadCase> cases;
  {
    BadCase c{"MissingFile", "NOFILE.TXT", "", "1", "100", 2, "2", {}, false, 0, 1, {}};
    Fatal(c.entries, "Error opening input ASCII file.", " 53 ", " File name = NOFILE.TXT");
    cases.push_back(c);
  }
  {
    BadCase c{"UnknownSource", "IMP100.TXT", "", "3", "100", 2, "2", {}, false, 0, 1, {}};
    Fatal(c.entries, "Error in StartUp.", " 100 ", "");
    cases.push_back(c);
  }
  {
    BadCase c{"EntityWithoutTaxData", "E999.TXT", "QTD FD 2.1 5\r\n", "1", "999", 2, "2", {}, false, 0, 3, {}};
    Fatal(c.entries, "Error opening data file.", " 19012 ", " File name = F:\\QVDATA\\BE999ABC.BTV");
    Fatal(c.entries, "Error writing final output array", " 19012 ", "");
    Fatal(c.entries, "Bad Status at Import CleanUp.", " 19012 ", "");
    cases.push_back(c);
  }
  {
    // NUL bytes, a line of 100,000 characters and no line end at the end.
    BadCase c{"NotText", "ODD.TXT",
              std::string("QTD FD 2.1 5\0\0\r\n", 16) + longLine + "\r\n" + "QTD FD 2.6 77",
              "1", "100", 1, "1", {}, true, 2, 0,
              {{"FD", 2, 0, 6, "77"}, {"FD", 2, 0, 1, "5"}, {"FD", 1, 0, 3, std::string(20, 'x')}}};
    Warning(c.entries, "Field truncated while importing. ", "-110 ", longLine);
    Warning(c.entries, "Field truncated while importing.", "-108 ",
            " State code = FD Screen number = 1 Field number = 3");
    cases.push_back(c);
  }
  cases.push_back({"OnlyBlankLines", "BLANK.TXT", "\r\n   \r\n\r\n", "1", "100", 0, "", {}, true, 0, 0,
                   {{"FD", 2, 0, 1, "1250000"}}});
  return cases;
}

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadInput : public ImportSample, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadInput, EndsInTheLogAndField106) {
  const BadCase& c = GetParam();
  SetFields({{8, c.entity}, {163, c.fileName}});
  if (!c.bytes.empty()) testenv::WriteFile(work() + c.fileName, c.bytes);
  std::string out;
  EXPECT_EQ(Import(c.source, &out), c.exitCode) << out;
  std::vector<std::string> want = Header(c.fileName);
  want[1].replace(want[1].size() - 3, 3, c.entity);
  want.insert(want.end(), c.entries.begin(), c.entries.end());
  Summary(want, c.ok, c.warnings, c.errors);
  EXPECT_EQ(Log(c.entity + "CAXA_.QVP"), want);
  EXPECT_EQ(Field(106), Fit10(c.field106));
  // Nothing is created for an entity without tax data, and an import that posted nothing
  // leaves no history list.
  EXPECT_FALSE(fs::exists(root() + "/f/QVDATA/BE999ABC.BTV"));
  EXPECT_EQ(fs::exists(work() + "HNHSTLST.01"), c.exitCode == 1);
  for (const Stored& s : c.stored)
    EXPECT_EQ(Value(kFedId, s.state, s.screen, s.seq, s.field), s.value)
        << s.state << " " << s.screen << " field " << s.field;
}

INSTANTIATE_TEST_SUITE_P(Files, BadInput, ::testing::ValuesIn(BadCases()),
                         [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

TEST_F(ImportE2E, AScreenWithoutADefinitionIsRefused) {
  // A mapping to screen 9, which the screen definitions do not have.
  std::string error;
  ASSERT_EQ(rmtool::InsertRecords(root() + "/c/QV/HNIMPEXP.BTV",
                                  {"1FD\\x5A\\x00\\x01\\x00FD\\x09\\x00\\x01\\x00"}, error), 0) << error;
  testenv::WriteFile(work() + "NINE.TXT", "QTD FD 2.1 5\r\nQTD FD 9.0 1\r\n");
  SetFields({{163, "NINE.TXT"}});
  EXPECT_EQ(Import("1"), 2);
  const std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 15u);
  EXPECT_EQ(log[7], "FATAL ERROR DURING DATA TRANSFER: Error getting a format for data record ");
  EXPECT_EQ(log[9], "Record          :  State code = FD Screen = 9");
  EXPECT_EQ(log[log.size() - 3], "Data transfer terminated abnormally");
  EXPECT_EQ(Field(106), "2         ");
  // What sorts before the refused screen was posted; the refused screen has no guide.
  EXPECT_EQ(Value(kFedId, "FD", 2, 0, 1), "5");
}

TEST_F(ImportE2E, AThousandAndOneValuesArePostedInTwoParts) {
  // Three values a line, 77 occurrences of the depreciation detail (codes 1, 14, ... 989).
  std::string bytes;
  for (int i = 0; i < 340; ++i) {
    const int k = i % 77;
    char line[80];
    snprintf(line, sizeof line, "SPC FD %-5s %-5d %-33s %d", (std::to_string(1 + 13 * k) + ".0").c_str(),
             k + 1, ("ITEM " + std::to_string(k)).c_str(), 1000 * k);
    bytes += std::string(line) + "\r\n";
  }
  testenv::WriteFile(work() + "MANY.TXT", bytes);
  SetFields({{163, "MANY.TXT"}});
  std::string out;
  // Trace level 4 files every status message: the lookups and the updates of the postings.
  EXPECT_EQ(testenv::Run(ImportCommand("1", "4"), &out), 0) << out;
  const std::string trace = testenv::ReadFile(work() + "WKDSPM01.TMP");
  size_t updates = 0;
  for (size_t at = trace.find("Updating FD Screen:  3"); at != std::string::npos;
       at = trace.find("Updating FD Screen:  3", at + 1))
    ++updates;
  EXPECT_EQ(updates, 1020u);
  // The array was full before the last record (code 404.0) was looked up.
  EXPECT_LT(trace.find("Updating"), trace.rfind("QVC FD 404.0"));
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 10u);
  EXPECT_EQ(log[7], "Data transfer completed successfully");
  int guides = 0;
  EXPECT_EQ(Value(kFedId, "FD", 3, 77, 1, &guides), "ITEM 76");
  EXPECT_EQ(guides, 77);
  for (int k : {0, 33, 76}) {
    EXPECT_EQ(Value(kFedId, "FD", 3, k + 1, 4), std::to_string(k + 1));
    EXPECT_EQ(Value(kFedId, "FD", 3, k + 1, 6), std::to_string(1000 * k));
  }
  EXPECT_EQ(testenv::ReadFile(work() + "HNHSTLST.01"), "FD\r\n");
}

}  // namespace
