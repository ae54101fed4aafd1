// SAFEKEEP end to end: a fresh sample installation, the program run headless from key scripts
// (diskettes changed by the script), and the backup set it leaves read back byte by byte.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/files.h"
#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;
using testenv::ReadFile;
using testenv::WriteFile;

std::uint32_t Le(const std::string& s, std::size_t pos, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[pos + i]);
  return v;
}

// One entry of a volume as the bytes lie: the block's fields and the piece after it.
struct Entry {
  std::int32_t size;
  std::int16_t part, complete, attr;
  std::uint16_t date, time;
  std::string directory, name;
  char mark;
  std::string reserved, piece;
};

std::vector<Entry> ReadVolume(const std::string& bytes, std::int64_t& carried) {
  std::vector<Entry> out;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    EXPECT_GE(bytes.size() - pos, 67u) << "a block cut short";
    if (bytes.size() - pos < 67) break;
    std::string b = bytes.substr(pos, 67);
    Entry e{static_cast<std::int32_t>(Le(b, 0, 4)), static_cast<std::int16_t>(Le(b, 4, 2)),
            static_cast<std::int16_t>(Le(b, 6, 2)), static_cast<std::int16_t>(Le(b, 8, 2)),
            static_cast<std::uint16_t>(Le(b, 10, 2)), static_cast<std::uint16_t>(Le(b, 12, 2)),
            b.substr(14, 30), b.substr(44, 13), b[57], b.substr(58, 9), ""};
    pos += 67;
    std::int64_t left = e.size - (e.part == 1 ? 0 : carried);
    std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(bytes.size() - pos)));
    e.piece = bytes.substr(pos, n);
    pos += n;
    carried = e.complete == -1 ? 0 : (e.part == 1 ? 0 : carried) + static_cast<std::int64_t>(n);
    out.push_back(e);
  }
  return out;
}

std::string Pad(std::string s, std::size_t w) {
  s.resize(w, ' ');
  return s;
}

class Installation {
 public:
  Installation() {
    root_ = dir_.path() + "/sample";
    std::string out;
    EXPECT_EQ(testenv::Run(testenv::BinDir() + "/mksample " + root_, &out), 0) << out;
  }
  const std::string& root() const { return root_; }
  std::string dir() const { return dir_.path(); }
  std::string group() const { return root_ + "/f/QVDATA/ABC/"; }
  std::string fixedSet() const { return root_ + "/c/VORNEX/BACKUP/"; }
  // A diskette drive A of kb KB, empty at the start (its folder a link the script sets).
  void AddDisketteDrive(int kb) { drives_ = ";A=" + dir_.path() + "/drivea,floppy=" + std::to_string(kb); }
  void AddDrive(const std::string& spec) { drives_ += ";" + spec; }
  std::string Disk(int n) {
    std::string d = dir_.path() + "/disk" + std::to_string(n);
    fs::create_directories(d);
    return d;
  }
  // Runs SAFEKEEP with the key script; the exit code.
  int Run(const std::string& keys) {
    WriteFile(dir_.path() + "/keys", keys);
    std::string cmd = testenv::OnSample(
        root_, "KELBRY_DRIVES=\"$KELBRY_DRIVES" + drives_ + "\" KELBRY_KEYS=" + dir_.path() +
                   "/keys KELBRY_SCREEN=" + dir_.path() + "/screen " + testenv::BinDir() + "/safekeep");
    return testenv::Run("sh -c " + testenv::ShellQuote(cmd), &out_, {{"KELBRY_COMMON", ""}, {"TESTFLAG", ""}});
  }
  std::string Screen() const { return ReadFile(dir_.path() + "/screen"); }
  const std::string& Output() const { return out_; }
  // Compression is on when the compressor lies in the current directory.
  void TurnOnCompression() {
    fs::copy_file(root_ + "/c/QV/LWULCMPR.EXE", root_ + "/c/QV/WORK/LWULCMPR.EXE");
  }
  // The restore tool small enough for a small diskette.
  void SmallRestoreTool() {
    fs::remove(root_ + "/c/QV/LWULREST.EXE");
    WriteFile(root_ + "/c/QV/LWULREST.EXE", "stand-alone restore");
  }
  // A decompressor too big for a diskette of kb KB, whatever size the built tool has in this
  // build type (a Release build's fits a small diskette). The installed one is a link to the
  // built tool: it is removed, never written through.
  void LargeDecompressor(int kb) {
    fs::remove(root_ + "/c/QV/LWFSLOAD.EXE");
    WriteFile(root_ + "/c/QV/LWFSLOAD.EXE", std::string(static_cast<std::size_t>(kb + 1) * 1024, 'D'));
  }

 private:
  testenv::TempDir dir_;
  std::string root_;
  std::string drives_;
  std::string out_;
};

// The DOS date and time words of a host file, as the search record gives them.
void DosStamp(const std::string& host, std::uint16_t& date, std::uint16_t& time) {
  struct stat sb;
  ASSERT_EQ(stat(host.c_str(), &sb), 0) << host;
  dos::ToDosDateTime(sb.st_mtime, date, time);
}

// The host path of a listed DOS path of the sample (drives C and F).
std::string HostOf(const Installation& in, const std::string& dos) {
  std::string rest = dos.substr(2);
  for (char& c : rest)
    if (c == '\\') c = '/';
  return in.root() + (dos[0] == 'C' ? "/c" : "/f") + rest;
}

std::vector<std::string> ListLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find("\r\n", pos);
    EXPECT_NE(end, std::string::npos) << "a list line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// Every file of the list in the volumes, in list order: blocks as laid down, pieces that join
// to the original bytes (uncompressed), the totals of the control record.
void CheckSet(const Installation& in, const std::vector<std::string>& volumeDirs, bool compressed,
              const std::string& flags) {
  const std::string first = volumeDirs[0];
  std::vector<std::string> list = ListLines(ReadFile(first + "PNBCKABC.LST"));
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0], " " + std::to_string(list.size() - 1));
  std::vector<Entry> entries;
  std::vector<std::size_t> volumeOf;
  std::int64_t carried = 0;
  for (std::size_t v = 0; v < volumeDirs.size(); ++v) {
    std::string name = (v + 1 < 10 ? "PNB0" : "PNB") + std::to_string(v + 1) + "ABC";
    for (const Entry& e : ReadVolume(ReadFile(volumeDirs[v] + name), carried)) {
      entries.push_back(e);
      volumeOf.push_back(v);
    }
  }
  std::size_t k = 0;
  std::int64_t files = 0, bytes = 0;
  for (std::size_t i = 1; i < list.size(); ++i) {
    const std::string& path = list[i];
    std::string host = HostOf(in, path);
    std::string original = ReadFile(host);
    std::string base = path.substr(path.rfind('\\') + 1);
    std::string dirPart = path.substr(0, path.rfind('\\') + 1);
    // The profile files travel in the set and are deleted from the group after it.
    bool gone = !fs::exists(host);
    EXPECT_TRUE(!gone || (base.size() == 12 && base.substr(6) == "PR.BKP")) << path;
    bool archived = gone || (!original.empty() && base != "RESTORE.FIL");
    if (!archived) continue;
    std::uint16_t date = 0, time = 0;
    int attr = 0;
    if (!gone) {
      DosStamp(host, date, time);
      ASSERT_EQ(dos::HostAttributes(host, attr), 0);
    }
    std::string blockName = compressed ? base.substr(0, base.find('.')) + ".FIL" : base;
    std::string joined;
    std::int16_t part = 1;
    for (;; ++part, ++k) {
      ASSERT_LT(k, entries.size()) << path << " has no block";
      const Entry& e = entries[k];
      EXPECT_EQ(e.part, part) << path;
      EXPECT_EQ(e.directory, Pad(dirPart, 30)) << path;
      EXPECT_EQ(e.name, Pad(blockName, 13)) << path;
      EXPECT_EQ(e.mark, compressed ? '*' : '\0') << path;
      EXPECT_EQ(e.reserved, std::string(9, '\0')) << path;
      if (!gone) {
        EXPECT_EQ(e.attr, attr) << path;
        EXPECT_EQ(e.date, date) << path;
        EXPECT_EQ(e.time, time) << path;
      }
      if (!compressed && !gone) {
        EXPECT_EQ(e.size, static_cast<std::int32_t>(original.size())) << path;
      }
      joined += e.piece;
      if (e.complete == -1) break;
      EXPECT_EQ(e.complete, 0) << path;
      EXPECT_EQ(e.piece.size() % 8192, 0u) << path << ": a piece that is not the last ends between chunks";
      EXPECT_EQ(volumeOf[k + 1], volumeOf[k] + 1) << path << ": the next piece starts the next volume";
    }
    EXPECT_EQ(static_cast<std::int64_t>(joined.size()), entries[k].size) << path;
    if (!compressed && !gone) {
      EXPECT_TRUE(joined == original) << path << ": the pieces are not the file";
    }
    ++files;
    bytes += entries[k].size;
    ++k;
  }
  EXPECT_EQ(k, entries.size()) << "blocks of files that are not in the list";
  std::string ctl = ReadFile(first + "PNBCKABC.CTL");
  ASSERT_EQ(ctl.size(), 126u);
  EXPECT_EQ(ctl.substr(0, 80), Pad("PN Data Backup - ABC - " + flags, 80));
  EXPECT_EQ(ctl[82], '-');
  EXPECT_EQ(ctl[85], '-');
  EXPECT_EQ(ctl[92], ':');
  EXPECT_EQ(ctl[95], ':');
  EXPECT_EQ(Le(ctl, 98, 2), volumeDirs.size());
  EXPECT_EQ(static_cast<std::int64_t>(Le(ctl, 100, 2)), files);
  EXPECT_EQ(static_cast<std::int64_t>(Le(ctl, 102, 4)), bytes);
  EXPECT_EQ(ctl.substr(106), std::string(20, '\0'));
}

// The form's keys: drive, then the ten classes in field order ("" keeps the default).
std::string FormKeys(const std::string& drive, const std::vector<std::string>& classes) {
  std::string k = "\"" + drive + "\" Enter";
  for (const std::string& c : classes) k += c.empty() ? " Enter" : " \"" + c + "\" Enter";
  return k;
}
const std::vector<std::string> kGroupOnly = {"", "N", "N", "N", "N", "N"};

TEST(SafekeepE2E, BacksUpEveryClassOfAnEntityToAFixedDrive) {
  Installation in;
  // Every class on: history and print files too.
  int rc = in.Run(FormKeys("C", {"", "", "", "", "", "", "Y", "Y", "Y", "Y"}) + " F5 F5 Enter Enter");
  EXPECT_EQ(rc, 0) << in.Output();
  EXPECT_NE(in.Screen().find("BACKUP COMPLETE"), std::string::npos) << in.Screen();
  CheckSet(in, {in.fixedSet()}, false, "YYYYYYYYYY");
  std::string list = ReadFile(in.fixedSet() + "PNBCKABC.LST");
  for (const char* f : {"F:\\QVDATA\\ABC\\100ABCPR.BKP", "F:\\HNDT\\BE100ABC.BTV", "F:\\JRDT\\BE100ABC.BTV",
                        "F:\\QVDATA\\ABC\\DBENTREC.BTV", "F:\\QVDATA\\ABC\\10094FDS.HIS",
                        "F:\\QVDATA\\ABC\\100FD10S.QVP", "F:\\JRDT\\XR100ABC.NTX"})
    EXPECT_NE(list.find(std::string(f) + "\r\n"), std::string::npos) << f << " not in\n" << list;
  // The profile file travelled in the set and is gone from the group.
  EXPECT_FALSE(fs::exists(in.group() + "100ABCPR.BKP"));
  EXPECT_TRUE(fs::exists(in.root() + "/c/LWULREST.EXE"));
  EXPECT_FALSE(fs::exists(in.root() + "/c/LWFSLOAD.EXE"));
}

TEST(SafekeepE2E, TheProfileLineTravelsInTheSet) {
  Installation in;
  ASSERT_EQ(in.Run(FormKeys("C", kGroupOnly) + " F5 Enter Enter"), 0) << in.Output();
  std::int64_t carried = 0;
  std::vector<Entry> entries = ReadVolume(ReadFile(in.fixedSet() + "PNB01ABC"), carried);
  bool found = false;
  for (const Entry& e : entries) {
    if (e.name != Pad("200ABCPR.BKP", 13)) continue;
    found = true;
    ASSERT_EQ(e.piece.size(), 307u);
    EXPECT_EQ(e.piece.substr(0, 3), "200");
    EXPECT_EQ(e.piece.substr(305), "\r\n");
  }
  EXPECT_TRUE(found) << "every entity's profile is backed up with the group data alone";
}

struct DisketteCase {
  const char* name;
  bool compressed;
};

class SafekeepDiskettes : public ::testing::TestWithParam<DisketteCase> {};

TEST_P(SafekeepDiskettes, SpreadsTheSetOverThreeDiskettes) {
  Installation in;
  in.AddDisketteDrive(160);
  in.SmallRestoreTool();
  in.LargeDecompressor(160);
  if (GetParam().compressed) in.TurnOnCompression();
  // A file of whole chunks, pseudo-random (compression cannot shrink it much), and an empty one.
  std::string big(32 * 8192, '\0');
  std::uint32_t x = 12345;
  for (char& c : big) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  WriteFile(in.group() + "DBZZZREC.BTV", big);
  WriteFile(in.group() + "DBEMPTY.BTV", "");
  std::string d1 = in.Disk(1), d2 = in.Disk(2), d3 = in.Disk(3);
  std::string keys = "Disk-A=" + d1 + " " + FormKeys("A", kGroupOnly) +
                     " F5 Enter Enter Disk-A=" + d2 + " Enter Disk-A=" + d3 + " Enter Disk-A=" + d1 + " Enter";
  int rc = in.Run(keys);
  EXPECT_EQ(rc, 0) << in.Output() << in.Screen();
  EXPECT_NE(in.Screen().find("BACKUP COMPLETE"), std::string::npos) << in.Screen();
  std::string set = "/VORNEX/BACKUP/";
  EXPECT_TRUE(fs::exists(d3 + set + "PNB03ABC")) << in.Screen();
  EXPECT_FALSE(fs::exists(d2 + set + "PNBCKABC.CTL"));
  EXPECT_EQ(ReadFile(d1 + "/LWULREST.EXE"), "stand-alone restore");
  // The decompressor does not fit such a diskette: its copy is left out, the set goes on.
  EXPECT_FALSE(fs::exists(d1 + "/LWFSLOAD.EXE"));
  CheckSet(in, {d1 + set, d2 + set, d3 + set}, GetParam().compressed, "YNNNNNNNNN");
  std::string list = ReadFile(d1 + set + "PNBCKABC.LST");
  EXPECT_NE(list.find("F:\\QVDATA\\ABC\\DBEMPTY.BTV\r\n"), std::string::npos);
  // The stand-alone restore puts the files back together from the three volumes.
  std::string out = in.dir() + "/restored";
  fs::create_directories(out);
  std::string rest;
  ASSERT_EQ(testenv::Run(testenv::BinDir() + "/lwulrest " + out + " " + d1 + set + "PNB01ABC " + d2 + set +
                             "PNB02ABC " + d3 + set + "PNB03ABC", &rest),
            0) << rest;
  EXPECT_TRUE(ReadFile(out + "/DBZZZREC.BTV") == big);
  EXPECT_EQ(ReadFile(out + "/DBENTREC.BTV"), ReadFile(in.group() + "DBENTREC.BTV"));
  // No compressed copy is left anywhere.
  EXPECT_FALSE(fs::exists(in.group() + "DBZZZREC.FIL"));
  EXPECT_FALSE(fs::exists(in.root() + "/c/QV/WORK/WKBK01"));
}

INSTANTIATE_TEST_SUITE_P(Both, SafekeepDiskettes,
                         ::testing::Values(DisketteCase{"Plain", false}, DisketteCase{"Compressed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SafekeepE2E, AGroupFileNamedLikeACompressedCopyIsLeftAlone) {
  Installation in;
  in.TurnOnCompression();
  // DBENTREC.BTV's compressed copy would be DBENTREC.FIL beside it.
  WriteFile(in.group() + "DBENTREC.FIL", "a group file of its own");
  WriteFile(in.group() + "DBENTREC.TXT", "another source of the same base name");
  ASSERT_EQ(in.Run(FormKeys("C", kGroupOnly) + " F5 Enter Enter"), 0) << in.Output();
  EXPECT_EQ(ReadFile(in.group() + "DBENTREC.FIL"), "a group file of its own");
  EXPECT_TRUE(fs::exists(in.root() + "/c/LWFSLOAD.EXE"));
  CheckSet(in, {in.fixedSet()}, true, "YNNNNNNNNN");
}

struct PromptCase {
  const char* name;
  const char* keys;   // after the form's drive C and group data alone
  const char* shown;  // on the screen at the last key wait
};

class SafekeepPrompts : public ::testing::TestWithParam<PromptCase> {};

TEST_P(SafekeepPrompts, ShowsThePromptsInOrder) {
  Installation in;
  in.Run(FormKeys("C", kGroupOnly) + " " + GetParam().keys);
  EXPECT_NE(in.Screen().find(GetParam().shown), std::string::npos) << in.Screen();
}

INSTANTIATE_TEST_SUITE_P(
    Order, SafekeepPrompts,
    ::testing::Values(PromptCase{"Estimate", "F5", "The Backup Archive File Will Contain"},
                      PromptCase{"FixedDrive", "F5 Enter", "OK to start backup on drive C?"},
                      PromptCase{"Abort", "F5 Enter Enter Esc", "Abort Backup?"},
                      PromptCase{"Complete", "F5 Enter Enter", "BACKUP COMPLETE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SafekeepE2E, NothingChosenIsRefused) {
  Installation in;
  in.Run(FormKeys("C", {"N", "N", "N", "N", "N", "N"}) + " F5");
  EXPECT_NE(in.Screen().find("You Must Select Something to Backup"), std::string::npos) << in.Screen();
}

TEST(SafekeepE2E, ADriveNotInTheTableIsRefused) {
  Installation in;
  in.Run(FormKeys("Q", kGroupOnly) + " F5");
  EXPECT_NE(in.Screen().find("Drive Q: is not a valid Drive."), std::string::npos) << in.Screen();
}

TEST(SafekeepE2E, AMissingDisketteIsAskedFor) {
  Installation in;
  in.AddDisketteDrive(1440);
  in.Run(FormKeys("A", kGroupOnly) + " F5");
  EXPECT_NE(in.Screen().find("Please Insert Disk for Drive: A:"), std::string::npos) << in.Screen();
}

TEST(SafekeepE2E, ASecondBackupToTheSameDiskAsksBeforeReplacingIt) {
  Installation in;
  ASSERT_EQ(in.Run(FormKeys("C", kGroupOnly) + " F5 Enter Enter"), 0) << in.Output();
  in.Run(FormKeys("C", kGroupOnly) + " F5 Enter Enter");
  EXPECT_NE(in.Screen().find("A backup has already been"), std::string::npos) << in.Screen();
  // Continue (the second button) replaces the old set.
  EXPECT_EQ(in.Run(FormKeys("C", kGroupOnly) + " F5 Enter Enter Right Enter"), 0);
  EXPECT_NE(in.Screen().find("BACKUP COMPLETE"), std::string::npos) << in.Screen();
  CheckSet(in, {in.fixedSet()}, false, "YNNNNNNNNN");
}

TEST(SafekeepE2E, EscDuringTheRunAbortsWithoutAControlFile) {
  Installation in;
  in.Run(FormKeys("C", kGroupOnly) + " F5 Enter Enter Esc \"Y\" Enter");
  // The file before the Esc is in the volume; the set is not finished.
  EXPECT_TRUE(fs::exists(in.fixedSet() + "PNB01ABC"));
  EXPECT_FALSE(fs::exists(in.fixedSet() + "PNBCKABC.CTL"));
  EXPECT_FALSE(fs::exists(in.fixedSet() + "PNBCKABC.LST"));
}

TEST(SafekeepE2E, AFullFixedDriveLeavesNoVolumeAndNoControlFile) {
  Installation in;
  // A fixed drive G of 100 KB: room to start, not for the file.
  in.AddDrive("G=" + in.dir() + "/g,floppy=100");
  fs::create_directories(in.dir() + "/g");
  WriteFile(in.group() + "DBZZZREC.BTV", std::string(200 * 1024, 'x'));
  in.Run(FormKeys("G", kGroupOnly) + " F5 Enter Enter Enter");
  EXPECT_FALSE(fs::exists(in.dir() + "/g/VORNEX/BACKUP/PNB01ABC"));
  EXPECT_FALSE(fs::exists(in.dir() + "/g/VORNEX/BACKUP/PNBCKABC.CTL"));
}

}  // namespace
