// The target rules: every row of the group, federal and state directory tables, with the
// entity rename and the group substitution, and the names a set must never get written.
#include <gtest/gtest.h>

#include <string>

#include "lib/system/sysctl.h"
#include "programs/recovery/filerestore.h"
#include "programs/recovery/recovery.h"
#include "tests/support/workstation.h"

namespace {

// Runs each row of a table through ResolveRestoreTarget on a fresh workstation and checks the
// decision, then the path if the file is to be restored. The bits are distinct powers of two, so a
// row can join several options with | and the test unpacks them into the shared RestoreOptions. In
// the rows the set was made for group GR0 and entity ABC, while the workstation stands at GR1 and
// XYZ; the expected names show which part changes. Decision 0 restores a file and -2 skips it. Two
// smaller tests cover missing target directories and the check of plain file names.
enum Opt { kNone = 0, kGroup = 1, kFedmove = 2, kFedTax = 4, kFedHis = 8, kFedPrint = 16, kVzp = 32,
           kStTax = 64, kStHis = 128, kStPrint = 256, kXrp = 512, kReplace = 1024, kProfile = 2048,
           kGroupState = 4096, kAlt = 8192 };

// One file of a set, the options chosen and the result wanted. The text in what also becomes the
// test's name, so it must stay unique after blanks and signs have turned into underscores.
struct Row {
  const char* what;
  int options;
  const char* dir;
  const char* name;
  int decision;
  const char* targetDir;  // checked when restored
  const char* targetName;
};

// kGrp, kFed and kSt are directories as the set records them; kGid, kFedT and kStT are where the
// same files belong on this workstation.
constexpr char kGrp[] = "F:\\QVDATA\\GR0\\";
constexpr char kFed[] = "F:\\HNDT\\";
constexpr char kSt[] = "F:\\JRDT\\";
constexpr char kGid[] = "F:\\QVDATA\\GR1\\";
constexpr char kFedT[] = "F:\\HNDT01\\";
constexpr char kStT[] = "F:\\JRDT01\\";

// Most kinds have an "off" row that sets some other option, to show that only the right one lets
// the file through. With kReplace, BEABCGR0.BTV becomes BEXYZGR1.BTV; without it only the group
// changes, giving BEABCGR1.BTV. Names without a group part, such as ABC93FX1.DIS, keep the rest as
// it is. HNOTHER.DAT is restored with no option at all. The rows at the end have names or
// directories that must be refused even though an option is on.
const Row kRows[] = {
    // The group directory.
    {"fedmove", kFedmove, kGrp, "ABC93FX1.DIS", 0, kGid, "ABC93FX1.DIS"},
    {"fedmove off", kFedPrint, kGrp, "ABC93FX1.DIS", -2, "", ""},
    {"fedmove renamed", kFedmove | kReplace, kGrp, "ABC93FX1.DIS", 0, kGid, "XYZ93FX1.DIS"},
    {"federal print DIS", kFedPrint, kGrp, "ABCFD10S.DIS", 0, kGid, "ABCFD10S.DIS"},
    {"federal print DIS off", kStPrint, kGrp, "ABCFD10S.DIS", -2, "", ""},
    {"state print DIS", kStPrint, kGrp, "ABCCA10S.DIS", 0, kGid, "ABCCA10S.DIS"},
    {"DIS of no listed entity, group and state", kGroupState, kGrp, "STRUCT1.DIS", 0, kGid, "STRUCT1.DIS"},
    {"DIS of no listed entity", kGroup, kGrp, "STRUCT1.DIS", -2, "", ""},
    {"state code not in the list", kStPrint, kGrp, "ABCTX10S.DIS", -2, "", ""},
    {"QVP federal", kFedPrint, kGrp, "ABCFD10S.QVP", 0, kGid, "ABCFD10S.QVP"},
    {"QVP state", kStPrint, kGrp, "ABCCA10S.QVP", 0, kGid, "ABCCA10S.QVP"},
    {"QVP state off", kFedPrint, kGrp, "ABCCA10S.QVP", -2, "", ""},
    {"QAA federal", kFedPrint, kGrp, "ABCFD10S.QAA", 0, kGid, "ABCFD10S.QAA"},
    {"P federal renamed", kFedPrint | kReplace, kGrp, "ABCFD10S.P01", 0, kGid, "XYZFD10S.P01"},
    {"print of an entity not chosen", kFedPrint, kGrp, "DEFFD10S.QVP", -2, "", ""},
    {"federal history", kFedHis, kGrp, "ABC93FDS.HIS", 0, kGid, "ABC93FDS.HIS"},
    {"state history", kStHis, kGrp, "ABC93CAS.HIS", 0, kGid, "ABC93CAS.HIS"},
    {"state history off", kFedHis, kGrp, "ABC93CAS.HIS", -2, "", ""},
    {"profile", kProfile, kGrp, "ABCGR0PR.BKP", 0, kGid, "ABCGR1PR.BKP"},
    {"profile renamed", kProfile | kReplace, kGrp, "ABCGR0PR.BKP", 0, kGid, "XYZGR1PR.BKP"},
    {"profile off", kGroup, kGrp, "ABCGR0PR.BKP", -2, "", ""},
    {"profile of an entity not chosen", kProfile, kGrp, "DEFGR0PR.BKP", -2, "", ""},
    {"group BTV", kGroup, kGrp, "DBENTREC.BTV", 0, kGid, "DBENTREC.BTV"},
    {"group BTV off", kFedTax, kGrp, "DBENTREC.BTV", -2, "", ""},
    {"ENTPROF.DAT", kGroup, kGrp, "ENTPROF.DAT", 0, kGid, "ENTPROF.DAT"},
    {"other group name", kGroup, kGrp, "README.TXT", -2, "", ""},
    // The federal data directory.
    {"federal tax", kFedTax, kFed, "BEABCGR0.BTV", 0, kFedT, "BEABCGR1.BTV"},
    {"federal tax renamed", kFedTax | kReplace, kFed, "BEABCGR0.BTV", 0, kFedT, "BEXYZGR1.BTV"},
    {"federal tax off", kStTax, kFed, "BEABCGR0.BTV", -2, "", ""},
    {"federal tax not chosen", kFedTax, kFed, "BEDEFGR0.BTV", -2, "", ""},
    {"VZP", kVzp, kFed, "VZABCGR0.MST", 0, kFedT, "VZABCGR1.MST"},
    {"VZP off", kFedTax, kFed, "VZABCGR0.MST", -2, "", ""},
    {"alternate code", kAlt, kFed, "EAABC001.ALT", 0, kFedT, "EAABC001.ALT"},
    {"alternate code off", kVzp, kFed, "EAABC001.ALT", -2, "", ""},
    {"other federal file", kNone, kFed, "HNOTHER.DAT", 0, kFedT, "HNOTHER.DAT"},
    // The state data directory.
    {"state tax", kStTax, kSt, "BEABCGR0.BTV", 0, kStT, "BEABCGR1.BTV"},
    {"state tax renamed", kStTax | kReplace, kSt, "BEABCGR0.BTV", 0, kStT, "BEXYZGR1.BTV"},
    {"state tax off", kFedTax, kSt, "BEABCGR0.BTV", -2, "", ""},
    {"XRP DBF", kXrp, kSt, "XRABCGR0.DBF", 0, kStT, "XRABCGR1.DBF"},
    {"XRP NTX renamed", kXrp | kReplace, kSt, "SFABCGR0.NTX", 0, kStT, "SFXYZGR1.NTX"},
    {"XRP DBT", kXrp, kSt, "JWABCGR0.DBT", 0, kStT, "JWABCGR1.DBT"},
    {"not an XRP kind", kXrp, kSt, "SFABCGR0.DBF", -2, "", ""},
    {"XRP off", kStTax, kSt, "XRABCGR0.DBF", -2, "", ""},
    {"XRP not chosen", kXrp, kSt, "XRDEFGR0.DBF", -2, "", ""},
    // Anything else never lands anywhere.
    {"other directory", kGroup, "C:\\DOS\\", "DBENTREC.BTV", -2, "", ""},
    {"a directory of dots", kGroup, "F:\\..\\..\\..\\..\\", "DBENTREC.BTV", -2, "", ""},
    {"dots up", kGroup, kGrp, "..\\AUTOEXEC.BAT", -2, "", ""},
    {"a separator", kGroup, kGrp, "A\\B.BTV", -2, "", ""},
    {"a slash", kGroup, kGrp, "A/B.BTV", -2, "", ""},
    {"a drive", kGroup, kGrp, "C:X.BTV", -2, "", ""},
    {"a device", kGroup, kGrp, "NUL.BTV", -2, "", ""},
    {"a printer", kFedPrint, kGrp, "LPT1", -2, "", ""},
    {"control characters", kGroup, kGrp, "DB\x01X.BTV", -2, "", ""},
    {"dot dot", kNone, kFed, "..", -2, "", ""},
};

class TargetRules : public ::testing::TestWithParam<Row> {};

TEST_P(TargetRules, GiveTheDecisionAndThePath) {
  const Row& row = GetParam();
  testenv::Workstation ws;
  // GR1 and XYZ are the codes put in place of GR0 and ABC in the target names, so the record is
  // written before the resolver is called.
  ws.WriteControl(testenv::ControlRecord({{kFldCurrentGroup, "GR1"}, {kFldCurrentEntity, "XYZ"}, {kFldTaxYear, "93"}}));
  RecoveryState& r = Recovery();
  r.groupDirectory = kGid;
  r.fedDirectory = kFedT;
  r.stateDirectory = kStT;
  int o = row.options;
  RestoreOptions& opt = r.options;
  // Recovery() hands out one shared state, so options left by an earlier row would otherwise still
  // be on.
  opt = RestoreOptions{};
  // Each mask leaves a nonzero value just when its bit is set: kFedmove | kReplace is 1026, which
  // turns on fedmove and entityReplace and nothing else.
  opt.group = o & kGroup; opt.fedmove = o & kFedmove; opt.fedTax = o & kFedTax; opt.fedHistory = o & kFedHis;
  opt.fedPrint = o & kFedPrint; opt.vzp = o & kVzp; opt.stateTax = o & kStTax; opt.stateHistory = o & kStHis;
  opt.statePrint = o & kStPrint; opt.xrp = o & kXrp; opt.entityReplace = o & kReplace;
  opt.entityProfile = o & kProfile; opt.groupAndState = o & kGroupState; opt.altCode = o & kAlt;
  // Entity replace chooses one code; the other modes give each chosen code with its comma.
  std::string entities = opt.entityReplace ? "ABC" : "ABC,";
  std::string dir = row.dir, name = row.name;
  // Directory and name come in as blank-padded fields of 30 and 13 characters, while the expected
  // results have no padding. The resize also cuts: ..\AUTOEXEC.BAT has 15 characters and arrives
  // as ..\AUTOEXEC.B, which still holds the dots and the separator that the row is about.
  dir.resize(30, ' ');
  name.resize(13, ' ');
  std::string tdir, tname;
  // The last two arguments are the chosen entities and states. DEF and TX are in neither, so rows
  // with those codes expect -2 although their option is on.
  int d = ResolveRestoreTarget("GR0", dir, name, tdir, tname, entities, "CA,NY,");
  EXPECT_EQ(d, row.decision);
  // For a skipped file the two output strings are left unchecked; callers should go by the
  // decision first.
  if (row.decision == 0) {
    EXPECT_EQ(tdir, row.targetDir);
    EXPECT_EQ(tname, row.targetName);
  }
}

INSTANTIATE_TEST_SUITE_P(AllRows, TargetRules, ::testing::ValuesIn(kRows), [](const auto& info) {
  std::string n;
  // gtest takes only letters, digits and underscores in a parameter name, so "fedmove off" becomes
  // fedmove_off. The cast is needed because isalnum is undefined for negative char values.
  for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

// The same file and entity are restored in the table above, so the empty directories alone cause
// the skip. The group directory stays set, which shows that it is not used in their place.
TEST(TargetRulesWithoutADrive, FilesOfAMissingDataDirectoryAreSkipped) {
  testenv::Workstation ws;
  ws.WriteControl(testenv::ControlRecord({{kFldCurrentGroup, "GR1"}, {kFldCurrentEntity, "XYZ"}, {kFldTaxYear, "93"}}));
  RecoveryState& r = Recovery();
  r.options = RestoreOptions{};
  r.options.fedTax = r.options.stateTax = true;
  r.groupDirectory = kGid;
  r.fedDirectory = "";
  r.stateDirectory = "";
  std::string tdir, tname;
  EXPECT_EQ(ResolveRestoreTarget("GR0", kFed, "BEABCGR0.BTV", tdir, tname, "ABC,", ""), -2);
  EXPECT_EQ(ResolveRestoreTarget("GR0", kSt, "BEABCGR0.BTV", tdir, tname, "ABC,", ""), -2);
}

// Accepts upper-case names of up to 8 characters with at most one dot. TOOLONGNAME has 11 and
// A.B.C two dots; a device name is refused with an extension too, as AUX.TXT shows, and so are
// wildcards, blanks, drives and separators. The rows with such names in the table above rest on
// the same rules.
TEST(PlainDosFileName, TakesOnlyNamesOfOneDirectory) {
  for (const char* ok : {"DBENTREC.BTV", "A", "ENTPROF.DAT", "X1$.Y"}) EXPECT_TRUE(PlainDosFileName(ok)) << ok;
  for (const char* bad : {"", ".", "..", "..\\X", "\\X.BTV", "C:X", "CON", "AUX.TXT", "A.B.C", "TOOLONGNAME.BTV",
                          "lower.btv", "A B.C", "X*.BTV"})
    EXPECT_FALSE(PlainDosFileName(bad)) << bad;
}

}  // namespace
