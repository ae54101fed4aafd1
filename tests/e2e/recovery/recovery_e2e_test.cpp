// RECOVERY end to end: the sample group backed up by SAFEKEEP (fixed drive or three diskettes,
// plain or compressed), wiped, and restored; hand-made hostile and damaged sets; random bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "lib/backup/setformat.h"
#include "platform/dos/files.h"
#include "tests/support/sample.h"
#include "tests/support/testenv.h"

namespace {

namespace fs = std::filesystem;
using testenv::ReadFile;
using testenv::WriteFile;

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
  void AddDisketteDrive(int kb) { drives_ = ";A=" + dir_.path() + "/drivea,floppy=" + std::to_string(kb); }
  std::string Disk(int n) {
    std::string d = dir_.path() + "/disk" + std::to_string(n);
    fs::create_directories(d);
    return d;
  }
  int Run(const std::string& program, const std::string& keys) {
    WriteFile(dir_.path() + "/keys", keys);
    std::string cmd = testenv::OnSample(
        root_, "KELBRY_DRIVES=\"$KELBRY_DRIVES" + drives_ + "\" KELBRY_KEYS=" + dir_.path() +
                   "/keys KELBRY_SCREEN=" + dir_.path() + "/screen " + testenv::BinDir() + "/" + program);
    return testenv::Run("sh -c " + testenv::ShellQuote(cmd), &out_, {{"KELBRY_COMMON", ""}, {"TESTFLAG", ""}});
  }
  std::string Screen() const { return ReadFile(dir_.path() + "/screen"); }
  const std::string& Output() const { return out_; }
  void TurnOnCompression() { fs::copy_file(root_ + "/c/QV/LWULCMPR.EXE", root_ + "/c/QV/WORK/LWULCMPR.EXE"); }
  void SmallRestoreTool() {
    fs::remove(root_ + "/c/QV/LWULREST.EXE");
    WriteFile(root_ + "/c/QV/LWULREST.EXE", "stand-alone restore");
  }

 private:
  testenv::TempDir dir_;
  std::string root_;
  std::string drives_;
  std::string out_;
};

// What a restore must give back of a file: its bytes, DOS date and time, attribute byte.
struct FileState {
  std::string bytes;
  std::uint16_t date = 0, time = 0;
  int attr = 0;
  bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> Snapshot(const std::vector<std::string>& dirs) {
  std::map<std::string, FileState> out;
  for (const std::string& d : dirs) {
    if (!fs::exists(d)) continue;
    for (const auto& e : fs::directory_iterator(d)) {
      if (!e.is_regular_file()) continue;
      FileState s;
      s.bytes = ReadFile(e.path().string());
      struct stat sb;
      stat(e.path().c_str(), &sb);
      dos::ToDosDateTime(sb.st_mtime, s.date, s.time);
      dos::HostAttributes(e.path().string(), s.attr);
      out[e.path().string()] = s;
    }
  }
  return out;
}

// Every file under root, for the checks that nothing appeared where it must not.
[[maybe_unused]] std::vector<std::string> AllFiles(const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) out.push_back(e.path().string());
  return out;
}

std::string FormKeys(const std::string& drive, const std::vector<std::string>& classes) {
  std::string k = "\"" + drive + "\" Enter";
  for (const std::string& c : classes) k += c.empty() ? " Enter" : " \"" + c + "\" Enter";
  return k;
}

// Every class of SAFEKEEP's form on, every entity.
const std::string kBackUpEverything = " F5 F5 Enter Enter";

void Stamp(const std::string& host, std::int64_t when) {
  struct timespec ts[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, host.c_str(), ts, 0);
}

bool IsDatabase(const std::string& host) {
  for (const char* n : {"DBENTREC.BTV", "DBPARREC.BTV", "DBSTREC.BTV", "DBSUBREC.BTV", "DBBCHREC.BTV"})
    if (host.ends_with(std::string("/") + n)) return true;
  return false;
}

struct TripCase {
  const char* name;
  bool diskettes;
  bool compressed;
};

class RoundTrip : public ::testing::TestWithParam<TripCase> {};

TEST_P(RoundTrip, GivesBackEveryFileOfTheGroup) {
  Installation in;
  const TripCase& c = GetParam();
  std::string d1, d2, d3;
  if (c.diskettes) {
    in.AddDisketteDrive(160);
    in.SmallRestoreTool();
    d1 = in.Disk(1), d2 = in.Disk(2), d3 = in.Disk(3);
  }
  if (c.compressed) in.TurnOnCompression();
  // A file over several diskettes, old stamps and attributes of every kind.
  std::string big(32 * 8192, '\0');
  std::uint32_t x = 777;
  for (char& ch : big) {
    x = x * 1103515245u + 12345u;
    ch = static_cast<char>(x >> 24);
  }
  WriteFile(in.group() + "DBZZZREC.BTV", big);
  const std::vector<std::string> dirs = {in.group(), in.root() + "/f/HNDT/", in.root() + "/f/JRDT/"};
  std::int64_t when = 739000000;  // 1993
  for (const std::string& d : dirs)
    for (const auto& e : fs::directory_iterator(d))
      if (e.is_regular_file()) Stamp(e.path().string(), when += 62);
  {
    testenv::ScopedSettings s(testenv::SampleGroupSettings(in.root()));
    ASSERT_EQ(dos::SetAttributes("F:\\QVDATA\\ABC\\DBZZZREC.BTV", 0x20 | 0x01), 0);
    ASSERT_EQ(dos::SetAttributes("F:\\HNDT\\BE100ABC.BTV", 0x01), 0);
  }
  // To the fixed drive every class of the current entity; to the diskettes the group data.
  std::string keys = FormKeys("C", {"", "", "", "", "", "", "Y", "Y", "Y", "Y"}) + kBackUpEverything;
  if (c.diskettes)
    keys = "Disk-A=" + d1 + " " + FormKeys("A", {"", "N", "N", "N", "N", "N"}) + " F5 Enter Enter Disk-A=" + d2 +
           " Enter Disk-A=" + d3 + " Enter Disk-A=" + d1 + " Enter";
  ASSERT_EQ(in.Run("safekeep", keys), 0) << in.Output() << in.Screen();
  if (c.diskettes) {
    ASSERT_TRUE(fs::exists(d3 + "/VORNEX/BACKUP/PNB03ABC")) << "the set should take three diskettes\n" << in.Screen();
  }
  // The files of the set gone from the group; the others stay as they are.
  const std::string setDir = c.diskettes ? d1 + "/VORNEX/BACKUP/" : in.fixedSet();
  std::map<std::string, FileState> before = Snapshot(dirs);
  std::string list = ReadFile(setDir + "PNBCKABC.LST");
  int wiped = 0;
  for (std::size_t p = 0, e; (e = list.find("\r\n", p)) != std::string::npos; p = e + 2) {
    std::string dos = list.substr(p, e - p);
    if (dos.size() < 3 || dos[1] != ':') continue;
    std::string host = in.root() + "/f" + dos.substr(2);
    std::replace(host.begin(), host.end(), '\\', '/');
    // An empty file gets no block in the set, so nothing brings it back: it stays.
    if (!fs::exists(host) || fs::file_size(host) == 0) continue;
    if (IsDatabase(host)) {
      // The entity database must open for the restore to start: changed, not removed.
      Stamp(host, 1600000000);
      ++wiped;
      continue;
    }
    fs::permissions(host, fs::perms::owner_write, fs::perm_options::add);
    fs::remove(host);
    ++wiped;
  }
  ASSERT_GT(wiped, 5);
  // The whole group, history and print files too: past the mode and the protected profile
  // field, fedmove, alternate codes, tax and VZP/XRP as they are.
  std::string rk = FormKeys(c.diskettes ? "A" : "C", {"", "", "", "", "", "", "", "Y", "Y", "Y", "Y"}) + " F5";
  // Diskettes: the first one asked for, the backup confirmed, the WARNING of the classes the
  // set lacks, the further diskettes; then the current entity picked.
  if (c.diskettes)
    rk = "Disk-A=" + d1 + " " + rk + " Enter Enter Enter Disk-A=" + d2 + " Enter Disk-A=" + d3 + " Enter Enter";
  else
    rk += " Enter Enter";
  int rc = in.Run("recovery", rk);
  EXPECT_EQ(rc, 0) << in.Output() << in.Screen();
  std::map<std::string, FileState> after = Snapshot(dirs);
  for (const auto& [path, state] : before) {
    if (path.ends_with("ENTPROF.DAT")) continue;
    auto it = after.find(path);
    ASSERT_NE(it, after.end()) << path << " not restored\n" << in.Screen();
    EXPECT_TRUE(it->second.bytes == state.bytes) << path;
    EXPECT_EQ(it->second.date, state.date) << path;
    EXPECT_EQ(it->second.time, state.time) << path;
    EXPECT_EQ(it->second.attr, state.attr) << path;
  }
  for (const auto& [path, state] : after) {
    EXPECT_TRUE(before.count(path) || path.ends_with("ENTPROF.DAT")) << path << " was not in the group";
  }
  // ENTPROF.DAT written anew from the restored entity file: a line per entity, in code order.
  std::string prof = ReadFile(in.group() + "ENTPROF.DAT");
  ASSERT_FALSE(prof.empty());
  std::vector<std::string> lines;
  for (std::size_t p = 0; p < prof.size();) {
    std::size_t e = prof.find("\r\n", p);
    ASSERT_NE(e, std::string::npos);
    lines.push_back(prof.substr(p, e - p));
    p = e + 2;
  }
  ASSERT_GE(lines.size(), 2u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].size(), 305u);
    if (i > 0) {
      EXPECT_LT(lines[i - 1].substr(0, 3), lines[i].substr(0, 3));
    }
  }
  EXPECT_FALSE(fs::exists(in.group() + "RSWK01"));
}

INSTANTIATE_TEST_SUITE_P(All, RoundTrip,
                         ::testing::Values(TripCase{"FixedPlain", false, false}, TripCase{"FixedCompressed", false, true},
                                           TripCase{"DiskettesPlain", true, false},
                                           TripCase{"DiskettesCompressed", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A set of every class of entity 100 on drive C, the set's files of the group removed (the
// database changed, not removed, so that the program starts).
struct EntitySet {
  Installation in;
  std::map<std::string, FileState> before;
  std::vector<std::string> dirs;
  EntitySet() {
    dirs = {in.group(), in.root() + "/f/HNDT/", in.root() + "/f/JRDT/"};
    EXPECT_EQ(in.Run("safekeep", FormKeys("C", {"", "", "", "", "", "", "Y", "Y", "Y", "Y"}) + kBackUpEverything), 0);
    before = Snapshot(dirs);
    std::string list = ReadFile(in.fixedSet() + "PNBCKABC.LST");
    for (std::size_t p = 0, e; (e = list.find("\r\n", p)) != std::string::npos; p = e + 2) {
      std::string dos = list.substr(p, e - p);
      if (dos.size() < 3 || dos[1] != ':') continue;
      std::string host = in.root() + "/f" + dos.substr(2);
      std::replace(host.begin(), host.end(), '\\', '/');
      if (!fs::exists(host) || fs::file_size(host) == 0) continue;
      if (IsDatabase(host)) Stamp(host, 1600000000);
      else fs::remove(host);
    }
  }
  std::string Host(const std::string& rel) const { return in.root() + "/f/" + rel; }
  const FileState& Was(const std::string& rel) { return before.at(Host(rel)); }
};

std::string ProfileLineOf(const std::string& entprof, const std::string& code) {
  for (std::size_t p = 0, e; (e = entprof.find("\r\n", p)) != std::string::npos; p = e + 2)
    if (entprof.compare(p, 3, code) == 0) return entprof.substr(p, e - p);
  return "";
}

TEST(RecoveryModes, ChosenEntitiesWithAClassSwitchedOff) {
  EntitySet set;
  // Add/Restore Select Entities; state tax off; history and print on; entity 100 marked.
  std::string keys = "\"C\" Enter Down Enter" + FormKeys("", {}).substr(0, 0);
  for (const char* v : {"", "", "", "", "N", "", "", "Y", "Y", "Y", "Y"})
    keys += std::string(*v ? " \"" + std::string(v) + "\" Enter" : " Enter");
  keys += " F5 Enter Enter F5";
  EXPECT_EQ(set.in.Run("recovery", keys), 0) << set.in.Output() << set.in.Screen();
  EXPECT_TRUE(ReadFile(set.Host("HNDT/BE100ABC.BTV")) == set.Was("HNDT/BE100ABC.BTV").bytes);
  EXPECT_FALSE(fs::exists(set.Host("JRDT/BE100ABC.BTV"))) << "state tax was switched off";
  EXPECT_TRUE(fs::exists(set.Host("QVDATA/ABC/100FD10S.QVP")) || set.Was("QVDATA/ABC/100FD10S.QVP").bytes.empty());
  EXPECT_TRUE(fs::exists(set.Host("QVDATA/ABC/100CA01S.QVP")));
  // Group files come back only with the whole group: the database keeps its changed stamp.
  std::map<std::string, FileState> now = Snapshot({set.in.group()});
  EXPECT_NE(now.at(set.Host("QVDATA/ABC/DBBCHREC.BTV")).date, set.Was("QVDATA/ABC/DBBCHREC.BTV").date);
  // The profile was read back and its file removed; ENTPROF.DAT written.
  EXPECT_FALSE(fs::exists(set.Host("QVDATA/ABC/100ABCPR.BKP")));
  EXPECT_EQ(ProfileLineOf(ReadFile(set.Host("QVDATA/ABC/ENTPROF.DAT")), "100").size(), 305u);
}

TEST(RecoveryModes, OneEntityInPlaceOfTheCurrentOne) {
  EntitySet set;
  // Entity 200 current: field 8 of the workstation's control file.
  std::string ctlPath = set.in.root() + "/c/QV/WORK/QVFDSC01";
  std::string ctl = ReadFile(ctlPath);
  ctl.replace(70, 10, "200       ");
  WriteFile(ctlPath, ctl);
  std::string keys = "\"C\" Enter Up Enter";
  for (const char* v : {"", "", "", "", "", "", ""}) keys += std::string(*v ? "" : " Enter");
  keys += " F5 Enter Enter";
  EXPECT_EQ(set.in.Run("recovery", keys), 0) << set.in.Output() << set.in.Screen();
  EXPECT_TRUE(ReadFile(set.Host("HNDT/BE200ABC.BTV")) == set.Was("HNDT/BE100ABC.BTV").bytes);
  EXPECT_TRUE(ReadFile(set.Host("JRDT/BE200ABC.BTV")) == set.Was("JRDT/BE100ABC.BTV").bytes);
  EXPECT_TRUE(ReadFile(set.Host("JRDT/XR200ABC.DBF")) == set.Was("JRDT/XR100ABC.DBF").bytes);
  EXPECT_FALSE(fs::exists(set.Host("HNDT/BE100ABC.BTV")));
  // 100's profile became 200's record.
  std::string entprof = ReadFile(set.Host("QVDATA/ABC/ENTPROF.DAT"));
  std::string l100 = ProfileLineOf(entprof, "100"), l200 = ProfileLineOf(entprof, "200");
  ASSERT_EQ(l200.size(), 305u) << entprof;
  EXPECT_EQ(l200.substr(3), l100.substr(3));
  EXPECT_FALSE(fs::exists(set.Host("QVDATA/ABC/200ABCPR.BKP")));
}

// Three diskettes of the group data; the big file spans them.
struct DisketteSet {
  Installation in;
  std::string d1, d2, d3, big;
  DisketteSet() {
    in.AddDisketteDrive(160);
    in.SmallRestoreTool();
    d1 = in.Disk(1);
    d2 = in.Disk(2);
    d3 = in.Disk(3);
    big.assign(32 * 8192, '\0');
    std::uint32_t x = 99;
    for (char& ch : big) {
      x = x * 1103515245u + 12345u;
      ch = static_cast<char>(x >> 24);
    }
    WriteFile(in.group() + "DBZZZREC.BTV", big);
    EXPECT_EQ(in.Run("safekeep", "Disk-A=" + d1 + " " + FormKeys("A", {"", "N", "N", "N", "N", "N"}) +
                                     " F5 Enter Enter Disk-A=" + d2 + " Enter Disk-A=" + d3 + " Enter Disk-A=" + d1 +
                                     " Enter"),
              0);
    EXPECT_TRUE(fs::exists(d3 + "/VORNEX/BACKUP/PNB03ABC"));
    fs::remove(in.group() + "DBZZZREC.BTV");
  }
  // Up to the first file: the first diskette, the confirmation, the WARNING of the classes
  // the set lacks.
  std::string Start() const { return "Disk-A=" + d1 + " " + FormKeys("A", {}) + " F5 Enter Enter Enter"; }
};

TEST(RecoveryDiskettes, AWrongDisketteIsAskedForAgain) {
  DisketteSet set;
  int rc = set.in.Run("recovery", set.Start() + " Disk-A=" + set.d3 + " Enter Disk-A=" + set.d2 + " Enter Disk-A=" +
                                      set.d3 + " Enter Enter");
  EXPECT_EQ(rc, 0) << set.in.Screen();
  EXPECT_TRUE(ReadFile(set.in.group() + "DBZZZREC.BTV") == set.big);
}

TEST(RecoveryDiskettes, TheSecondDiskettePrompt) {
  DisketteSet set;
  set.in.Run("recovery", set.Start() + " Disk-A=" + set.d3 + " Enter");
  EXPECT_NE(set.in.Screen().find("Insert backup diskette # 2"), std::string::npos) << set.in.Screen();
  EXPECT_NE(set.in.Screen().find("into drive A."), std::string::npos);
}

TEST(RecoveryDiskettes, AMissingDisketteIsAskedForAgain) {
  DisketteSet set;
  fs::remove(set.in.dir() + "/drivea");  // the drive empty
  set.in.Run("recovery", FormKeys("A", {}) + " F5 Enter");
  EXPECT_NE(set.in.Screen().find("Insert backup diskette # 1"), std::string::npos) << set.in.Screen();
}

TEST(RecoveryDiskettes, CancelAtTheSecondDisketteKeepsWhatWasRestoredWhole) {
  DisketteSet set;
  int rc = set.in.Run("recovery", set.Start() + " Right Enter");
  EXPECT_NE(rc, 0) << "a restore left in the middle is no whole restore";
  EXPECT_FALSE(fs::exists(set.in.group() + "DBZZZREC.BTV")) << "the file spanning the diskettes is not whole";
  EXPECT_FALSE(fs::exists(set.in.group() + "RSWK01"));
}

TEST(RecoveryDiskettes, EscBetweenFilesAborts) {
  DisketteSet set;
  int rc = set.in.Run("recovery", set.Start() + " Esc \"Y\" Enter");
  EXPECT_NE(rc, 0) << set.in.Screen();
  EXPECT_FALSE(fs::exists(set.in.group() + "DBZZZREC.BTV"));
  EXPECT_FALSE(fs::exists(set.in.group() + "RSWK01"));
}

}  // namespace
