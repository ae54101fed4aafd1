// RECOVERY on sets made by hand: names and directories that would lead outside the targets,
// damaged records and volumes, and random bytes in place of a set. Nothing may be written
// outside the target directories, no file may be left half written under its own name.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "lib/backup/setformat.h"
#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;
using testenv::ReadFile;
using testenv::WriteFile;

class Sample {
 public:
  Sample() {
    root_ = dir_.path() + "/sample";
    std::string out;
    EXPECT_EQ(testenv::Run(testenv::BinDir() + "/mksample " + root_, &out), 0) << out;
    fs::create_directories(set());
  }
  std::string root() const { return root_; }
  std::string group() const { return root_ + "/f/QVDATA/ABC/"; }
  std::string set() const { return root_ + "/c/VORNEX/BACKUP/"; }
  int Run(const std::string& keys) {
    WriteFile(dir_.path() + "/keys", keys);
    std::string cmd = testenv::OnSample(root_, "KELBRY_KEYS=" + dir_.path() + "/keys KELBRY_SCREEN=" + dir_.path() +
                                                   "/screen " + testenv::BinDir() + "/recovery");
    return testenv::Run("sh -c " + testenv::ShellQuote(cmd), &out_, {{"KELBRY_COMMON", ""}, {"TESTFLAG", ""}});
  }
  std::string Screen() const { return ReadFile(dir_.path() + "/screen"); }
  const std::string& Output() const { return out_; }
  std::set<std::string> Files() const {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir_.path())) out.insert(e.path().string());
    return out;
  }
  // What a restore may add: files of the group directory and the workstation's work files.
  bool Allowed(const std::string& path) const {
    return path.rfind(group(), 0) == 0 || path.rfind(root_ + "/c/QV/WORK/", 0) == 0 ||
           path == dir_.path() + "/keys" || path == dir_.path() + "/screen";
  }

 private:
  testenv::TempDir dir_;
  std::string root_;
  std::string out_;
};

struct Piece {
  std::string directory, name, data;
  char mark = '\0';
};

// A one-volume set of group ABC holding pieces, with the control record's totals (bytes
// adjusted by skew).
void WriteSet(const Sample& s, const std::vector<Piece>& pieces, int skew = 0) {
  std::string volume;
  std::vector<std::string> list;
  BackupControlRecord c;
  c.title = BackupTitle("ABC", "YYYYYYYYYY");
  c.date = "12-26-2026";
  c.time = "17:00:00";
  c.volumes = 1;
  for (const Piece& p : pieces) {
    FileBlock b;
    b.size = static_cast<std::int32_t>(p.data.size());
    b.complete = -1;
    b.attr = 0x20;
    b.date = 0x1C6A;
    b.time = 0x6000;
    b.directory = p.directory;
    b.name = p.name;
    b.mark = p.mark;
    volume += PackFileBlock(b) + p.data;
    list.push_back(p.directory + p.name);
    ++c.files;
    c.bytes += b.size;
  }
  c.bytes += skew;
  WriteFile(s.set() + "PNB01ABC", volume);
  WriteFile(s.set() + "PNBCKABC.LST", ListFileText(list));
  WriteFile(s.set() + "PNBCKABC.CTL", PackControlRecord(c));
}

// The form on drive C, the whole group; the backup confirmed; then keys enough for any box.
const std::string kRestoreAll = "\"C\" Enter F5 Enter Enter Enter Enter Enter";

TEST(RecoveryHostile, NamesThatLeadOutsideTheTargetsAreNeverWritten) {
  Sample s;
  const std::string grp = "F:\\QVDATA\\ABC\\";
  WriteSet(s, {{grp, "..\\EVIL1.BTV", "x"},
               {grp, "C:EVIL2.BTV", "x"},
               {grp, "\\EVIL3.BTV", "x"},
               {grp, "NUL", "x"},
               {grp, "LPT1.BTV", "x"},
               {grp, "EV\x01L5.BTV", "x"},
               {"F:\\..\\..\\..\\..\\..\\..\\..\\", "EVIL6.BTV", "x"},
               {"C:\\QV\\", "EVIL7.BTV", "x"},
               {"..............................", "EVIL8.BTV", "x"},
               {grp, "DBGOOD.BTV", "good"}});
  std::set<std::string> before = s.Files();
  int rc = s.Run(kRestoreAll);
  EXPECT_NE(rc, 0) << "a set with refused files is not a whole restore";
  EXPECT_EQ(ReadFile(s.group() + "DBGOOD.BTV"), "good") << s.Screen() << s.Output();
  for (const std::string& f : s.Files()) {
    EXPECT_EQ(f.find("EVIL"), std::string::npos) << f;
    if (!before.count(f)) {
      EXPECT_TRUE(s.Allowed(f)) << f << " appeared outside the targets";
    }
  }
}

TEST(RecoveryHostile, ACompressedCopyOfAnotherNameIsRefused) {
  Sample s;
  // A copy carrying DBENTREC.BTV inside, in a block that says EVIL.FIL.
  std::string plain = s.root() + "/DBENTREC.BTV", copy = s.root() + "/X.FIL", out;
  WriteFile(plain, "not the entity file");
  ASSERT_EQ(testenv::Run(testenv::BinDir() + "/lwulcmpr " + copy + " -u " + plain, &out), 0) << out;
  std::string entities = ReadFile(s.group() + "DBENTREC.BTV");
  WriteSet(s, {{"F:\\QVDATA\\ABC\\", "EVIL.FIL", ReadFile(copy), '*'}});
  s.Run(kRestoreAll);
  EXPECT_TRUE(ReadFile(s.group() + "DBENTREC.BTV") == entities) << s.Screen();
  EXPECT_FALSE(fs::exists(s.group() + "EVIL.FIL"));
  EXPECT_FALSE(fs::exists(s.group() + "RSWK01"));
}

TEST(RecoveryHostile, TotalsThatDoNotAgreeAreAFailure) {
  Sample s;
  WriteSet(s, {{"F:\\QVDATA\\ABC\\", "DBGOOD.BTV", "good"}}, 7);
  // The keys end at the message.
  int rc = s.Run("\"C\" Enter F5 Enter");
  EXPECT_NE(rc, 0);
  EXPECT_NE(s.Screen().find("Total size of files restored does not agree with files backed up:"), std::string::npos)
      << s.Screen();
}

struct Damage {
  const char* name;
  int cut;          // bytes cut from the end of the volume
  int extraFiles;   // added to the control record's count
  int ctlBytes;     // the control file cut to this many bytes (0: whole)
  const char* keys;     // up to the message
  const char* message;
};

// The form and the confirmation of the backup: the restore runs.
constexpr char kUpToRun[] = "\"C\" Enter F5 Enter";

class RecoveryDamaged : public ::testing::TestWithParam<Damage> {};

TEST_P(RecoveryDamaged, StopsWithoutAHalfWrittenFile) {
  Sample s;
  const Damage& d = GetParam();
  std::string big(20000, 'b');
  std::string old = "the old file";
  WriteFile(s.group() + "DBGOOD.BTV", old);
  WriteSet(s, {{"F:\\QVDATA\\ABC\\", "DBGOOD.BTV", big}});
  std::string vol = ReadFile(s.set() + "PNB01ABC");
  WriteFile(s.set() + "PNB01ABC", vol.substr(0, vol.size() - static_cast<std::size_t>(d.cut)));
  std::string ctl = ReadFile(s.set() + "PNBCKABC.CTL");
  if (d.extraFiles) ctl[100] = static_cast<char>(ctl[100] + d.extraFiles);
  if (d.ctlBytes) ctl.resize(static_cast<std::size_t>(d.ctlBytes));
  WriteFile(s.set() + "PNBCKABC.CTL", ctl);
  int rc = s.Run(d.keys);
  EXPECT_NE(rc, 0) << s.Screen();
  EXPECT_NE(s.Screen().find(d.message), std::string::npos) << s.Screen();
  std::string now = ReadFile(s.group() + "DBGOOD.BTV");
  EXPECT_TRUE(now == old || now == big) << "half written: " << now.size() << " bytes";
  EXPECT_FALSE(fs::exists(s.group() + "RSWK01"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RecoveryDamaged,
                         ::testing::Values(
                             Damage{"TruncatedVolume", 5000, 0, 0, kUpToRun, "Error restoring file:"},
                             Damage{"BlockCutShort", 20030, 0, 0, kUpToRun, "Error opening/closing backup file for restore:"},
                             Damage{"MoreFilesThanBlocks", 0, 2, 0, kUpToRun, "Error restoring file:"},
                             Damage{"ShortControlRecord", 0, 0, 50, "\"C\" Enter F5", "Error reading backup control file:"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecoveryFuzz, RandomBytesInPlaceOfASet) {
  std::mt19937 rng(20261226);
  for (int round = 0; round < 12; ++round) {
    Sample s;
    auto noise = [&](std::size_t n) {
      std::string b(n, '\0');
      for (char& c : b) c = static_cast<char>(rng());
      return b;
    };
    // Sometimes a valid control record over noise, sometimes noise everywhere.
    if (round % 2 == 0) {
      WriteSet(s, {{"F:\\QVDATA\\ABC\\", "DBGOOD.BTV", "good"}});
      WriteFile(s.set() + "PNB01ABC", noise(rng() % 3000));
    } else {
      WriteFile(s.set() + "PNBCKABC.CTL", noise(126));
      WriteFile(s.set() + "PNBCKABC.LST", noise(rng() % 500));
      WriteFile(s.set() + "PNB01ABC", noise(rng() % 3000));
    }
    std::set<std::string> before = s.Files();
    int rc = s.Run(kRestoreAll + " Enter Enter Enter Enter");
    EXPECT_LT(rc, 128) << "round " << round << ": a signal\n" << s.Output();
    for (const std::string& f : s.Files()) {
      if (!before.count(f)) {
        EXPECT_TRUE(s.Allowed(f)) << "round " << round << ": " << f;
      }
    }
  }
}

}  // namespace
