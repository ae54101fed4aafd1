// SUMCHECK run as a program over small fixture files; expected checksums are computed here
// from the checksum's definition.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/testenv.h"

namespace {

using namespace std::string_literals;
using testenv::ReadFile;
using testenv::WriteFile;

// The checksum over data padded with zero bytes to a multiple of 128.
uint16_t Reference(std::string data) {
  // Empty data gets no padding and sums to 0; "abc" gets 125 zero bytes. The zeros count, because
  // each one still shifts the sum.
  if (data.size() % 128) data.append(128 - data.size() % 128, '\0');
  uint16_t h = 0;
  for (unsigned char b : data) {
    // The top bit must be read before the shift drops it, as it decides on the XOR below.
    bool top = h & 0x8000;
    h = static_cast<uint16_t>(h << 1);
    // The byte is added to the low half only and its carry is lost. For "abc" the sum goes 0x0061,
    // then 0xC2 + 0x62 = 0x124 kept as 0x0024, then 0x00AB. Eight zero bytes later it is 0xAB00,
    // and the ninth gives 0x5600 ^ 0xA097 = 0xF697.
    h = static_cast<uint16_t>((h & 0xFF00) | ((h + b) & 0xFF));
    if (top) h ^= 0xA097;
  }
  return h;
}

std::string Hex4(uint16_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v);
  return b;
}

// The form used in list files and in the line for a single file: 0x738E becomes "73 8E".
std::string Spaced(uint16_t v) { return Hex4(v).substr(0, 2) + " " + Hex4(v).substr(2); }

// Error texts are filled with spaces to 40 characters. The text must not be longer than that,
// since the count of spaces is unsigned.
std::string Err(const std::string& text) { return text + std::string(40 - text.size(), ' '); }

// Makes one shell word in which backslashes and spaces stay literal. A single quote closes the
// quoted part, follows escaped and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& a) {
  std::string q = "'";
  for (char c : a) q += c == '\'' ? "'\\''"s : std::string(1, c);
  return q + "'";
}

class SumCheck : public ::testing::Test {
 protected:
  SumCheck() : cwd_(dir_.path()) {}
  std::string Path(const std::string& rel) const { return dir_.path() + "/" + rel; }
  void Put(const std::string& rel, const std::string& bytes) const { WriteFile(Path(rel), bytes); }
  // Runs the checker with the given words; returns the exit code.
  int Check(const std::vector<std::string>& args, std::string& out) const {
    std::string cmd = Quote(testenv::BinDir() + "/sumcheck");
    for (const auto& a : args) cmd += " " + Quote(a);
    // Drive C is the test's own directory, so \VORNEX\GOOD.EXE in a list means VORNEX/GOOD.EXE
    // below it.
    return testenv::Run(cmd, &out, {{"KELBRY_DRIVES", "C=" + dir_.path()}});
  }
  // Must stay declared before cwd_: members are built in this order and cwd_ is given dir_'s path.
  // They are destroyed in reverse, so cwd_ goes first.
  testenv::TempDir dir_;
  testenv::ScopedCwd cwd_;
};

TEST_F(SumCheck, KnownChecksumsAndTheListLineOfOneFile) {
  Put("abc.txt", "abc");
  Put("a128", std::string(128, 'a'));
  std::string out;
  EXPECT_EQ(Check({"abc.txt"}, out), 0);
  EXPECT_EQ(out, "abc.txt 73 8E 0000000003\r\n");
  // The host file is a128. Names are matched without regard to case, but printed as they were
  // typed.
  EXPECT_EQ(Check({"A128"}, out), 0);
  EXPECT_EQ(out, "A128 F3 E2 0000000128\r\n");
  // Ties Reference to fixed values, since the other tests take their expected sums from it.
  EXPECT_EQ(Reference("abc"), 0x738E);
  EXPECT_EQ(Reference(std::string(128, 'a')), 0xF3E2);
}

TEST_F(SumCheck, PadsOnlyTheLastPieceToABlock) {
  std::string body;
  // i * 7 alone would repeat every 256 bytes; adding i / 256 makes each such stretch differ from
  // the one before, so a block read twice or left out should show in the sum.
  for (int i = 0; i < 56321; ++i) body += static_cast<char>((i * 7 + i / 256) & 0xFF);
  // Sizes on and just past a block end: 56320 is 440 * 128 exactly, 56321 needs 127 zeros, and
  // 1000 needs 24.
  struct Case { size_t size; } cases[] = {{1000}, {128}, {129}, {56320}, {56321}};
  for (const auto& c : cases) {
    const std::string data = body.substr(0, c.size);
    Put("f.bin", data);
    std::string out;
    ASSERT_EQ(Check({"f.bin"}, out), 0) << c.size;
    std::string size = std::to_string(c.size);
    EXPECT_EQ(out, "f.bin " + Spaced(Reference(data)) + " " + std::string(10 - size.size(), '0') +
                       size + "\r\n")
        << c.size;
    // Padding with zeros to the block changes nothing; a further block of zeros does.
    std::string padded = data + std::string((128 - c.size % 128) % 128, '\0');
    Put("p.bin", padded);
    std::string outPadded;
    ASSERT_EQ(Check({"p.bin"}, outPadded), 0);
    // Characters 6 to 10 are the checksum behind "f.bin " or "p.bin ". Whole lines cannot be
    // compared, as name and size differ.
    EXPECT_EQ(outPadded.substr(6, 5), out.substr(6, 5)) << c.size;
    Put("q.bin", padded + std::string(128, '\0'));
    ASSERT_EQ(Check({"q.bin"}, outPadded), 0);
    EXPECT_NE(outPadded.substr(6, 5), out.substr(6, 5)) << c.size;
  }
}

TEST_F(SumCheck, ChecksEveryFileOfTheList) {
  Put("VORNEX/GOOD.EXE", "good file");
  Put("VORNEX/BAD.EXE", "bad file");
  Put("VORNEX/EMPTY.DAT", "");
  Put("VORNEX/sub/mixed.ovl", "lower case on the host");
  const std::string good = Hex4(Reference("good file"));
  const std::string bad = Hex4(Reference("bad file"));
  const std::string mixed = Hex4(Reference("lower case on the host"));
  // Only the low byte is made wrong, and it is sure to differ: 00 becomes 01, anything else
  // becomes 00. A check of the high byte alone would pass this entry.
  const std::string wrongLow = bad.substr(0, 2) + (bad.substr(2) == "00" ? "01" : "00");
  // The list mixes the accepted forms: leading spaces, a size after the sum or none, a dash
  // between the two bytes, and a last line without an ending. A line that starts with 0 gives no
  // output, and the lines after it are still checked.
  Put("LIST.CRC",
      "\\VORNEX\\GOOD.EXE   " + good.substr(0, 2) + " " + good.substr(2) + " 0000000009\r\n" +
      "  \\VORNEX\\BAD.EXE " + wrongLow.substr(0, 2) + " " + wrongLow.substr(2) + "\r\n" +
      "   0 skipped line\r\n" +
      "\\VORNEX\\MISSING.EXE 12 34\r\n" +
      "\\NOWHERE\\X.EXE 12 34\r\n" +
      "\\VORNEX\\EMPTY.DAT 00 00\r\n" +
      "\\VORNEX\\SUB\\MIXED.OVL " + mixed.substr(0, 2) + "-" + mixed.substr(2) + "\r\n" +
      "\\VORNEX\\GOOD.EXE " + good.substr(0, 2) + " " + good.substr(2));  // no line end, no "0" line
  std::string out;
  // Bad and missing entries do not change the exit code, and the run goes on to DONE. The empty
  // file is BAD without a computed sum, although its entry says 00 00.
  EXPECT_EQ(Check({"list.crc", "/C"}, out), 0);
  EXPECT_EQ(out,
            "\\VORNEX\\GOOD.EXE " + good + "  " + good + " + GOOD +\r\n" +
            "\\VORNEX\\BAD.EXE " + wrongLow + "  " + bad + "  + BAD +\r\n" +
            "\\VORNEX\\MISSING.EXE 1234" + Err("  ++ FILE NOT FOUND  ++") + "\r\n" +
            "\\NOWHERE\\X.EXE 1234" + Err("  ++ PATH NOT FOUND  ++") + "\r\n" +
            "\\VORNEX\\EMPTY.DAT 0000  + BAD +\r\n" +
            "\\VORNEX\\SUB\\MIXED.OVL " + mixed + "  " + mixed + " + GOOD +\r\n" +
            "\\VORNEX\\GOOD.EXE " + good + "  " + good + " + GOOD +\r\n" +
            "DONE\r\n");
}

TEST_F(SumCheck, DefaultListAndListErrors) {
  Put("F.TXT", "x");
  const std::string x = Hex4(Reference("x"));
  Put("CRCKLIST.CRC", "F.TXT " + x.substr(0, 2) + " " + x.substr(2) + "\r\n0\r\n");
  std::string out;
  // Without any words the program checks CRCKLIST.CRC in the current directory.
  EXPECT_EQ(Check({}, out), 0);
  EXPECT_EQ(out, "F.TXT " + x + "  " + x + " + GOOD +\r\nDONE\r\n");

  struct Case { std::string list; int rc; std::string text; } cases[] = {
      {"NOLIST.CRC", 2, "  ++ FILE NOT FOUND  ++"},
      {"NODIR\\LIST.CRC", 3, "  ++ PATH NOT FOUND  ++"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Check({c.list, "/c"}, out), c.rc) << c.list;
    // For a list that cannot be found, the error follows its name with no space between and there
    // is no DONE line; the exit code is the DOS error, 2 or 3.
    EXPECT_EQ(out, c.list + Err(c.text) + "\r\n") << c.list;
  }
}

TEST_F(SumCheck, SelfCheckOfAFileWithItsOwnEntry) {
  // The entry's digits count as "0" characters in the sum.
  const std::string tmpl = "REM list\r\nSELF.BAT 00 00\r\nECHO done\r\n";
  const std::string sum = Hex4(Reference(tmpl));
  std::string withSum = tmpl;
  // Writing the real digits over the zeros leaves the sum valid, because the self-check counts
  // those digits as "0" again.
  withSum.replace(withSum.find("00 00"), 5, sum.substr(0, 2) + " " + sum.substr(2));
  Put("SELF.BAT", withSum);
  std::string out;
  EXPECT_EQ(Check({"SELF.BAT", "/x"}, out), 0);
  EXPECT_EQ(out, "SELF.BAT " + sum + "   " + sum + " + GOOD +\r\n");

  std::string tampered = withSum;
  tampered.replace(tampered.find("done"), 4, "gone");
  Put("SELF.BAT", tampered);
  // The expected sum is again taken over the text with 00 00 in the entry; only the changed word
  // makes it differ.
  const std::string tamperedSum = Hex4(Reference(tmpl.substr(0, tmpl.find("done")) + "gone\r\n"));
  EXPECT_EQ(Check({"SELF.BAT", "/X"}, out), 0);
  EXPECT_EQ(out, "SELF.BAT " + sum + "   " + tamperedSum + "  + BAD +\r\n");

  Put("NOENTRY.BAT", "ECHO nothing\r\n");
  EXPECT_EQ(Check({"NOENTRY.BAT", "/x"}, out), 19);
  EXPECT_EQ(out, "NOENTRY.BAT" + Err("  ++ NO CRC ENTRY  ++") + "\r\n");

  Put("BIG.BAT", std::string(2000, 'x'));
  Check({"BIG.BAT", "/x"}, out);
  EXPECT_EQ(out, "++BIG.BAT  File too big++\r\n");

  // "EDGE.BAT 00 00" is 14 characters, and 14 + 1010 = 1024, a size that is still accepted, while
  // the 2000 bytes above are too big.
  const std::string edge = "EDGE.BAT 00 00" + std::string(1010, 'y');  // exactly 1024 bytes
  const std::string edgeSum = Hex4(Reference(edge));
  Put("EDGE.BAT", "EDGE.BAT " + edgeSum.substr(0, 2) + " " + edgeSum.substr(2) + edge.substr(14));
  EXPECT_EQ(Check({"EDGE.BAT", "/x"}, out), 0);
  EXPECT_EQ(out, "EDGE.BAT " + edgeSum + "   " + edgeSum + " + GOOD +\r\n");
}

TEST_F(SumCheck, VersionMaskForPcdFiles) {
  const std::string v1 = "HEADER VER 1.23 body";
  const std::string v2 = "HEADER VER 4.56 body";
  // With /p the three version digits count as X, so v1 and v2 must give this same sum.
  const std::string masked = Spaced(Reference("HEADER VER X.XX body"));
  // Here the space before VER stands at offset 251 and the digits are left as they are; the
  // EARLY.PCD case has it at 250, the last place where the mask still applies.
  const std::string late = std::string(251, 'z') + " VER 1.23";
  struct Case { std::string name, content; bool mask; std::string sum; } cases[] = {
      {"A.PCD", v1, true, masked},
      {"b.pcdx", v2, true, masked},
      {"A.PCD", v1, false, Spaced(Reference(v1))},
      {"A.TXT", v1, true, Spaced(Reference(v1))},
      {"A.PC", v1, true, Spaced(Reference(v1))},
      {"LATE.PCD", late, true, Spaced(Reference(late))},  // beyond offset 250
      {"EARLY.PCD", std::string(250, 'z') + " VER 1.23", true,
       Spaced(Reference(std::string(250, 'z') + " VER X.XX"))},
  };
  // The mask needs both /p and an extension that begins with PCD in either case: .pcdx is masked,
  // .PC and .TXT are not.
  for (const auto& c : cases) {
    Put(c.name, c.content);
    std::string out;
    std::vector<std::string> args = {c.name};
    if (c.mask) args.push_back("/p");
    ASSERT_EQ(Check(args, out), 0) << c.name;
    EXPECT_EQ(out.substr(c.name.size() + 1, 5), c.sum) << c.name;
  }
  // The mask applies to the list check as well.
  const std::string m = masked.substr(0, 2) + masked.substr(3);
  Put("V.CRC", "A.PCD " + masked + "\r\n");
  Put("A.PCD", v2);
  std::string out;
  // Two switches may share one word.
  EXPECT_EQ(Check({"V.CRC", "/c/p"}, out), 0);
  EXPECT_EQ(out, "A.PCD " + m + "  " + m + " + GOOD +\r\nDONE\r\n");
}

TEST_F(SumCheck, OutputFileAndOtherEndings) {
  Put("abc.txt", "abc");
  std::string out;
  // A second word without a slash names the output file, which takes everything that would
  // otherwise be printed.
  EXPECT_EQ(Check({"abc.txt", "RESULT.TXT"}, out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(ReadFile(Path("RESULT.TXT")), "abc.txt 73 8E 0000000003\r\n");
  // Created anew.
  EXPECT_EQ(Check({"abc.txt", "result.txt"}, out), 0);
  EXPECT_EQ(ReadFile(Path("RESULT.TXT")), "abc.txt 73 8E 0000000003\r\n");

  EXPECT_EQ(Check({"missing.txt"}, out), 2);
  // For a single file a space stands between name and error, unlike the list errors.
  EXPECT_EQ(out, "missing.txt " + Err("  ++ FILE NOT FOUND  ++") + "\r\n");
  Put("empty.txt", "");
  Check({"empty.txt"}, out);
  EXPECT_EQ(out, "empty.txt   + BAD +\r\n");

  EXPECT_NE(Check({"abc.txt", "NODIR\\OUT.TXT"}, out), 0);

  // Every character written has its top bit cleared.
  Put("HI.CRC", "\xC1\xC2.EXE 12 34\r\n");
  // 0xC1 and 0xC2 lose their top bit and come out as 0x41 and 0x42, "AB".
  EXPECT_EQ(Check({"HI.CRC", "/c"}, out), 0);
  EXPECT_EQ(out, "AB.EXE 1234" + Err("  ++ FILE NOT FOUND  ++") + "\r\nDONE\r\n");
}

TEST_F(SumCheck, UnreadableListOrFileEndsWithTheError) {
  if (geteuid() == 0) GTEST_SKIP() << "file modes do not keep the super-user out";
  Put("OK.TXT", "ok");
  Put("LOCKED.TXT", "locked");
  chmod(Path("LOCKED.TXT").c_str(), 0);
  // The third entry must not appear in the output: a file that may not be read ends the run with
  // code 5 and no DONE, whereas a missing file is reported and passed over.
  Put("L.CRC", "OK.TXT 00 00\r\nLOCKED.TXT 12 34\r\nOK.TXT 00 00\r\n");
  std::string out;
  const std::string ok = Hex4(Reference("ok"));
  EXPECT_EQ(Check({"L.CRC", "/c"}, out), 5);
  EXPECT_EQ(out, "OK.TXT 0000  " + ok + "  + BAD +\r\nLOCKED.TXT 1234" +
                     Err("  ++ ACCESS DENIED  ++") + "\r\n");
  chmod(Path("L.CRC").c_str(), 0);
  EXPECT_EQ(Check({"L.CRC", "/c"}, out), 5);
  // The message carries the default list's name here, not the L.CRC that was given.
  EXPECT_EQ(out, "CRCKLIST.CRC " + Err("  ++ ACCESS DENIED  ++") + "\r\n");
}

// Names go through the drive table: drive C holds the work directory C:\QV\WORK (the current
// one), drive F the product; links and ".." that lead out of a drive are refused.
class SumCheckNames : public ::testing::Test {
 protected:
  SumCheckNames() {
    WriteFile(C("QV/WORK/QVFDSC01"), "list entry");
    WriteFile(C("VORNEX/PROG.EXE"), "program");
    WriteFile(F("QV/SUMCHECK.EXE"), "product");
    WriteFile(outside_.path() + "/secret", "host file");
    // Two links lead off the drive, one to a directory and one straight to a file. INSIDE is
    // relative to its own directory, so ../../ reaches the drive's root and stays on it.
    symlink(outside_.path().c_str(), C("QV/WORK/OUTDIR").c_str());
    symlink((outside_.path() + "/secret").c_str(), C("QV/WORK/LEAK").c_str());
    symlink("../../VORNEX/PROG.EXE", C("QV/WORK/INSIDE").c_str());
    // Entered last, because QV/WORK exists only once the files above are written; that is why cwd_
    // is optional.
    cwd_.emplace(C("QV/WORK"));
  }
  std::string C(const std::string& rel) const { return drives_.path() + "/c/" + rel; }
  std::string F(const std::string& rel) const { return drives_.path() + "/f/" + rel; }
  int Check(const std::vector<std::string>& args, std::string& out) const {
    std::string cmd = Quote(testenv::BinDir() + "/sumcheck");
    for (const auto& a : args) cmd += " " + Quote(a);
    return testenv::Run(cmd, &out,
                        {{"KELBRY_DRIVES", "C=" + drives_.path() + "/c;F=" + drives_.path() + "/f"}});
  }
  // Whatever lies outside the drives is untouched.
  void ExpectOutsideUntouched(const std::string& what) const {
    EXPECT_EQ(ReadFile(outside_.path() + "/secret"), "host file") << what;
    struct stat sb;
    EXPECT_NE(stat((outside_.path() + "/x.txt").c_str(), &sb), 0) << what;
  }
  testenv::TempDir drives_;
  testenv::TempDir outside_;
  std::optional<testenv::ScopedCwd> cwd_;
};

TEST_F(SumCheckNames, EveryNameIsADosNameOnTheDriveTable) {
  // Eight steps up from a directory two levels deep, so the path climbs well past the drive's
  // root.
  const std::string dots = "..\\..\\..\\..\\..\\..\\..\\..";
  // Found names give their file's list line; refused ones the DOS error.
  struct Case { std::string name; int rc; std::string text; } cases[] = {
      {"QVFDSC01", 0, "list entry"},
      {"\\QV\\WORK\\QVFDSC01", 0, "list entry"},
      {"C:\\QV\\WORK\\QVFDSC01", 0, "list entry"},
      {"c:qvfdsc01", 0, "list entry"},
      {"\\VORNEX\\PROG.EXE", 0, "program"},
      {"..\\..\\VORNEX\\PROG.EXE", 0, "program"},
      {"F:\\QV\\SUMCHECK.EXE", 0, "product"},
      {"INSIDE", 0, "program"},  // a link that stays on the drive
      {dots + "\\etc\\passwd", 3, "  ++ PATH NOT FOUND  ++"},
      {"C:\\..\\QV\\WORK\\QVFDSC01", 3, "  ++ PATH NOT FOUND  ++"},
      {"OUTDIR\\SECRET", 3, "  ++ PATH NOT FOUND  ++"},
      {"LEAK", 2, "  ++ FILE NOT FOUND  ++"},
      {"Q:\\QVFDSC01", 15, "  ++ INVALID DRIVE WAS SPECIFIED  ++"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(Check({c.name}, out), c.rc) << c.name;
    if (c.rc == 0) {
      std::string size = std::to_string(c.text.size());
      EXPECT_EQ(out, c.name + " " + Spaced(Reference(c.text)) + " " +
                         std::string(10 - size.size(), '0') + size + "\r\n");
    } else {
      EXPECT_EQ(out, c.name + " " + Err(c.text) + "\r\n") << c.name;
    }

    // The same name as a list line, and as the list itself.
    WriteFile(C("QV/WORK/NAMES.CRC"), c.name + " 00 00\r\n");
    // A refused entry is a result like any other to the list check, which still ends with 0.
    EXPECT_EQ(Check({"NAMES.CRC", "/c"}, out), 0) << c.name;
    EXPECT_EQ(out.substr(0, c.name.size() + 5), c.name + " 0000") << c.name;
    // An error starts after the name, the five characters " 0000" and two spaces, so "++ " is
    // found at name length + 7. The line of a file that was read holds no "++ " at all.
    EXPECT_EQ(out.find("++ "), c.rc ? c.name.size() + 7 : std::string::npos) << out;
    if (c.rc) {
      // Given as the list itself, a refused name ends the program with its DOS error code.
      EXPECT_EQ(Check({c.name, "/c"}, out), c.rc) << c.name;
      EXPECT_EQ(out, c.name + Err(c.text) + "\r\n") << c.name;
    }
  }
  ExpectOutsideUntouched("reading");
}

TEST_F(SumCheckNames, TheOutputFileIsADosNameOnTheDriveTable) {
  const std::string dots = "..\\..\\..\\..\\..\\..\\..\\..";
  struct Case { std::string output; int rc; std::string host; } cases[] = {
      {"OUT1.TXT", 0, "QV/WORK/OUT1.TXT"},
      {"\\QV\\OUT2.TXT", 0, "QV/OUT2.TXT"},
      {"C:\\VORNEX\\OUT3.TXT", 0, "VORNEX/OUT3.TXT"},
      {dots + "\\tmp\\x.txt", 3, ""},
      {"OUTDIR\\X.TXT", 3, ""},
      {"Q:\\X.TXT", 15, ""},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(Check({"QVFDSC01", c.output}, out), c.rc) << c.output;
    if (c.rc == 0) {
      EXPECT_EQ(out, "") << c.output;
      // Only the start of the line is compared, name and space, 8 + 1 = 9 characters; this shows
      // that the output reached the expected host file.
      EXPECT_EQ(ReadFile(C(c.host)).substr(0, 9), "QVFDSC01 ") << c.output;
    } else {
      // A refused output name ends with the same codes as a refused input, 3 for the path and 15
      // for the drive, but with a message of its own.
      EXPECT_NE(out.find("cannot create"), std::string::npos) << out;
    }
  }
  ExpectOutsideUntouched("writing");
}

}  // namespace
