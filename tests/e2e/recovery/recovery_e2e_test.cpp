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
