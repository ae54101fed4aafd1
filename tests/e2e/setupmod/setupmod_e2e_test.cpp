// SETUPMOD on the sample installation, as the installer runs it: every operation code with the
// bytes of the files it changes, the exit codes of bad command lines with their messages, and
// install steps run twice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;
using testenv::ReadFile;
using testenv::WriteFile;

// Cuts or fills to exactly n characters. SetField relies on this: a value of another length would
// shift every later field of the record.
std::string Pad(const std::string& s, size_t n) {
  std::string v = s.substr(0, n);
  v.resize(n, ' ');
  return v;
}

// Each test gets a newly built sample, runs the installed program through Setup and compares the
// files it leaves with bytes computed in the test.
class SetupMod : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/sample";
    std::string out;
    ASSERT_EQ(testenv::BuildSample(root_, &out), 0) << out;
  }
  std::string hn() const { return root_ + "/c/VORNEX/HN/"; }
  std::string Master() const { return ReadFile(hn() + "HNFDSCTL"); }
  // Fields are numbered from 1 and ten bytes wide, so field 19 is bytes 180 to 189. The record
  // must reach that far, since substr and replace throw when the start lies past its end.
  static std::string Field(const std::string& rec, int n) { return rec.substr((n - 1) * 10, 10); }
  static void SetField(std::string& rec, int n, const std::string& v) {
    rec.replace((n - 1) * 10, 10, Pad(v, 10));
  }

  // One run of the installed program; its exit code. Every message box is answered with Enter.
  int Setup(const std::string& line) {
    // The command line is quoted twice, once as the program's single argument and once for sh -c,
    // so commas, blanks, quotes and backslashes arrive unchanged.
    const std::string keyFile = dir_.path() + "/keys", screen = dir_.path() + "/screen";
    std::string keys;
    // Esc closes the help of an exception screen, Enter then leaves it.
    for (int i = 0; i < 20; ++i) keys += "Esc\nEnter\n";
    WriteFile(keyFile, keys);
    // Emptied before the run so that Screen() cannot return text left by an earlier one.
    WriteFile(screen, "");
    const std::string program = testenv::ShellQuote(root_ + "/f/QV/SETUPMOD.EXE");
    return testenv::Run(
        "sh -c " + testenv::ShellQuote(testenv::OnSample(root_, program + " " + testenv::ShellQuote(line))),
        &out_, {{"KELBRY_KEYS", keyFile}, {"KELBRY_SCREEN", screen}, {"KELBRY_COMMON", ""}, {"TESTFLAG", ""}});
  }
  std::string Screen() const { return ReadFile(dir_.path() + "/screen"); }

  // Every file of the managers' folders and their bytes.
  std::map<std::string, std::string> Files() const {
    // A map from path to contents, so comparing two snapshots finds added and deleted files as
    // well as changed ones.
    std::map<std::string, std::string> m;
    for (const auto& e : fs::recursive_directory_iterator(root_ + "/c/VORNEX"))
      if (e.is_regular_file()) m[e.path().string()] = ReadFile(e.path().string());
    return m;
  }

  testenv::TempDir dir_;
  std::string root_, out_;
};

TEST_F(SetupMod, BadCommandLinesEndWith99AndTheirMessageAndChangeNothing) {
  struct Case {
    std::string line;
    std::string message;
  };
  const std::string invalid = "Invalid command line passed";
  const Case cases[] = {
      {"+R", invalid},
      {"", invalid},
      {",,,", invalid},
      {"I,C:\\VORNEX\\HN", invalid},
      {"I,C:\\VORNEX\\HN,,,HN", invalid},
      {"I,C:\\VORNEX\\HN,HN,FD,R,P,Y,1,2,3,4", invalid},
      {"I,C:\\VORNEX\\HN,HN," + std::string(120, 'X'), invalid},
      {"Q,C:\\VORNEX\\HN,HN,FD", "SETUPMOD: Invalid operation code:'Q'"},
      {"i,c:\\vornex\\hnprog,hn,fd,r,p,y,x", ""},  // upper-cased: a valid line
  };
  // Compared again after each case rather than once at the end, so a failure names the command
  // line that changed something.
  const auto before = Files();
  for (const Case& c : cases) {
    if (c.message.empty()) continue;
    EXPECT_EQ(Setup(c.line), 99) << c.line << out_;
    // The message and the command line must be adjacent, separated by one line break, as the two
    // lines of the box.
    EXPECT_NE(out_.find(c.message + "\n" + c.line), std::string::npos) << c.line << "\n" << out_;
    EXPECT_EQ(Files(), before) << c.line;
  }
  // The command line shows on the box's second line as it was given.
  Setup("Q,C:\\VORNEX\\HN,hn,FD");
  EXPECT_NE(out_.find("Q,C:\\VORNEX\\HN,hn,FD"), std::string::npos) << out_;
}

TEST_F(SetupMod, RegisteringTheFederalPartSetsTheDrivesOfTheMasterFile) {
  // Only Y gives 100 in field 19; N and a missing flag both give 000. The expected record is read
  // afresh each time because the runs build on one another.
  for (const std::string flag : {"Y", "N", ""}) {
    std::string want = Master();
    SetField(want, 19, flag == "Y" ? "100" : "000");
    SetField(want, 55, " ");
    // These fields take the drive letter of the folder on the command line, here C. Comparing the
    // whole record also proves that the other fields are untouched.
    for (int n : {52, 58, 61, 64, 67, 74, 77, 80, 83, 86, 89, 92, 95}) SetField(want, n, "C");
    EXPECT_EQ(Setup("I,C:\\VORNEX\\HN,HN,FD,R,P" + (flag.empty() ? "" : "," + flag)), 0) << out_;
    EXPECT_EQ(Master(), want) << flag;
  }
}

TEST_F(SetupMod, StatesAndModulesAreRegisteredOnceAndRemovedOnce) {
  const std::string dc = hn() + "HNFDDC94";
  ASSERT_FALSE(fs::exists(dc));
  const std::string regList = root_ + "/c/VORNEX/HNAX9100";
  const std::string regBefore = ReadFile(regList);

  // The list file as the test expects it: two-character state codes from byte 6, twenty-character
  // names from byte 126 in the same order, and module entries appended after byte 1326.
  std::string want = std::string(1326, ' ');
  want.replace(6, 2, "CA");
  want.replace(126, 20, Pad("California", 20));
  // The second run repeats the registration and must leave the same bytes, with no second entry.
  // The folder is given with a closing backslash here and without one below; both forms must work.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Setup("I,C:\\VORNEX\\HN\\,HN,CA,R,P"), 0) << out_;
    EXPECT_EQ(ReadFile(dc), want) << run;
  }
  EXPECT_EQ(Setup("I,C:\\VORNEX\\HN,HN,AL,R,P"), 0);
  std::string withAl = std::string(1326, ' ');
  // Alabama is registered after California but stands before it, so codes and names are both kept
  // in sorted order.
  withAl.replace(6, 4, "ALCA");
  withAl.replace(126, 40, Pad("Alabama", 20) + Pad("California", 20));
  EXPECT_EQ(ReadFile(dc), withAl);

  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Setup("I,C:\\VORNEX\\HN,HN,FD15,R,P"), 0);
    // A module entry is its four-character id and a name of 35 characters, placed behind the fixed
    // part; the states in front must not change.
    EXPECT_EQ(ReadFile(dc), withAl + "FD15" + Pad("Vorne Export Module", 35)) << run;
  }
  // An id in neither table is refused: the exception screen, 95, the file unchanged.
  EXPECT_EQ(Setup("I,C:\\VORNEX\\HN,HN,ZZ,R,P"), 95);
  EXPECT_NE(Screen().find("Error updating DC List:ZZ 61"), std::string::npos) << Screen();
  EXPECT_EQ(ReadFile(dc), withAl + "FD15" + Pad("Vorne Export Module", 35));

  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Setup("U,C:\\VORNEX\\HN,HN,CA"), 0);
    // Removing California leaves no gap: its code and name positions are blank again and Alabama
    // keeps the first place. The second removal finds nothing to do and still ends with 0.
    std::string noCa = std::string(1326, ' ');
    noCa.replace(6, 2, "AL");
    noCa.replace(126, 20, Pad("Alabama", 20));
    EXPECT_EQ(ReadFile(dc), noCa + "FD15" + Pad("Vorne Export Module", 35)) << run;
    EXPECT_EQ(ReadFile(regList),
              "000002HNNY  New York state module\r\n000003HNFD15Export module\r\n") << run;
  }
  EXPECT_EQ(Setup("U,C:\\VORNEX\\HN,HN,FD15"), 0);
  // With the last module gone, the file is back to its fixed part alone.
  EXPECT_EQ(ReadFile(dc).size(), 1326u);
  EXPECT_EQ(ReadFile(regList), "000002HNNY  New York state module\r\n");
  EXPECT_NE(regBefore, ReadFile(regList));
  EXPECT_FALSE(fs::exists(root_ + "/c/VORNEX/HNAX9100.TMP"));
  // Uninstalling from a manager that has no list file: the exception screen; "U" always ends
  // with 0.
  EXPECT_EQ(Setup("U,C:\\VORNEX\\JR,JR,CA"), 0);
  EXPECT_NE(Screen().find("Error Opening C:\\VORNEX\\JR\\JRFDDC94"), std::string::npos) << Screen();
}

TEST_F(SetupMod, AReleaseUpdateCarriesTheNewSettingsAndMergesTheChecksumList) {
  // 3000 blanks make 300 empty fields. Each field to be carried gets a value with its own number,
  // so one copied to the wrong place shows up.
  std::string nw(3000, ' ');
  for (int n : {1, 5, 7, 11, 13, 127, 16, 140, 149}) SetField(nw, n, "NEW" + std::to_string(n));
  // This field is merged by character: blanks in the new value keep the old ones. ABCDEFGHIJ with
  // an X in the third place becomes ABXDEFGHIJ.
  SetField(nw, 131, "  X");
  // Field 20 is not among those carried, so this text must not reach the master file.
  SetField(nw, 20, "NOTCOPIED");
  WriteFile(hn() + "HNFDSCNW", nw);
  std::string tl = Master();
  SetField(tl, 131, "ABCDEFGHIJ");
  // The update leaves field 132 blank, and a blank there must not erase the old value.
  SetField(tl, 132, "KEEP");
  WriteFile(hn() + "HNFDSCTL", tl);
  const std::string oldList = ReadFile(hn() + "HNFDRCRC");
  // One entry replaces a listed file, one is new, and the line with 0 ends the list.
  const std::string update =
      "\\VORNEX\\HN\\HNFORMS1.DAT 12 34 0000002048\r\n\\VORNEX\\HN\\HNNEWONE.DAT 56 78 0000000010\r\n0\r\n";
  WriteFile(hn() + "HNWKRCRC", update);

  ASSERT_EQ(Setup("I,C:\\VORNEX\\HN,HN,FD15,U,P"), 0) << out_;
  std::string want = tl;
  for (int n : {1, 5, 11, 13, 127, 16, 140, 149}) SetField(want, n, "NEW" + std::to_string(n));
  // Blank in the update file and carried as such, unlike 131 to 138, where blanks keep the old
  // text.
  for (int n = 141; n <= 148; ++n) SetField(want, n, "");
  SetField(want, 7, "NEW7");
  SetField(want, 131, "ABXDEFGHIJ");
  EXPECT_EQ(Master(), want);
  // The update's entries come first, followed by the old list without its HNFORMS1 line. The two
  // substr calls cut that line out, which relies on HNRATES1 following it directly in the sample.
  EXPECT_EQ(ReadFile(hn() + "HNFDRCRC"),
            "\\VORNEX\\HN\\HNFORMS1.DAT 12 34 0000002048\r\n"
            "\\VORNEX\\HN\\HNNEWONE.DAT 56 78 0000000010\r\n" +
                oldList.substr(0, oldList.find("\\VORNEX\\HN\\HNFORMS1")) +
                oldList.substr(oldList.find("\\VORNEX\\HN\\HNRATES1")));
  EXPECT_FALSE(fs::exists(hn() + "HNWKRCRC"));
  // The module went into the list file named by the new suffix.
  EXPECT_EQ(ReadFile(hn() + "HNFDDCNE").substr(1326), "FD15" + Pad("Vorne Export Module", 35));

  // Without an update control file the values carried are blank; 131-138 stay.
  fs::remove(hn() + "HNFDSCNW");
  const std::string merged = ReadFile(hn() + "HNFDRCRC");
  ASSERT_EQ(Setup("I,C:\\VORNEX\\HN,HN,FD00,UTL,P"), 0);
  for (int n : {1, 5, 7, 11, 13, 127, 16, 140, 149}) SetField(want, n, "");
  EXPECT_EQ(Master(), want);
  // The first update removed its work list, so this one has nothing to merge and must leave the
  // checksums alone.
  EXPECT_EQ(ReadFile(hn() + "HNFDRCRC"), merged);
}

TEST_F(SetupMod, TheMergeOperationAndItsMissingUpdate) {
  const std::string list = ReadFile(hn() + "HNFDRCRC");
  // No work list exists yet, so the merge ends with 0 and changes nothing.
  EXPECT_EQ(Setup("C,C:\\VORNEX\\HN,HN,FD,X,P"), 0);
  EXPECT_EQ(ReadFile(hn() + "HNFDRCRC"), list);
  // With L as the last item the merge uses HNWKLCRC and HNFDLCRC in place of HNWKRCRC and
  // HNFDRCRC.
  WriteFile(hn() + "HNWKLCRC", "\\VORNEX\\HNLOCL\\HNLOCAL1.DAT 00 00 0000000500\r\n0\r\n");
  const std::string local = root_ + "/c/VORNEX/HN/HNFDLCRC";
  WriteFile(local, "\\VORNEX\\HNLOCL\\HNLOCAL1.DAT 11 11 0000000500\r\n\\VORNEX\\HNLOCL\\OTHER.DAT 22 22\r\n0\r\n");
  EXPECT_EQ(Setup("C,C:\\VORNEX\\HN,HN,FD,X,L"), 0);
  EXPECT_EQ(ReadFile(local),
            "\\VORNEX\\HNLOCL\\HNLOCAL1.DAT 00 00 0000000500\r\n\\VORNEX\\HNLOCL\\OTHER.DAT 22 22\r\n0\r\n");
  EXPECT_FALSE(fs::exists(hn() + "HNWKLCRC"));

  // A list of more lines than its length gives room for: refused, both files as they were.
  std::string many;
  // 2000 lines of five bytes make only 10000 bytes, so the lines are far shorter than those of a
  // real entry.
  for (int i = 0; i < 2000; ++i) many += "A 1\r\n";
  WriteFile(local, many);
  WriteFile(hn() + "HNWKLCRC", "A 2\r\n0\r\n");
  // The exit code is 0 even for this refusal, so the screen text and the unchanged files are what
  // show it.
  EXPECT_EQ(Setup("C,C:\\VORNEX\\HN,HN,FD,X,L"), 0);
  EXPECT_NE(Screen().find("Error closing/reading CRC file for update"), std::string::npos) << Screen();
  EXPECT_EQ(ReadFile(local), many);
  EXPECT_EQ(ReadFile(hn() + "HNWKLCRC"), "A 2\r\n0\r\n");
}

TEST_F(SetupMod, DriveQueriesAndTheirStore) {
  // The exit code is the drive's number, counted from A as 1: the C in field 67 gives 3, and the D
  // stored below gives 4.
  EXPECT_EQ(Setup("G,C:\\VORNEX\\HN,HN,X,67"), 3);
  EXPECT_EQ(Setup("I,C:\\VORNEX\\HN,HN,FD,U,L"), 3);
  for (const char* bad : {"0", "ABC", "-4"}) EXPECT_EQ(Setup(std::string("G,C:\\VORNEX\\HN,HN,X,") + bad), 95);
  EXPECT_EQ(Setup("G,C:\\VORNEX\\NOWHERE,HN,X,67"), 95);
  // Storing into a missing folder ends with 0, unlike the query above, and must not create the
  // folder.
  EXPECT_EQ(Setup("S,C:\\VORNEX\\NOWHERE,HN,X,67,D"), 0);
  EXPECT_FALSE(fs::exists(root_ + "/c/VORNEX/NOWHERE"));

  std::string want = Master();
  SetField(want, 67, "D");
  EXPECT_EQ(Setup("S,C:\\VORNEX\\HN,HN,X,67,D"), 0);
  EXPECT_EQ(Master(), want);
  EXPECT_EQ(Setup("G,C:\\VORNEX\\HN,HN,X,67"), 4);
  EXPECT_EQ(Setup("S,C:\\VORNEX\\HN,HN,X,67, "), 0);
  // A blank drive gives 224: the blank is character 32, 32 - 64 is -32, and an exit code keeps the
  // low byte, 256 - 32.
  EXPECT_EQ(Setup("I,C:\\VORNEX\\HN,HN,FD,U,L"), 224);
  EXPECT_EQ(Setup("G,C:\\VORNEX\\HN,HN,X,67"), 224);
}

TEST_F(SetupMod, AttributesOnEveryMatchingFile) {
  auto writable = [&](const std::string& f) {
    struct stat sb;
    return ::stat((hn() + f).c_str(), &sb) == 0 && (sb.st_mode & S_IWUSR);
  };
  // Reads one byte of the extended attribute and tests bit 2. A file without the attribute counts
  // as not hidden.
  auto hidden = [&](const std::string& f) {
    char b = 0;
    return ::getxattr((hn() + f).c_str(), "user.dos.attrib", &b, 1) == 1 && (b & 2);
  };
  EXPECT_EQ(Setup("+R,C:\\VORNEX\\HN\\*.DAT"), 0);
  EXPECT_FALSE(writable("HNFORMS1.DAT"));
  EXPECT_FALSE(writable("HNRATES1.DAT"));
  // The program file does not match *.DAT and must stay writable.
  EXPECT_TRUE(writable("HNCALC01.EXE"));
  EXPECT_EQ(Setup("-R,C:\\VORNEX\\HN\\*.DAT"), 0);
  EXPECT_TRUE(writable("HNFORMS1.DAT"));
  EXPECT_EQ(Setup("-R,C:\\VORNEX\\HN\\NONE.XXX"), 0);
  EXPECT_EQ(Setup("+R,C:\\VORNEX\\NOWHERE\\NONE.XXX"), 0);
  // The removal is checked only where setting the attribute took effect, because a host file
  // system may not support user extended attributes.
  if (Setup("+H,C:\\VORNEX\\HN\\HNCALC01.EXE") == 0 && hidden("HNCALC01.EXE")) {
    EXPECT_EQ(Setup("-H,C:\\VORNEX\\HN\\HNCALC01.EXE"), 0);
    EXPECT_FALSE(hidden("HNCALC01.EXE"));
  }
  // A registration keeps working on a read-only master file: the tool clears it first.
  ASSERT_EQ(Setup("+R,C:\\VORNEX\\HN\\HNFDSCTL"), 0);
  EXPECT_EQ(Setup("I,C:\\VORNEX\\HN,HN,FD,R,P,Y"), 0);
  EXPECT_EQ(Field(Master(), 19), Pad("100", 10));
}

// Random command lines made of the pieces the installer passes: the tool always ends with an
// exit code of its own (never a signal), and the other managers' files stay as they were.
TEST_F(SetupMod, FuzzedCommandLinesEndWithAnExitCode) {
  const std::string pieces[] = {"I", "U", "C", "G", "S", "+R", "-R", "+H", "-H", "Q",
                                "C:\\VORNEX\\HN", "HN", "FD", "CA", "FD15", "R", "P",
                                "L", "Y", "UTL", "67", "", "C:\\..\\..", "*", "\\", "X\"Y"};
  const auto jr = [&] {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::recursive_directory_iterator(root_ + "/c/VORNEX/JR"))
      m[e.path().string()] = ReadFile(e.path().string());
    return m;
  };
  const auto before = jr();
  // A fixed seed makes every run try the same sixty lines, so a failure can be repeated.
  std::mt19937 rng(2024);
  for (int n = 0; n < 60; ++n) {
    std::string line;
    // Zero to eight items; zero gives an empty command line.
    const int items = static_cast<int>(rng() % 9);
    for (int i = 0; i < items; ++i) line += (i ? "," : "") + pieces[rng() % std::size(pieces)];
    const int rc = Setup(line);
    // The shell reports a death by signal as 128 plus the signal number, so 129 to 192 is refused.
    // The range stops there because 224 is a regular answer for a blank drive.
    EXPECT_FALSE(rc > 128 && rc <= 192) << line << " " << rc << out_;
    // Running out of keys would mean the program kept asking after the twenty Esc and Enter pairs
    // that Setup supplies.
    EXPECT_EQ(out_.find("ran out of keys"), std::string::npos) << line;
  }
  EXPECT_EQ(jr(), before);
}

}  // namespace
