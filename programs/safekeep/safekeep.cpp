/*
 * Lets the user choose file classes and entities on one form, turns the choice into a list of full
 * file names and hands that list to the backup engine. BackupScreen drives the work: it builds an
 * 11-character option string, calls SelectEntityFiles for each marked entity, then
 * BuildBackupFileArray and BackupFiles. These steps share one SafekeepState, in which
 * AddFilesToList collects the names found on disk. GetManDrives has to fill the drives in that
 * state first, because they decide which form fields are open and how the data directories are
 * spelled.
 */
#include "programs/safekeep/safekeep.h"

#include <algorithm>

#include "lib/backup/engine.h"
#include "lib/backup/mkdir.h"
#include "lib/entitydb/entity_files.h"
#include "lib/backup/profile.h"
#include "lib/backup/setformat.h"
#include "lib/entitydb/entities.h"
#include "lib/entitydb/entitylist.h"
#include "lib/entitydb/groups.h"
#include "lib/entitydb/logic_files.h"
#include "lib/entitydb/states.h"
#include "lib/install/installlog.h"
#include "lib/system/btrieve.h"
#include "lib/system/dosfuncs.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/codelist.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "lib/ui/helpview.h"
#include "lib/ui/picklist.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"
#include "platform/keyboard/keyboard.h"

namespace {

constexpr int kEsc = 27, kF1 = 59, kF5 = 63;
constexpr int kStateSlot = 2;
constexpr int kVzpSlot = 15;
constexpr int kStatusEndOfFile = 19009;
constexpr int kStatusKeyNotFound = 19004;
constexpr char kFormId[] = "PN181";

// Flags of BackupOptions (1-based positions).
enum Flag { kGroup = 1, kFedmove, kFedTax, kFedHistory, kFedPrint, kVzp, kStateTax, kStateHistory,
            kStatePrint, kXrp, kGroupAgain };

// Flags count from 1, so flag 3 is options[2]. A string too short to hold the flag counts as "N"
// instead of being read past its end.
bool On(const std::string& options, int flag) { return options.size() >= static_cast<std::size_t>(flag) && options[flag - 1] == 'Y'; }

std::string Group() { return SysCtlFld(kFldCurrentGroup).substr(0, 3); }

int ListOp(int op, ListControl& lc, std::string& code, std::string& mark, std::string& desc, int& index) {
  return SetCodeList(op, code, mark, desc, index, lc.slot);
}

// An Esc typed while files are listed asks whether to stop.
bool AbortAsked() {
  std::optional<kbd::Key> k = kbd::PeekKey();
  if (!k || k->ch != kEsc) return false;
  // The Esc is taken out of the buffer before the question, or it would still be waiting when the
  // answer is read. Other keys are only peeked at and stay there.
  kbd::ReadKey();
  return AskYesNo("Abort Backup?", "YN", "N") == "Y";
}

}  // namespace

SafekeepState& Safekeep() {
  static SafekeepState s;
  return s;
}

// Must run before BackupScreen and DataDirectoryOf; with empty drives the form locks its federal
// and state columns.
int GetManDrives() { return ::GetManDrives(Safekeep().drives); }

// The drive comes from the group's flag for "HN" or "JR" and the end of the folder name from a
// control field. With drive D, suffix A1 and the federal manager installed on D, "HN" gives
// D:\vornex\hndtA1\; installed on another drive, it gives D:\hndtA1\.
std::string DataDirectoryOf(const std::string& which) {
  SafekeepState& s = Safekeep();
  std::string drive;
  GetGroupFlag(Group(), which, drive);
  drive = drive.substr(0, 1);
  std::string suffix = RTrimBlanksAndZeros(OtherSysCtlFld(EnvText("QVP"), "PN", "TL", kFldFileSuffix));
  const std::string& installed = which == "HN" ? s.drives.hendrel : s.drives.jorvath;
  std::string stem = which == "HN" ? "hndt" : "jrdt";
  return drive + ":\\" + (drive == installed && !drive.empty() ? "vornex\\" : "") + stem + suffix + "\\";
}

// Returns 0, or -1 when the user stops the listing. Wildcards are expanded here, so the list holds
// only names that existed on disk at this moment.
int AddFilesToList(const std::string& directory, const std::string& pattern) {
  SafekeepState& s = Safekeep();
  std::vector<FindData> found;
  // A search that fails or finds nothing is not an error: an entity need not have files of every
  // class.
  if (FindAllFiles(directory + pattern, 0, found) != 0) return 0;
  for (const FindData& f : found) {
    std::string name = f.name.substr(0, f.name.find('\0'));
    // The list is sorted by name, so lower_bound finds the first entry of that name and the loop
    // below walks over its equals. The same name from another directory is a separate entry; the
    // same name and directory is not added twice.
    auto first = std::lower_bound(s.list.begin(), s.list.end(), name,
                                  [](const SafekeepState::Entry& e, const std::string& n) { return e.code < n; });
    auto last = first;
    bool there = false;
    while (last != s.list.end() && last->code == name) {
      there = there || RTrimBlanks(last->directory) == RTrimBlanks(directory);
      ++last;
    }
    // Inserting at last, behind the equal names, keeps both the sort order and the order of
    // adding.
    if (!there) s.list.insert(last, SafekeepState::Entry{name, directory});
    if (AbortAsked()) return -1;
  }
  return 0;
}

// Moves the list into the array in upper case and empties it, so a later selection starts from
// nothing.
int BuildBackupFileArray() {
  SafekeepState& s = Safekeep();
  s.files.clear();
  for (const SafekeepState::Entry& e : s.list)
    s.files.push_back(UpperAscii(RTrimBlanks(e.directory) + RTrimBlanks(e.code)));
  s.list.clear();
  return 0;
}

// Writes the entity's profile as one text line to a .BKP file in the print directory. The file is
// made before the record is read, so a failed read leaves it there without a line, and the status
// returned stops the selection.
int BkupEntProfile(const std::string& entity, const std::string& group) {
  std::string path = PrintDir() + entity + group + "PR.BKP";
  int fileNo = basic::FreeFile();
  int err = basic::Open(path, fileNo, basic::Mode::Output);
  if (err != 0) {
    ProgramException("Error Creating Backup Entity Profile", err, "BkupEntProfile%");
    return err;
  }
  std::string rec = entity;
  // GetEntity gets a record of 311 characters with the entity code in front and blanks behind it.
  rec.resize(311, ' ');
  int st = GetEntity(rec);
  if (st != 0) {
    ProgramException("Error Reading Entity Profile", st, "BkupEntProfile%");
  } else {
    st = basic::PrintLine(fileNo, EntityProfileLine(rec));
  }
  basic::Close(fileNo);
  return st;
}

// Looks up in the entity's VZ file which alternate-code file belongs to it and lists that file
// too. A VZ file that cannot be opened or has no such record simply adds nothing; the result is 0
// in each case.
int GetAltCodeFile(const std::string& directory, const std::string& entity, const std::string& group) {
  SafekeepState& s = Safekeep();
  std::string file = directory + "VZ" + RTrimBlanks(entity) + group + ".MST";
  std::string buf(116, ' ');
  int slot = kVzpSlot;
  int len = 0;
  std::string name = file;
  int st = BtrieveFar(kOpOpen, slot, nullptr, len, name, 0);
  if (st != 0) return 0;
  len = static_cast<int>(buf.size());
  std::string key = "MP" + std::string(15, ' ');
  st = BtrieveFar(kOpGetEqual + kWaitLock, slot, buf.data(), len, key, 0);
  int closeLen = 0;
  std::string none;
  // The close comes before the read status is tested, so the slot is freed on both paths.
  BtrieveFar(kOpClose, slot, nullptr, closeLen, none, 0);
  if (st != 0) return 0;
  std::string code = RTrimBlanksAndZeros(buf.substr(58, 6));
  std::string alt = "EA" + code + ".ALT";
  // Several entities can name the same file. The comma ends each name in the string, and a name
  // already there is not searched for again.
  if (s.altCodeFiles.find(alt + ",") == std::string::npos) {
    s.altCodeFiles += alt + ",";
    AddFilesToList(directory, alt);
  }
  return 0;
}

// Lists one entity's files in the order group, federal, state. Returns 0, -1 after an abort, or
// the first error status.
int SelectEntityFiles(const std::string& eee, const std::string& ggg, std::string& options) {
  std::string fed = DataDirectoryOf("HN");
  std::string state = DataDirectoryOf("JR");
  std::string group = PrintDir();
  std::string yy = SysCtlFld(kFldTaxYear).substr(0, 2);
  int st = 0;
  // Once st is not 0 each further add does nothing, so an abort or error in the middle skips the
  // remaining patterns without a test after every call.
  auto add = [&](const std::string& dir, const std::string& pattern) {
    if (st == 0) st = AddFilesToList(dir, pattern);
  };
  if (On(options, kGroup)) {
    StatusMessage("Selecting Group Files");
    add(group, "DB*.BTV");
    add(group, "ENTPROF.DAT");
  }
  // The profile must be written before the next add, which searches the disk for it.
  if (st == 0) st = BkupEntProfile(eee, ggg);
  add(group, eee + ggg + "PR.BKP");
  if (On(options, kFedmove)) add(group, eee + yy + "FX?.DIS");
  if (On(options, kFedTax)) add(fed, "BE" + eee + ggg + ".BTV");
  if (On(options, kFedPrint))
    for (const char* ext : {".DIS", ".QVP", ".P??", ".QAA"}) add(group, eee + "FD???" + ext);
  if (On(options, kFedHistory)) add(group, eee + yy + "FD?.HIS");
  if (On(options, kVzp) && st == 0) {
    add(fed, "VZ" + eee + ggg + ".MST");
    if (st == 0) GetAltCodeFile(fed, eee, ggg);
  }
  if (st != 0) return st;
  bool any = false;
  // Flags 7 to 11 are the ones that need the state part; without any of them the state records are
  // not read.
  for (int f = kStateTax; f <= kGroupAgain; ++f) any = any || On(options, f);
  if (!any) return 0;
  if (On(options, kStateTax)) {
    StatusMessage("Selecting State Files for Entity: " + eee);
    add(state, "BE" + eee + ggg + ".BTV");
  }
  std::string rec(19, ' ');
  int s = st == 0 ? GetFirstState(rec, kStateSlot) : 0;
  while (st == 0 && s == 0) {
    std::string code = rec.substr(0, 2);
    // The federal files were chosen above by their own flags, so an FD record is passed over here.
    if (code != "FD") {
      if (On(options, kStatePrint))
        for (const char* ext : {".DIS", ".QVP", ".P??", ".QAA"}) add(group, eee + code + "???" + ext);
      if (On(options, kGroupAgain)) {
        std::string stems;
        if (GetEntityFiles(eee, code, stems) == 0) {
          // Three stems of 8 characters are cut from this string. The padding to 24 keeps
          // substr(16, 8) from throwing on a shorter one.
          stems.resize(24, ' ');
          if (code == "SE") add(group, RTrimBlanks(stems.substr(0, 8)) + ".DIS");
          add(group, RTrimBlanks(stems.substr(8, 8)) + ".DIS");
          add(group, RTrimBlanks(stems.substr(16, 8)) + ".DIS");
        }
      }
      if (On(options, kStateHistory)) add(group, eee + yy + code + "?.HIS");
    }
    s = GetNextState(rec, kStateSlot);
  }
  // End of file and key not found are the normal ends of the walk through the states; another
  // status is passed on as an error.
  if (st == 0 && s != 0 && s != kStatusEndOfFile && s != kStatusKeyNotFound) st = s;
  if (st == 0 && On(options, kXrp)) {
    static const char* const kXrpFiles[][2] = {
        {"XR", ".DBF"}, {"XR", ".NTX"}, {"JW", ".DBT"}, {"JW", ".DBF"}, {"SD", ".DBF"},
        {"SD", ".NTX"}, {"SV", ".DBF"}, {"SV", ".NTX"}, {"SS", ".DBF"}, {"JR", ".DBF"},
        {"SI", ".DBF"}, {"SF", ".NTX"}, {"SX", ".NTX"}, {"S1", ".DBF"}, {"S1", ".NTX"},
        {"S2", ".DBF"}, {"S2", ".NTX"}, {"S3", ".DBF"}, {"S5", ".DBF"}};
    for (const auto& x : kXrpFiles) add(state, std::string(x[0]) + eee + ggg + x[1]);
  }
  return st;
}

void SafekeepFieldExit(const std::string& formId, std::vector<FieldPosition>&, std::vector<std::string>&,
                       std::vector<std::string>&, int& key, int&, int&) {
  if (key == kF1) {
    int variant = 0;
    ShowHelp(formId, variant, "");
  }
}

// Checks the drive and then the choices. On a refusal field gets the 1-based number of the field
// concerned: 1 for the drive, 2 for the first choice.
void SafekeepFormAccept(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>& values,
                        std::vector<std::string>&, int& key, int& field, int& status) {
  if (key == kEsc) return;
  std::string drive = values[0].substr(0, 1);
  for (;;) {
    int st = SearchError(FindFirst(drive + ":\\*.*", 0));
    if (st == 0) break;
    if (drive == "A" || drive == "B") {
      MessageBoxStyle style;
      int top = 0, bottom = 0, left = 0, right = 0;
      if (MessageBox("Please Insert Disk for Drive: " + drive + ":", style, top, bottom, left, right,
                     "OK", "Cancel", "") == 1) {
        status = 0;
        continue;
      }
      // Cancel at the disk prompt is turned into Esc, the key that leaves this check at its first
      // line.
      key = kEsc;
      return;
    }
    ShowMessage("Drive " + drive + ": is not a valid Drive. ");
    field = 1;
    status = 0;
    return;
  }
  bool any = false;
  // values counts from 0, so indexes 1 to 10 are form fields 2 to 11, the choices behind the drive
  // letter.
  for (int f = 1; f <= 10; ++f) any = any || values[f] == "Y";
  if (!any) {
    ShowMessage("You Must Select Something to Backup");
    status = 0;
    field = 2;
  }
}

int BackupScreen() {
  SafekeepState& s = Safekeep();
  const std::vector<std::string> labels = {
      "          Backup Corvane Data Files", "", "    Backup to Drive:   ", "",
      "    Group Data Files:  ", "    Fedmove Files:     ", "",
      "                          Federal    State", "                          Manager   Manager", "",
      "    Tax Data Files:    ", "    VZP/XRP Data Files:", "    History Files:     ",
      "    Print Files:       ", "", ""};
  std::vector<FieldPosition> positions = {{3, 30, 1, 0},  {5, 30, 1, 0},  {6, 30, 1, 0},  {11, 30, 1, 0},
                                          {11, 40, 1, 0}, {12, 30, 1, 0}, {12, 40, 1, 0}, {13, 30, 1, 0},
                                          {13, 40, 1, 0}, {14, 30, 1, 0}, {14, 40, 1, 0}};
  std::vector<std::string> pictures = {"UV", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y"};
  std::vector<std::string> editLists = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
  std::vector<std::string> values = {"A", "Y", "Y", "Y", "Y", "Y", "Y", "N", "N", "N", "N"};
  // Takes 1-based field numbers. The value has to become "N" as well, because several fields start
  // as "Y" and would otherwise still be selected while locked.
  auto protect = [&](std::initializer_list<int> fields) {
    for (int f : fields) {
      pictures[f - 1] = "P";
      values[f - 1] = "N";
    }
  };
  // Fields 4, 6, 8 and 10 are the federal column, 5, 7, 9 and 11 the state column.
  if (s.drives.hendrel.empty()) protect({4, 6, 8, 10});
  if (s.drives.jorvath.empty()) protect({5, 7, 9, 11});
  FormOptions options;
  options.topRow = 4;
  options.rows = 19;
  options.leftColumn = 15;
  options.width = 55;
  options.colourClass = 1;
  const std::string group = Group();
  for (;;) {
    int field = 1;
    int key = FormEdit(kFormId, options, labels, field, positions, pictures, editLists, values,
                       "Help,,,,Accept");
    s.options.clear();
    // The form runs row by row but the flags run in Flag order, so this list maps one to the
    // other: flag 4, kFedHistory, comes from field 8. Field 2 appears twice, as kGroup and as
    // kGroupAgain.
    for (int f : {2, 3, 4, 8, 10, 6, 5, 9, 11, 7, 2}) s.options += values[f - 1].substr(0, 1);
    if (key != kF5) return 0;
    ListControl lc;
    int st = 0;
    bool anyEntityClass = false;
    // Fields 3 to 11 are chosen per entity and need the entity picker. With group files alone, the
    // other branch marks all entries of the entity list without asking.
    for (int f = 3; f <= 11; ++f) anyEntityClass = anyEntityClass || values[f - 1] == "Y";
    if (anyEntityClass) {
      st = SelectEntities(SysCtlFld(kFldCurrentEntity), "Select Entities to Backup", lc);
      if (st == -1) {
        if (lc.slot != 0) {
          std::string c, m, d;
          int i = 0;
          ListOp(kCLDelete, lc, c, m, d, i);
        }
        // Cancelling the picker returns to the form with the values as the user left them.
        continue;
      }
    } else {
      lc = EntityListControl(2);
      int count = 0;
      st = EntList(lc, count);
      if (st == 0 && lc.slot != 0) MarkAllEntries(1, lc.slot);
    }
    if (st != 0) return st;
    std::vector<std::string> marked;
    std::string c, m, d;
    int count = 0;
    if (lc.slot != 0) ListOp(kCLCount, lc, c, m, d, count);
    for (int i = 1; i <= count; ++i) {
      // ListOp takes the index by reference, so it gets a copy and the loop counter stays its own.
      int idx = i;
      if (ListOp(kCLGetEntry, lc, c, m, d, idx) != 0) break;
      if (!m.empty() && m[0] == kCodeListMarked) marked.push_back(RTrimBlanks(c));
    }
    for (const std::string& e : marked) {
      st = SelectEntityFiles(e, group, s.options);
      // Group files are listed with the first entity only. kGroupAgain stays "Y", so the
      // per-entity files tied to the group choice are still found for the others.
      if (s.options[0] == 'Y') s.options[0] = 'N';
      if (st != 0) return st;
    }
    BuildBackupFileArray();
    int compress = basic::FileExists(kCompressorName) ? -1 : 0;
    // Must stay behind the loop above, which still reads entity and state records.
    CloseDB();
    // The group flag is taken from the form because options[0] has been set to "N" by now; flags 2
    // to 10 follow it.
    std::string title = BackupTitle(group, values[1].substr(0, 1) + s.options.substr(1, 9));
    std::string target = values[0].substr(0, 1) + kBackupDir;
    st = BackupFiles(s.files, target, title, compress);
    if (st == 0) {
      // The profile files were made only to be backed up, so they go once the backup has
      // succeeded.
      for (const std::string& e : marked) basic::Kill(PrintDir() + e + group + "PR.BKP");
      if (lc.slot != 0) {
        int i = 0;
        ListOp(kCLDelete, lc, c, m, d, i);
      }
    }
    // A result of -1 ends the run without an error message.
    if (st == -1) st = 0;
    if (st != 0) ProgramException("Error in BackupFiles%", st, kSafekeepModule);
    return 0;
  }
}
