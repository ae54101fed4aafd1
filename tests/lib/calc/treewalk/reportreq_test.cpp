/*
 * Checks the path from a structure's entities to the request file for the print calculation, and
 * the helpers that pick form types and split lists. Entries are put into a report table one by
 * one, open links are closed, and CreateRPTFile then turns the finished table into fixed-width
 * lines. That call also changes the table, its pos14 argument and some system control fields, so
 * the tests build fresh input for each request.
 */
#include "lib/calc/reportreq.h"

#include "lib/calc/formtype.h"
#include "lib/system/sysctl.h"
#include "tests/lib/calc/treewalk/sample_fixture.h"

namespace {

struct Entry {
  const char* entity;
  int level;
  const char* parentFlag;
  const char* calc;
  const char* elim;
};

// Entries are numbered from 1, because the index is raised before each call. CloseOpenRptEntries
// runs once after the last entry, when i holds the number of entries.
ReportTable Build(const std::vector<Entry>& entries) {
  ReportTable t;
  int i = 0;
  for (const Entry& e : entries)
    EXPECT_EQ(BuildRptArray(e.entity, e.level, e.parentFlag, t, ++i, e.calc, e.elim), 0);
  CloseOpenRptEntries(t, i);
  return t;
}

// A consolidation 100 (members 200, elimination 900, and 300 with its own member 400).
const std::vector<Entry> kTree = {{"100", 0, "Y", "Y", "N"}, {"200", 1, "N", "N", "N"},
                                  {"900", 1, "N", "N", "Y"}, {"300", 1, "N", "N", "N"},
                                  {"400", 2, "N", "N", "N"}};

TEST(BuildRptArrayTest, LinksEntriesAtTheirLevel) {
  ReportTable t = Build(kTree);
  // Element 0 is filler, as the table counts from 1. The level 1 entries chain 2 to 3 to 4; entry
  // 5 lies deeper and is not linked to them, so it ends with 0 like entry 4.
  const int next[] = {0, 0, 3, 4, 0, 0};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(t.at(i).next, next[i]) << i;
  std::string elim;
  FindElimEntry(t, elim, 1, 5);
  EXPECT_EQ(elim, "900");
  FindElimEntry(t, elim, 4, 5);
  // Entry 900 is number 3, outside the range 4 to 5, and a search without a result gives three
  // blanks rather than an empty string.
  EXPECT_EQ(elim, "   ");
  EXPECT_EQ(BuildRptArray("X", 0, "N", t, kReportTableSize + 1, "Y", "N"), 1);
}

// A consolidation parent's entry takes over the calculation of the entries needing it before.
TEST(BuildRptArrayTest, ParentEntryIncludesEarlierCalculations) {
  ReportTable t = Build({{"100", 0, "Y", "Y", "N"}, {"200", 1, "N", "Y", "N"},
                         {"300", 1, "Y", "Y", "N"}});
  // An entry covered by a later parent holds that parent's number, right-aligned in three
  // characters; the parent itself keeps the request.
  EXPECT_EQ(t.at(1).calc, "  3");
  EXPECT_EQ(t.at(2).calc, "  3");
  EXPECT_EQ(t.at(3).calc, "Y  ");
}

class CreateRptTest : public SampleTest {};

TEST_F(CreateRptTest, RequestLinesAndTypes) {
  std::string pos14 = " ";
  ReportTable t = Build(kTree);
  ASSERT_EQ(CreateRPTFile(t, "FD", 5, "C", "S", "N", pos14, 0, "S", "90"), 0);
  // Each line has 103 characters: the number at offset 1, the type at 4, DC at 42, the file name
  // at 44 padded to 50, then the entity, ABCF and the line end.
  auto line = [](const std::string& no, const std::string& e) {
    std::string name = "F:\\QVDATA\\ABC\\" + e + "FD90C.QVP";
    name.resize(50, ' ');
    return " " + no + "T3  S" + std::string(30, ' ') + "N01DC" + name + e + "ABCF\r\n";
  };
  // The elimination entity is written straight after the consolidation, marked E instead of
  // numbered, though it is third in the table. Entity 400 carries 003, the number of its parent
  // 300.
  EXPECT_EQ(testenv::ReadFile(work() + "VZRPT100.01"),
            line("001", "100") + line("  E", "900") + line("002", "200") + line("003", "300") +
                line("003", "400"));
  EXPECT_EQ(t.at(1).calc, "E  ");
  struct Case {
    const char* kind;
    const char* pos14;
    int divisions;
    const char* type;
  };
  // For kind S, divisions turn T2 into D3, or into D2 when pos14 is Y. For kind C, pos14 alone
  // separates T3 from C2 here.
  for (const Case& c : {Case{"S", " ", 0, "T2"}, Case{"S", "Y", 3, "D2"}, Case{"S", " ", 3, "D3"},
                        Case{"C", "S", 0, "T3"}, Case{"C", "3", 0, "C2"}}) {
    ReportTable one = Build({{"200", 0, "Y", "Y", "N"}});
    std::string p14 = c.pos14;
    ASSERT_EQ(CreateRPTFile(one, "FD", 1, c.kind, "N", "N", p14, c.divisions, "S", "60"), 0);
    EXPECT_EQ(testenv::ReadFile(work() + "VZRPT200.01").substr(4, 2), c.type) << c.kind << c.pos14;
  }
}

TEST_F(CreateRptTest, NothingToCalculateWritesNoFile) {
  std::string pos14 = " ";
  ReportTable t = Build({{"100", 0, "Y", "N", "N"}, {"200", 1, "N", "N", "N"}});
  ASSERT_EQ(CreateRPTFile(t, "FD", 2, "C", "S", "N", pos14, 0, "S", "90"), 0);
  EXPECT_FALSE(std::filesystem::exists(work() + "VZRPT100.01"));
}

// A "C2" request names the print file of fields 163-167 on its first line and blanks them.
TEST_F(CreateRptTest, C2TakesTheFileNameParameter) {
  SetSysCtlFld(221, "XD", "");
  std::string param = "C:\\OUT\\CONSOLIDATED\\RETURN.PRN";
  param.resize(50, ' ');
  // The name is spread over five fields of ten characters; its 30 characters fill the first three
  // and the padding blanks the other two.
  for (int f = 0; f < 5; ++f) SetSysCtlFld(163 + f, param.substr(f * 10, 10), "");
  std::string pos14 = "2";
  ReportTable t = Build({{"100", 0, "Y", "Y", "N"}, {"200", 1, "N", "N", "N"}});
  ASSERT_EQ(CreateRPTFile(t, "FD", 2, "C", "S", "N", pos14, 0, "S", "90"), 0);
  EXPECT_EQ(pos14, "N");
  std::string text = testenv::ReadFile(work() + "VZRPT100.01");
  ASSERT_EQ(text.size(), 2u * 103);
  const std::string& name = param;
  EXPECT_EQ(text.substr(4, 5), "C2 NS");
  EXPECT_EQ(text.substr(42, 2), "DC");
  EXPECT_EQ(text.substr(44, 50), name);
  EXPECT_EQ(text.substr(103 + 44, 50), std::string(50, ' '));
  // Field 163 begins at offset 162*10 of the record, since fields are ten characters wide and
  // count from 1.
  EXPECT_EQ(SysCtl().record.substr(162 * 10, 50), std::string(50, ' '));
}

TEST(NextCsvFieldTest, Splits) {
  struct Case {
    const char* list;
    const char* delim;
    int result;
    const char* field;
    const char* rest;
  };
  // The field is trimmed but the rest keeps its blanks. A result of -1 means the delimiter was not
  // found and the whole list was taken, so "a," still gives 0; an empty delimiter also takes
  // everything, but gives 0.
  const Case cases[] = {{" C S , 2,1,X|Y", ",", 0, "C S", " 2,1,X|Y"},
                        {"X|Y", "|", 0, "X", "Y"},
                        {" Y ", "|", -1, "Y", ""},
                        {"a,", ",", 0, "a", ""},
                        {" all ", "", 0, "all", ""}};
  for (const Case& c : cases) {
    std::string list = c.list, field;
    EXPECT_EQ(NextCsvField(list, field, c.delim), c.result) << c.list;
    EXPECT_EQ(field, c.field) << c.list;
    EXPECT_EQ(list, c.rest) << c.list;
  }
}

class FormTypeTest : public SampleTest {};

// The alternate form needs the state in the list, a line of 12-29 characters and the kind.
TEST_F(FormTypeTest, StateListDecides) {
  struct Case {
    const char* state;
    const char* kind;
    int result;
  };
  // The AZ line is too short at 2 characters and the WI line too long at 34. The TX line fits with
  // 18, but its S rules out kind C.
  testenv::WriteFile(home() + "JRSTALST",
                     "AZ\r\nTXY C  *   S,0,1,X\r\nWIY C  *   C,2,1,X|Y,AAAAAAAAAAAAA\r\n");
  for (const Case& c : {Case{"OH", "C", -1}, Case{"AZ", "C", 0}, Case{"TX", "C", 0},
                        Case{"TX", "S", 0}, Case{"WI", "C", 0}}) {
    std::string laser = "L";
    EXPECT_EQ(GetFormType("100", c.state, laser, c.kind), c.result) << c.state;
    EXPECT_EQ(laser, "L") << c.state;
  }
  std::filesystem::remove(home() + "JRSTALST");
  std::string laser = "L";
  // A missing list file gives 1, unlike the -1 for a state that the list does not contain.
  EXPECT_EQ(GetFormType("100", "CA", laser, "C"), 1);
}

}  // namespace
