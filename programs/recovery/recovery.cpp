/*
 * Shows the restore form, finds a backup set on the chosen drive, lets the user pick entities and
 * restores the set's files one by one. RestoreScreen turns the form into RestoreOptions and calls
 * RestoreFiles, which has InsertRsDisk settle the set, GetBackupBlock read its control and list
 * files, and OpenCloseRsInFile open a volume at its first file header. The steps share one
 * RecoveryState, so order matters: the set's names must be filled in before a volume is opened.
 * Status -1 means cancelled or already reported to the user, and -2 leads back to the form.
 */
#include "programs/recovery/recovery.h"

#include "lib/backup/engine.h"
#include "lib/entitydb/entity_files.h"
#include "lib/entitydb/entitylist.h"
#include "lib/entitydb/groups.h"
#include "lib/entitydb/states.h"
#include "lib/install/installlog.h"
#include "lib/system/guard.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/codelist.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "lib/ui/helpview.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"
#include "platform/keyboard/keyboard.h"
#include "programs/recovery/filerestore.h"

namespace {

constexpr int kEsc = 27, kF1 = 59, kF5 = 63;
// A radio field of the form counts as chosen when its value begins with this character.
constexpr char kRadioOn = 4;
constexpr char kFormId[] = "PN183";
constexpr int kStateSlot = 2;
constexpr int kStatusEndOfFile = 19009;
constexpr int kStatusKeyNotFound = 19004;
constexpr int kStatusNoMoreFiles = 1018;
constexpr int kListCapacity = 500;

std::string Trace(const char* proc) { return std::string("RECOVERY/") + proc; }
// The qualified ::Trace() is the library's trace state; the unqualified call with an argument is
// the helper above, which only builds the name.
void Enter(const char* proc) {
  ::Trace().ProcTraceName = Trace(proc);
  if (::Trace().TraceLevel >= kTraceErrors) ProcTrace();
}

// Takes code and desc by value because SetCodeList wants variables it can write to. What it writes
// there is dropped, so callers that need a count or an entry call SetCodeList directly. For
// kCLCreateFile the index carries the list's capacity.
int ListOp(int op, ListControl& lc, std::string code = "", std::string desc = "", int index = 0) {
  std::string mark;
  return SetCodeList(op, code, mark, desc, index, lc.slot);
}

// Mode 0 is used where one entry is picked, mode 2 where several entries can be marked.
void SetLayout(ListControl& lc, int mode) {
  lc.mode = mode;
  lc.codeWidth = 3;
  lc.descWidth = 30;
  lc.topRow = 4;
  lc.leftColumn = 40;
  lc.helpId = "";
}

// Returns the number of the button pressed; callers go on only for 1, the first button, and treat
// every other answer as a refusal.
int Box(const std::string& text, const std::string& b1, const std::string& b2) {
  MessageBoxStyle style;
  int top = 0, bottom = 0, left = 0, right = 0;
  return MessageBox(text, style, top, bottom, left, right, b1, b2, "");
}

std::string Group() { return SysCtlFld(kFldCurrentGroup).substr(0, 3); }
bool Chosen(const std::string& v) { return !v.empty() && v[0] == kRadioOn; }

// The data directory of the group's federal ("HN") or state ("JR") drive.
std::string DataDirectory(const std::string& which, const std::string& installed, const std::string& suffix) {
  std::string drive;
  GetGroupFlag(Group(), which, drive);
  drive = RTrimBlanks(drive).substr(0, std::min<std::size_t>(1, RTrimBlanks(drive).size()));
  // A group without that drive has no such directory: its files have no target.
  if (drive.empty()) return "";
  return drive + ":\\" + (drive == installed ? "VORNEX\\" : "") + (which == "HN" ? "HNDT" : "JRDT") + suffix + "\\";
}

// An empty directory stays empty; adding the backslash would turn it into the root of the current
// drive.
std::string Slashed(std::string d) {
  if (!d.empty() && d.back() != '\\') d += '\\';
  return d;
}

// Looks at the waiting key without blocking and takes it from the queue only when it is Esc, so
// other typed keys stay for whoever reads next.
bool EscWaiting() {
  std::optional<kbd::Key> k = kbd::PeekKey();
  if (!k || k->ch != kEsc) return false;
  kbd::ReadKey();
  return true;
}

}  // namespace

RecoveryState& Recovery() {
  static RecoveryState s;
  return s;
}

int GetManDrives() { return ::GetManDrives(Recovery().drives); }

// The vectors count from 0 while the form's fields count from 1, so values[2] is field 3, the
// whole-group choice, and values[4] is field 5, the entity profile. Choosing the whole group shows
// the profile as "Y" with picture "P"; any other choice puts the Y/N picture back.
void RecoveryFieldExit(const std::string& formId, std::vector<FieldPosition>&, std::vector<std::string>& values,
                       std::vector<std::string>& pictures, int& key, int&, int&) {
  if (key == kF1) {
    int variant = 0;
    ShowHelp(formId, variant, "");
    return;
  }
  if (Chosen(values[2])) {
    values[4] = "Y";
    pictures[4] = "P";
  } else {
    pictures[4] = "Y";
  }
  RedrawFormFields();
}

// Lets Esc and a whole-group restore through unchecked. Otherwise at least one of fields 5 to 15
// must be "Y"; if none is, status 0 and field 5 point the form back to the first of them.
void RecoveryFormAccept(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>& values,
                        std::vector<std::string>&, int& key, int& field, int& status) {
  if (key == kEsc || Chosen(values[2])) return;
  for (int f = 5; f <= 15; ++f)
    if (values[f - 1] == "Y") return;
  ShowMessage("You Must Select Something to Restore");
  status = 0;
  field = 5;
}

// Runs the form until a restore ends or the user leaves. The guarded body does not set its result,
// so a failed restore is passed to the caller through Recovery().failed.
int RestoreScreen() {
  return Guarded(Trace("RestoreScreen%"), [&](int& result) {
    Enter("RestoreScreen%");
    RecoveryState& s = Recovery();
    const std::vector<std::string> labels = {
        "          Restore Corvane Data Files", "", "    Restore from Drive: ", "",
        "    Replace Current Entity:", "    Replace Current Group:", "    Add/Restore Select Entities:", "",
        "    Restore Entity Profile:", "    Fedmove Files:", "    Alt Code Files:", "",
        "                                Federal    State", "                                Manager   Manager",
        "    Tax Data Files:", "    VZP/XRP Data Files:", "    History Files:", "    Print Files:"};
    // Each row and column matches the labels above: row 3 is the drive, rows 5 to 7 the three
    // radio fields, rows 9 to 11 the single options. From row 15 on, column 36 is federal and
    // column 46 state, so even fields 8 to 14 are federal and odd fields 9 to 15 state.
    std::vector<FieldPosition> positions = {{3, 36, 1, 0},  {5, 36, 1, 0},  {6, 36, 1, 0},  {7, 36, 1, 0},
                                            {9, 36, 1, 0},  {10, 36, 1, 0}, {11, 36, 1, 0}, {15, 36, 1, 0},
                                            {15, 46, 1, 0}, {16, 36, 1, 0}, {16, 46, 1, 0}, {17, 36, 1, 0},
                                            {17, 46, 1, 0}, {18, 36, 1, 0}, {18, 46, 1, 0}};
    std::vector<std::string> pictures = {"UV", "B", "B", "B", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y", "Y"};
    std::vector<std::string> editLists = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
    // The form opens with the whole group chosen, because field 3 starts with the radio mark.
    std::vector<std::string> values = {"A", " ", std::string(1, kRadioOn), " ", "Y", "Y", "N", "Y",
                                       "Y", "Y", "Y", "N", "N", "N", "N"};
    // Without a federal drive the federal fields are set to "N" with picture "P", and so is the
    // picture of field 7, whose value already starts as "N". The state fields get the same
    // treatment below.
    if (s.drives.hendrel.empty()) {
      pictures[6] = "P";
      for (int f : {8, 10, 12, 14}) pictures[f - 1] = "P", values[f - 1] = "N";
    }
    if (s.drives.jorvath.empty())
      for (int f : {9, 11, 13, 15}) pictures[f - 1] = "P", values[f - 1] = "N";
    FormOptions options;
    options.topRow = 4;
    options.rows = 19;
    options.leftColumn = 15;
    options.width = 55;
    options.colourClass = 1;
    // The values live outside the loop, so a user sent back by status -2 finds the earlier answers
    // still filled in.
    for (;;) {
      int field = 1;
      int key = FormEdit(kFormId, options, labels, field, positions, pictures, editLists, values, "Help,,,,Accept");
      RestoreOptions& o = s.options;
      // Starts from cleared options on each pass, so a choice from an earlier pass cannot linger.
      o = RestoreOptions{};
      auto yes = [&](int f) { return values[f - 1] == "Y"; };
      o.entityReplace = Chosen(values[1]);
      if (Chosen(values[2])) {
        o.group = true;
        o.groupAndState = !s.drives.jorvath.empty();
        // Must come before yes(5) is read: it turns entityProfile off for a whole group, so the
        // loop over marked entities reads no profiles back and only ENTPROF.DAT is written anew.
        values[4] = "N";
      }
      o.entityProfile = yes(5);
      o.fedmove = yes(6);
      o.altCode = yes(7);
      o.fedTax = yes(8);
      o.vzp = yes(10);
      o.fedHistory = yes(12);
      o.fedPrint = yes(14);
      o.stateTax = yes(9);
      o.xrp = yes(11);
      o.stateHistory = yes(13);
      o.statePrint = yes(15);
      if (key != kF5) return;
      int st = RestoreFiles(values[0].substr(0, 1));
      // The user backed out of the entity selection, before any file was restored.
      if (st == -2) continue;
      if (st == 0) {
        // RestoreFiles closes the database before it copies files, so it has to be opened again
        // for the profiles and the entity selection.
        OpenDB();
        const std::string ggg = Group();
        if (!o.entityReplace) {
          std::string c, m, d;
          int count = 0;
          if (s.entityList.slot != 0) SetCodeList(kCLCount, c, m, d, count, s.entityList.slot);
          for (int i = 1; i <= count; ++i) {
            // SetCodeList takes the index by reference, so it gets a copy and the loop counter
            // stays untouched.
            int idx = i;
            if (SetCodeList(kCLGetEntry, c, m, d, idx, s.entityList.slot) != 0) break;
            if (!m.empty() && m[0] == kCodeListMarked && o.entityProfile) RestEntProfile(RTrimBlanks(c), ggg);
          }
          if (s.entityList.slot != 0) ListOp(kCLDelete, s.entityList);
          WriteEntProfileFile();
        } else if (o.entityProfile) {
          RestEntProfile(SysCtlFld(kFldCurrentEntity), ggg);
          WriteEntProfileFile();
        }
        // The group's files have just been replaced, so the current entity is chosen again; it is
        // stored only when the selection succeeds.
        if (o.group) {
          std::string code = "   ";
          if (SelectEntity(code) == 0) SetSysCtlFld(kFldCurrentEntity, code, "W");
        }
      }
      // A cancel is not reported as an error here; RestoreFiles has set the failed flag itself if
      // files had already been restored.
      if (st != 0 && st != -1) {
        ProgramException("Error in RestoreFiles%", st, kRecoveryModule);
        s.failed = true;
      }
      return;
    }
    (void)result;
  });
}

// Works in three stages: collect the target directories and states, let the user settle set and
// entities, then copy the files. Nothing is written before the last stage, so a cancel up to there
// leaves the group as it was.
int RestoreFiles(const std::string& drive) {
  return Guarded(Trace("RestoreFiles%"), [&](int& status) {
    Enter("RestoreFiles%");
    RecoveryState& s = Recovery();
    const std::string suffix = RTrimBlanksAndZeros(OtherSysCtlFld(EnvText("QVP"), "PN", "TL", kFldFileSuffix));
    s.fedDirectory = DataDirectory("HN", s.drives.hendrel, suffix);
    s.stateDirectory = DataDirectory("JR", s.drives.jorvath, suffix);
    s.groupDirectory = Slashed(EnvText("GID"));
    std::string states;
    std::string stateDrive;
    GetGroupFlag(Group(), "JR", stateDrive);
    // Builds the state list as two-letter codes each followed by a comma, such as "GA,NY,", and
    // leaves out the FD record. A group without a state drive gets an empty list.
    if (!RTrimBlanks(stateDrive).empty()) {
      std::string rec(19, ' ');
      int rc = GetFirstState(rec, kStateSlot);
      while (rc == 0) {
        if (rec.substr(0, 2) != "FD") states += rec.substr(0, 2) + ",";
        rc = GetNextState(rec, kStateSlot);
      }
    }
    // The directories and the state list are gathered above, while the database is still open;
    // from here on its files may be among those replaced.
    CloseDB();
    int volume = 1;
    std::string path = Slashed(drive + kBackupDir);
    BackupControlRecord control;
    std::vector<std::string> list;
    s.entityList = ListControl{};
    status = InsertRsDisk(volume, path, drive);
    if (status == 0) status = GetBackupBlock(control, list, path);
    SetLayout(s.entityList, s.options.entityReplace ? 0 : 2);
    int count = 0;
    if (status == 0 && s.entityList.slot != 0) {
      std::string c, m, d;
      SetCodeList(kCLCount, c, m, d, count, s.entityList.slot);
      // A whole-group restore asks for no entities; marking every entry makes the loop below
      // collect them all.
      if (s.options.group) MarkAllEntries(1, s.entityList.slot);
    }
    std::string entities;
    if (count > 0) {
      std::string chosen;
      if (status == 0 && !s.options.group) {
        status = SelectFromList(chosen, s.entityList, "Select Entities to Restore", "", "");
        // Turns a cancelled selection into -2, so that RestoreScreen shows the form again instead
        // of ending.
        if (status == -1) status = -2;
      }
      if (!s.options.entityReplace && status == 0) {
        for (int i = 1; i <= count; ++i) {
          std::string c, m, d;
          int idx = i;
          if (SetCodeList(kCLGetEntry, c, m, d, idx, s.entityList.slot) != 0) break;
          // Marked entities ABC and DEF give "ABC,DEF,". When one entity replaces the current one,
          // the list is instead the single chosen code without a comma.
          if (!m.empty() && m[0] == kCodeListMarked) entities += RTrimBlanks(c) + ",";
        }
      } else {
        entities = RTrimBlanks(chosen);
      }
    }
    if (status != 0) return;
    int fileNo = 0;
    FileBlock block;
    status = OpenCloseRsInFile(path, volume, block, fileNo, 0);
    // The first block's mark tells whether the set is compressed. The decompressor is looked for
    // now, before any target file is touched.
    if (status == 0 && block.mark == '*' && !basic::FileExists(SysDir() + kDecompressorName)) {
      ProgramException("Decompression program not found/copied:" + SysDir() + kDecompressorName +
                           ". Source/Dest(1/2):" + NumText(1),
                       53, Trace("RestoreFiles%"));
      status = -1;
    }
    int handled = 0;
    std::int32_t bytes = 0;
    s.blockValid = status == 0;
    while (handled < control.files && status == 0) {
      if (!s.blockValid) {  // the set ends before the control record's count of files
        ProgramException("Error restoring file:" + path + s.volumeName, basic::kErrInputPastEnd, "RECOVERY/RestoreFile%");
        status = basic::kErrInputPastEnd;
        break;
      }
      // The size is saved first because RestoreFile takes the block by reference and can leave the
      // next file's header in it. Volume and file number are passed by reference too, since a
      // split file continues on another volume.
      std::int32_t size = block.size;
      status = RestoreFile(path, volume, block, drive, fileNo, control, bytes, entities, states);
      if (status == 0) {
        ++handled;
        bytes += size;
      }
      // Esc is looked at only between files, so an abort never cuts a file in half.
      if (status == 0 && EscWaiting() && AskYesNo("Abort Restore?", "YN", "N") == "Y") status = -1;
    }
    if (status == 0) {
      StatusMessage("Restore Complete");
      // A difference in the totals marks the run as failed but does not change the status, so
      // RestoreScreen still goes on to the profiles.
      if (bytes != control.bytes) {
        ShowMessage("Total size of files restored does not agree with files backed up:|" + NumText(control.bytes) +
                    " Size of files backed up|" + NumText(bytes) + " Files restored");
        s.failed = true;
      }
      status = OpenCloseRsInFile(path, volume, block, fileNo, 1);
    } else {
      // The result of this close is dropped so that the status that stopped the restore is the one
      // returned.
      OpenCloseRsInFile(path, volume, block, fileNo, 1);
      // Cancelled before any file: nothing changed. Otherwise the group is not a whole set.
      if (status != -1 || handled > 0) s.failed = true;
    }
  });
}

// Finds the sets by their control files. A single one is taken without asking, several are offered
// in a list, and none still returns 0, leaving InsertRsDisk to report the missing control file.
int GetBackupGroup(const std::string& path) {
  return Guarded(Trace("GetBackupGroup%"), [&](int& status) {
    Enter("GetBackupGroup%");
    RecoveryState& s = Recovery();
    ListControl lc;
    SetLayout(lc, 0);
    status = ListOp(kCLCreateFile, lc, "", "", kListCapacity);
    std::vector<FindData> found;
    std::string code;
    int n = 0;
    if (status == 0 && FindAllFiles(path + "PNBCK???.CTL", 0, found) == 0) {
      for (const FindData& f : found) {
        std::string name = f.name.substr(0, f.name.find('\0'));
        // The group code is the three characters after PNBCK: PNBCKABC.CTL gives ABC.
        code = name.substr(5, 3);
        ListOp(kCLAppend, lc, code, "Backup of Group " + code);
        ++n;
      }
      ListOp(kCLFlush, lc);
    }
    if (status == 0 && n > 1) {
      std::string value;
      status = SelectFromList(value, lc, "Select Backup to Restore", "", "");
      code = value;
    }
    // Deleted before the status is tested, so a cancelled selection does not leave the list
    // behind.
    if (lc.slot != 0) ListOp(kCLDelete, lc);
    if (status != 0) return;
    code = RTrimBlanks(code);
    s.listName = ListFileName(code);
    s.controlName = ControlFileName(code);
    s.volumeName = VolumeName(1, code);
    if (n == 0) s.controlName = ControlFileName("");
  });
}

// For volume 1 this also chooses the set and asks for confirmation; for later volumes it only asks
// for the next diskette, or on a fixed drive just sets the volume name.
int InsertRsDisk(int& volume, const std::string& path, const std::string& drive) {
  return Guarded(Trace("InsertRsDisk%"), [&](int& status) {
    Enter("InsertRsDisk%");
    (void)drive;
    RecoveryState& s = Recovery();
    const std::string d(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path.empty() ? ' ' : path[0]))));
    const bool diskette = d == "A" || d == "B";
    if (volume == 1) {
      status = GetBackupGroup(path);
      if (status != 0) return;
    }
    // The volume name carries the group code from its sixth character on, which lets the next
    // volume's name be built without choosing the set again.
    std::string group = s.volumeName.size() > 5 ? s.volumeName.substr(5) : std::string();
    for (;;) {
      if (diskette) {
        for (;;) {
          if (Box("Insert backup diskette #" + NumText(volume) + "|into drive " + d + ".", "OK", "Cancel") != 1) {
            status = -1;
            return;
          }
          s.volumeName = VolumeName(volume, group);
          int st = FindFirst(path + s.volumeName + ".", 0);
          if (st == 0) break;
          // Missing file, missing path, no more files or drive not ready all mean the wrong
          // diskette or none, so the user is asked again. Other errors end the restore.
          if (st == 1002 || st == 1003 || st == kStatusNoMoreFiles || st == 1000 + 21 || st == basic::kErrDiskNotReady) {
            TraceBeep();
            continue;
          }
          ShowMessage("Drive " + d + " is not a valid drive.");
          status = -1;
          return;
        }
      } else {
        s.volumeName = VolumeName(volume, group);
      }
      if (volume != 1) return;
      if (!basic::FileExists(path + s.controlName)) {
        ShowMessage("Drive " + d + " does not contain a backup control file.|Backup was not completed.");
        if (diskette) continue;
        status = -1;
        return;
      }
      std::string rec(kControlRecordLen, '\0');
      int fileNo = basic::FreeFile();
      long got = 0;
      int st = basic::Open(path + s.controlName, fileNo, basic::Mode::Binary, basic::Access::Read, basic::Share::Shared);
      if (st == 0) st = basic::Get(fileNo, 1, rec, &got);
      basic::Close(fileNo);
      BackupControlRecord control;
      // A short read counts as an error even when Get reports success, since a partial record
      // cannot be unpacked.
      if (st == 0 && (got != kControlRecordLen || !UnpackControlRecord(rec, control))) st = basic::kErrInputPastEnd;
      if (st != 0) {
        ProgramException("Error reading backup control file:" + path + s.controlName, st, Trace("InsertRsDisk%"));
        if (diskette) return;
        status = st;  // a fixed drive's control file that cannot be read ends the restore
        return;
      }
      // Only the first 22 characters of the title are shown; the class flags begin at position 24.
      if (Box(control.title.substr(0, 22) + "||Backup Date: " + control.date + "|Backup Time:   " + control.time +
                  "||Restore this backup from drive " + d + "?",
              "Continue", "Cancel") != 1) {
        status = -1;
      }
      return;
    }
  });
}

// Reads the control record and then the list file, filling the entity list from the profile
// backups named there. Classes that were asked for but are not in the set only bring a warning;
// the status stays 0.
int GetBackupBlock(BackupControlRecord& control, std::vector<std::string>& list, const std::string& path) {
  return Guarded(Trace("GetBackupBlock%"), [&](int& status) {
    Enter("GetBackupBlock%");
    RecoveryState& s = Recovery();
    SetLayout(s.entityList, s.options.entityReplace ? 0 : 2);
    status = ListOp(kCLCreateFile, s.entityList, "", "", kListCapacity);
    if (status != 0) return;
    if (!basic::FileExists(path + s.controlName)) {
      status = basic::kErrFileNotFound;
      return;
    }
    std::string rec(kControlRecordLen, '\0');
    int fileNo = basic::FreeFile();
    long got = 0;
    int st = basic::Open(path + s.controlName, fileNo, basic::Mode::Binary, basic::Access::Read, basic::Share::Shared);
    if (st == 0) st = basic::Get(fileNo, 1, rec, &got);
    basic::Close(fileNo);
    // Negative counts or a set without volumes are refused here, because RestoreFiles uses the
    // file count as its loop limit and the byte count for its final check.
    if (st == 0 && (got != kControlRecordLen || !UnpackControlRecord(rec, control) || control.files < 0 ||
                    control.volumes < 1 || control.bytes < 0))
      st = basic::kErrInputPastEnd;
    if (st != 0) {
      ProgramException("Error reading backup control file:" + path + s.controlName, st, Trace("GetBackupBlock%"));
      status = st;
      return;
    }
    fileNo = basic::FreeFile();
    st = basic::Open(path + s.listName, fileNo, basic::Mode::Input, basic::Access::Read, basic::Share::Shared);
    std::string line;
    if (st == 0) st = basic::LineInput(fileNo, line);
    // The first line of the list file holds the number of lines that follow; a file that ends
    // sooner is an error.
    long n = st == 0 ? TraceNumber(line) : 0;
    list.clear();
    for (long i = 0; st == 0 && i < n; ++i) {
      st = basic::LineInput(fileNo, line);
      if (st != 0) break;
      list.push_back(line);
      std::size_t p = line.find("PR.BKP");
      // The six characters before PR.BKP are entity and group: ABCXYZPR.BKP gives entity ABC from
      // group XYZ. The test on p keeps substr from starting before the line.
      if (p != std::string::npos && p >= 6) {
        std::string entity = line.substr(p - 6, 3), group = line.substr(p - 3, 3);
        ListOp(kCLAppend, s.entityList, entity, "Entity " + entity + " from Group " + group);
      }
    }
    if (st == 0) st = ListOp(kCLFlush, s.entityList);
    basic::Close(fileNo);
    if (st != 0) {
      ProgramException("Error reading backup list file:" + path + s.listName, st, Trace("GetBackupBlock%"));
      status = st;
      return;
    }
    // The title's class flags from position 24: group, fedmove, federal tax, history, print,
    // VZP, state tax, history, print, XRP.
    const RestoreOptions& o = s.options;
    // Positions count from 1, so flag(24) looks at title[23]; a title too short to hold the flag
    // counts as "N".
    auto flag = [&](int pos) { return control.title.size() >= static_cast<std::size_t>(pos) && control.title[pos - 1] == 'Y'; };
    std::string missing;
    auto check = [&](bool wanted, int pos, const char* text) {
      if (wanted && !flag(pos)) missing += text;
    };
    check(o.group, 24, "|Group Data Files");
    check(o.fedmove, 25, "|Fedmove Data Files");
    check(o.fedTax, 26, "|Federal Tax Data Files");
    check(o.fedHistory, 27, "|Federal History Files");
    check(o.fedPrint, 28, "|Federal Print Files");
    check(o.vzp, 29, "|VZP Data Files");
    check(o.altCode, 29, "|Alt Code Files");
    check(o.stateTax, 30, "|State Tax Data Files");
    check(o.stateHistory, 31, "|State History Files");
    check(o.statePrint, 32, "|State Print Files");
    check(o.xrp, 33, "|XRP Data Files");
    if (!missing.empty())
      ShowMessage(std::string("WARNING!|The Backup you are trying to Restore Does Not Contain|") +
                  "the Following Files you Requested to be Restored:|" + missing +
                  "||These files therefore will NOT be Restored!");
  });
}

// The end of the volume gives 0 with got false, while a remainder shorter than a header or one
// that cannot be unpacked gives an error. volumePos counts from 0 and Get from 1, hence the + 1;
// afterwards volumePos stands just past the header.
int ReadNextBlock(int fileNo, FileBlock& block, bool& got) {
  RecoveryState& s = Recovery();
  got = false;
  if (s.volumePos >= s.volumeLen) return 0;
  if (s.volumeLen - s.volumePos < kFileBlockLen) return basic::kErrInputPastEnd;
  std::string bytes(kFileBlockLen, '\0');
  int st = basic::Get(fileNo, s.volumePos + 1, bytes);
  s.volumePos += kFileBlockLen;
  if (st != 0) return st;
  if (!UnpackFileBlock(bytes, block)) return basic::kErrInputPastEnd;
  got = true;
  return 0;
}

// Action 0 opens the volume and hands back its first block; any other action closes it. Opening
// resets the shared read position and length, so only one volume can be in use at a time.
int OpenCloseRsInFile(const std::string& path, int volume, FileBlock& block, int& fileNo, int action) {
  return Guarded(Trace("OpenCloseRsInFile%"), [&](int& status) {
    Enter("OpenCloseRsInFile%");
    RecoveryState& s = Recovery();
    std::string group = s.volumeName.size() > 5 ? s.volumeName.substr(5) : std::string();
    s.volumeName = VolumeName(volume, group);
    const std::string name = path + s.volumeName;
    if (action == 0) {
      fileNo = basic::FreeFile();
      status = basic::Open(name, fileNo, basic::Mode::Binary, basic::Access::Read, basic::Share::Shared);
      s.volumePos = 0;
      s.volumeLen = 0;
      if (status == 0) status = basic::Lof(fileNo, s.volumeLen);
      bool got = false;
      if (status == 0) status = ReadNextBlock(fileNo, block, got);
      // A volume holds at least one header, so an empty one is an error and not a normal end.
      if (status == 0 && !got) status = basic::kErrInputPastEnd;
      if (status != 0) {
        if (fileNo != 0) basic::Close(fileNo);
        ProgramException("Error opening/closing backup file for restore:" + name + NumText(fileNo), status,
                         Trace("OpenCloseRsInFile%"));
        // Zero marks the file as not open, which makes the closing call that RestoreFiles still
        // issues after a failed open do nothing.
        fileNo = 0;
      }
    } else {
      if (fileNo != 0) status = basic::Close(fileNo);
      fileNo = 0;
    }
  });
}
