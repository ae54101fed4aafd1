// The backup set's records byte for byte, the profile line and directory creation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/backup/engine.h"
#include "lib/backup/mkdir.h"
#include "platform/dos/basicfile.h"
#include "lib/backup/profile.h"
#include "lib/backup/setformat.h"
#include "platform/dos/path.h"
#include "tests/support/ui_fixture.h"

namespace {

namespace fs = std::filesystem;

// Each value is cast and appended singly, so bytes above 127 and embedded zeros both survive; a C
// string literal would stop at the first zero.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

// The 67 bytes are 14 of numbers, 30 of directory, 13 of name, one mark and nine zeros. Numbers
// are stored low byte first, so size 0x00012345 becomes 45 23 01 00, and complete, a 16-bit -1,
// becomes FF FF.
TEST(SetFormat, FileBlockLaysOutEveryField) {
  FileBlock b;
  b.size = 0x00012345;
  b.part = 2;
  b.complete = -1;
  b.attr = 0x21;
  b.date = 0x1C9A;
  b.time = 0x6B20;
  b.directory = "F:\\QVDATA\\ABC\\";
  b.name = "DBENTREC.BTV";
  b.mark = '*';
  std::string s = PackFileBlock(b);
  ASSERT_EQ(s.size(), 67u);
  EXPECT_EQ(s.substr(0, 14), Bytes({0x45, 0x23, 0x01, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0x21, 0x00, 0x9A, 0x1C, 0x20, 0x6B}));
  EXPECT_EQ(s.substr(14, 30), "F:\\QVDATA\\ABC\\                ");
  EXPECT_EQ(s.substr(44, 13), "DBENTREC.BTV ");
  EXPECT_EQ(s[57], '*');
  EXPECT_EQ(s.substr(58), std::string(9, '\0'));
  FileBlock back;
  ASSERT_TRUE(UnpackFileBlock(s, back));
  EXPECT_EQ(back.size, b.size);
  EXPECT_EQ(back.part, 2);
  EXPECT_EQ(back.complete, -1);
  // Packing the unpacked block again covers the fields not compared one by one, such as the
  // attribute, date, time and directory.
  EXPECT_EQ(PackFileBlock(back), s);
}

// The directory is 36 characters long: 3 for the drive and root, then three parts of 11. The field
// keeps the first 30, and the excess must not run into the name that starts at offset 44.
TEST(SetFormat, ALongDirectoryIsCutAtItsField) {
  FileBlock b;
  b.directory = "C:\\A234567890\\B234567890\\C234567890\\";
  EXPECT_EQ(PackFileBlock(b).substr(14, 30), b.directory.substr(0, 30));
}

// The layout is 80 bytes of title, 10 of date, 8 of time, two 2-byte counts, a 4-byte total and 20
// zeros, 126 in all. Date and time touch without a separator, and the total 0x00023185 is stored
// as 85 31 02 00.
TEST(SetFormat, ControlRecordLaysOutEveryField) {
  BackupControlRecord r;
  r.title = BackupTitle("ABC", "YNNNNNNNNN");
  r.date = "12-26-2026";
  r.time = "16:57:46";
  r.volumes = 3;
  r.files = 10;
  r.bytes = 0x00023185;
  std::string s = PackControlRecord(r);
  ASSERT_EQ(s.size(), 126u);
  std::string title = "PN Data Backup - ABC - YNNNNNNNNN";
  EXPECT_EQ(s.substr(0, 80), title + std::string(80 - title.size(), ' '));
  EXPECT_EQ(s.substr(80, 18), "12-26-202616:57:46");
  EXPECT_EQ(s.substr(98, 8), Bytes({3, 0, 10, 0, 0x85, 0x31, 0x02, 0x00}));
  EXPECT_EQ(s.substr(106), std::string(20, '\0'));
}

TEST(SetFormat, ListFileCountsItsEntriesWithALeadingBlank) {
  EXPECT_EQ(ListFileText({"A:\\1", "A:\\2", "A:\\3", "A:\\4", "A:\\5"}),
            " 5\r\nA:\\1\r\nA:\\2\r\nA:\\3\r\nA:\\4\r\nA:\\5\r\n");
  // An empty list still gets its count line, so the text is never empty.
  EXPECT_EQ(ListFileText({}), " 0\r\n");
}

TEST(SetFormat, Names) {
  struct {
    int volume;
    const char* name;
  } volumes[] = {{1, "PNB01ABC"}, {10, "PNB10ABC"}, {100, "PNB100ABC"}};
  // The volume number is padded to two digits and widens at 100 instead of being cut.
  for (const auto& v : volumes) EXPECT_EQ(VolumeName(v.volume, "ABC"), v.name);
  EXPECT_EQ(ControlFileName("ABC"), "PNBCKABC.CTL");
  EXPECT_EQ(ListFileName("ABC"), "PNBCKABC.LST");
  struct {
    const char* name;
    const char* copy;
  } copies[] = {{"DBENTREC.BTV", "DBENTREC.FIL"}, {"NOEXT", "NOEXT.FIL"}, {"RESTORE.TXT", "RESTORE.FIL"},
                {"A.FIL", "A.FIL"}, {"X.DAT        ", "X.FIL"}};
  // The extension is replaced, or added when there is none, and a blank-padded name loses its
  // padding first. A name already ending in .FIL comes back unchanged.
  for (const auto& c : copies) EXPECT_EQ(CompressedName(c.name), c.copy) << c.name;
}

// Three dates lose two slashes each, so the 311-byte record gives a line of 305. Later fields
// shift left by what was dropped before them: "CA" moves from offset 247 to 243 after two dates,
// and the last field from 297 to 291 after three. The hyphen in the number at 137 stays.
TEST(ProfileLine, TakesTheRecordsFieldsInOrderWithShortDates) {
  std::string rec(311, ' ');
  // Positions are 1-based here, while the substr offsets below are 0-based. Replacing equal
  // lengths keeps the record at 311 bytes.
  auto put = [&](int pos, const std::string& v) { rec.replace(pos - 1, v.size(), v); };
  put(1, "100");
  put(4, "D");
  put(5, "ABC MANUFACTURING INC");
  put(138, "12-3456789");
  put(148, "01/31/94");
  put(156, "12/31/94");
  put(248, "CA");
  put(264, "06/30/1994");
  put(298, "LAST FIELD 14C");
  std::string line = EntityProfileLine(rec);
  ASSERT_EQ(line.size(), 305u);
  EXPECT_EQ(line.substr(0, 4), "100D");
  EXPECT_EQ(line.substr(4, 30), rec.substr(4, 30));
  EXPECT_EQ(line.substr(137, 10), "12-3456789");
  EXPECT_EQ(line.substr(147, 12), "013194123194");
  EXPECT_EQ(line.substr(243, 2), "CA");
  EXPECT_EQ(line.substr(259, 8), "06301994");
  EXPECT_EQ(line.substr(291, 14), "LAST FIELD 14C");
}

class MakeDirectoryTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture object for each test, so no test sees directories or
  // keys left in this member by another.
  testenv::HeadlessUi ui;
};

TEST_F(MakeDirectoryTest, CreatesEveryMissingLevel) {
  EXPECT_EQ(MakeDirectory("C:\\VORNEX\\BACKUP\\", 1), 0);
  EXPECT_TRUE(fs::is_directory(ui.drives().c() + "/VORNEX/BACKUP"));
}

TEST_F(MakeDirectoryTest, AnEmptyExistingDirectoryIsProbedAndLeftClean) {
  fs::create_directories(ui.drives().c() + "/VORNEX/BACKUP");
  EXPECT_EQ(MakeDirectory("C:\\VORNEX\\BACKUP", 1), 0);
  // Whatever the call does to try the directory, no entry may remain in it and the directory
  // itself must survive.
  EXPECT_TRUE(fs::is_empty(ui.drives().c() + "/VORNEX/BACKUP"));
  EXPECT_TRUE(fs::exists(ui.drives().c() + "/VORNEX/BACKUP"));
}

TEST_F(MakeDirectoryTest, ADriveNotInTheTableIsAnInvalidDrive) {
  EXPECT_EQ(MakeDirectory("Q:\\VORNEX\\BACKUP\\", 0), 68);
}

TEST_F(MakeDirectoryTest, AMissingDisketteAsksToRetryEvenWithoutMessages) {
  // Drive A is added to the table as a floppy. Both variables have to be set before the reset and
  // the table reload below, which come ahead of the call under test.
  testenv::ScopedEnv drives("KELBRY_DRIVES", "C=" + ui.drives().c() + ";A=" + ui.drives().root() + "/a,floppy=1440");
  std::string dump = ui.drives().root() + "/screen.txt";
  testenv::ScopedEnv screen("KELBRY_SCREEN", dump);
  ui.ResetAll();
  dos::ReloadDriveTable();
  // Right moves to Cancel and Enter picks it, which ends the retry question and lets the call
  // return 71.
  ui.SetKeys("Right Enter");  // Cancel: "N"
  EXPECT_EQ(MakeDirectory("A:\\VORNEX\\BACKUP\\", 0), 71);
  EXPECT_NE(testenv::ReadFile(dump).find("Drive A not ready when making directory.  Retry?"), std::string::npos)
      << testenv::ReadFile(dump);
  dos::ReloadDriveTable();
}

using BackupEngineTest = MakeDirectoryTest;

// The size in the block is first taken from the search result and then corrected during the copy,
// so a reader of the volume finds exactly as many bytes as the block announces.
TEST_F(BackupEngineTest, ABlockClaimsTheBytesTheFileHasWhenItIsCopied) {
  ui.WriteControlFile({{4, "ABC"}});
  fs::create_directories(ui.drives().c() + "/SET");
  // The search saw 100 bytes; the file has grown to 20000 by the time it is copied.
  testenv::WriteFile(ui.drives().c() + "/GROWN.DAT", std::string(20000, 'g'));
  FindData found;
  found.size = 100;
  // Nine characters and four zeros fill a 13-byte name field.
  found.name = std::string("GROWN.DAT") + std::string(4, '\0');
  FileBlock block;
  CreateFileBlock(block, found, "C:\\");
  EXPECT_EQ(block.size, 100);
  int in = 0;
  // The last argument selects opening (0) or closing (1), and the file number travels through the
  // second. The input must be open before the copy and is closed by the caller afterwards.
  ASSERT_EQ(OpenCloseBkInFile(block, in, 0), 0);
  int volume = 1;
  EXPECT_EQ(Backup1File(block, in, volume, "C:\\SET\\", 0), 0);
  OpenCloseBkInFile(block, in, 1);
  std::string vol = testenv::ReadFile(ui.drives().c() + "/SET/PNB01ABC");
  // The data follows its 67-byte block unchanged in length.
  ASSERT_EQ(vol.size(), 67u + 20000);
  FileBlock written;
  ASSERT_TRUE(UnpackFileBlock(vol.substr(0, 67), written));
  EXPECT_EQ(written.size, 20000);
  EXPECT_EQ(written.complete, -1);
}

TEST_F(BackupEngineTest, AnEmptyFileAndRestoreFilAreListedButGetNoBlock) {
  ui.WriteControlFile({{4, "ABC"}});
  ui.SetKeys("Enter Enter");  // the estimate, the drive
  std::string data = ui.drives().c() + "/DATA/";
  testenv::WriteFile(data + "A.DAT", "twelve bytes");
  testenv::WriteFile(data + "RESTORE.FIL", "not archived");
  testenv::WriteFile(data + "EMPTY.DAT", "");
  std::vector<std::string> list = {"C:\\DATA\\A.DAT", "C:\\DATA\\EMPTY.DAT", "C:\\DATA\\RESTORE.FIL"};
  std::string target = "c:\\vornex\\backup";
  // The target is also an output: it comes back in upper case with a closing backslash, as the
  // next check shows.
  ASSERT_EQ(BackupFiles(list, target, BackupTitle("ABC", "YNNNNNNNNN"), 0), 0);
  EXPECT_EQ(target, "C:\\VORNEX\\BACKUP\\");
  std::string set = ui.drives().c() + "/VORNEX/BACKUP/";
  std::string vol = testenv::ReadFile(set + "PNB01ABC");
  // One block of 67 bytes and the 12 bytes of A.DAT are all the volume holds. The list file still
  // names three files, while the control record counts one file and 12 bytes, without the block.
  ASSERT_EQ(vol.size(), 67u + 12);
  EXPECT_EQ(vol.substr(44, 13), "A.DAT        ");
  EXPECT_EQ(testenv::ReadFile(set + "PNBCKABC.LST"),
            " 3\r\nC:\\DATA\\A.DAT\r\nC:\\DATA\\EMPTY.DAT\r\nC:\\DATA\\RESTORE.FIL\r\n");
  BackupControlRecord ctl;
  ASSERT_TRUE(UnpackControlRecord(testenv::ReadFile(set + "PNBCKABC.CTL"), ctl));
  EXPECT_EQ(ctl.files, 1);
  EXPECT_EQ(ctl.bytes, 12);
  EXPECT_EQ(ctl.volumes, 1);
}

// A readable file stands ahead of the missing one, yet the run fails with 1002. Neither the
// control file nor the list may exist then, so their presence does not suggest a finished set.
TEST_F(BackupEngineTest, AListedFileThatIsGoneStopsTheRunWithoutAControlFile) {
  ui.WriteControlFile({{4, "ABC"}});
  ui.SetKeys("Enter Enter");
  testenv::WriteFile(ui.drives().c() + "/DATA/A.DAT", "here");
  std::vector<std::string> list = {"C:\\DATA\\A.DAT", "C:\\DATA\\GONE.DAT"};
  std::string target = "C:\\VORNEX\\BACKUP\\";
  EXPECT_EQ(BackupFiles(list, target, "T", 0), 1002);
  EXPECT_FALSE(fs::exists(ui.drives().c() + "/VORNEX/BACKUP/PNBCKABC.CTL"));
  EXPECT_FALSE(fs::exists(ui.drives().c() + "/VORNEX/BACKUP/PNBCKABC.LST"));
}

}  // namespace
