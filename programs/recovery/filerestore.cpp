/*
 * Restores files one at a time from a backup set that may span several volumes, and moves entity
 * profiles between text files and the entity database. RestoreFile starts from a block header
 * already read, asks ResolveRestoreTarget where the file belongs, collects its data in a work
 * folder and lets PlaceFile put it in place. Compressed files pass through FinishCompressed, which
 * picks the target only once the real name is known. Options, target directories and the position
 * in the volume are shared through Recovery(). After a file, block holds the next header if
 * blockValid is true.
 */
#include "programs/recovery/filerestore.h"

#include <algorithm>
#include <vector>

#include "lib/backup/engine.h"
#include "lib/backup/profile.h"
#include "lib/entitydb/entities.h"
#include "lib/system/dosfuncs.h"
#include "lib/system/fileattr.h"
#include "lib/system/filehandle.h"
#include "lib/system/guard.h"
#include "lib/system/leword.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"
#include "platform/dos/dirs.h"
#include "platform/dos/path.h"
#include "platform/process/run.h"
#include "programs/recovery/recovery.h"

namespace {

constexpr char kRestoreFileTrace[] = "RECOVERY/RestoreFile%";
constexpr char kProfileProc[] = "RestEntProfile%";
// Bytes to be left free on the target drive. The copy loop tests this before each chunk, so the
// last chunk can still eat into the reserve.
constexpr std::int64_t kKeepFree = 16384;
constexpr int kStatusKeyNotFound = 19004;

// The directory rules: which of the three target directories a block's directory stands for.
enum DirRule { kGroupDir = 1, kFederalDir, kStateDir, kOtherDir };

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
// Positions count from 1: At("ABCFD.PRN", 4, 2) gives "FD". A start past the end gives an empty
// text, so short names fail comparisons instead of throwing.
std::string At(const std::string& s, std::size_t pos1, std::size_t len) {
  return pos1 - 1 < s.size() ? s.substr(pos1 - 1, len) : std::string();
}

// A code occurs in the entity string (or state list): one of its comma-ended items, or the
// whole string when it holds a single code.
bool Listed(const std::string& code, const std::string& list) {
  // Items are compared whole, without trailing blanks: "AB" is found in "AB ,CD," but "A" is not.
  // A blank code is refused at once, since it would match the empty item after a closing comma.
  std::string c = RTrimBlanks(code);
  if (c.empty()) return false;
  std::size_t pos = 0;
  while (pos <= list.size()) {
    std::size_t end = list.find(',', pos);
    std::string item = RTrimBlanks(list.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (item == c) return true;
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return false;
}

std::string Cur() { return SysCtlFld(kFldCurrentEntity).substr(0, 3); }
std::string Ggg() { return SysCtlFld(kFldCurrentGroup).substr(0, 3); }

// Puts the current entity over the three characters at pos1, only when the entityReplace option is
// on. With current entity XYZ, "BEABC001.BTV" at 3 becomes "BEXYZ001.BTV". Names too short to hold
// all three characters stay unchanged.
void Rename(std::string& name, std::size_t pos1) {
  const RestoreOptions& o = Recovery().options;
  std::string cur = Cur();
  cur.resize(3, ' ');
  if (o.entityReplace && At(name, pos1, 3) != cur && name.size() >= pos1 + 2) name.replace(pos1 - 1, 3, cur);
}

// Unlike Rename, this needs no option: the current group's code goes in whenever the name is long
// enough.
void PutGroup(std::string& name, std::size_t pos1) {
  std::string g = Ggg();
  g.resize(3, ' ');
  if (name.size() >= pos1 + 2) name.replace(pos1 - 1, 3, g);
}

// The first match wins, with the backup's own group tested before the federal and state markers. A
// federal or state block whose target directory is not set counts as kOtherDir, which callers
// treat as not restorable.
int DirectoryRule(const std::string& bg, const std::string& dir, std::string& targetDirectory) {
  RecoveryState& r = Recovery();
  std::string b = RTrimBlanks(bg);
  // An empty group text would be found in every path, so it must not reach the search.
  if (!b.empty() && Has(dir, b)) { targetDirectory = r.groupDirectory; return kGroupDir; }
  if (Has(dir, "HNDT")) {
    targetDirectory = r.fedDirectory;
    return targetDirectory.empty() ? kOtherDir : kFederalDir;
  }
  if (Has(dir, "JRDT")) {
    targetDirectory = r.stateDirectory;
    return targetDirectory.empty() ? kOtherDir : kStateDir;
  }
  targetDirectory.clear();
  return kOtherDir;
}

// Prefix and extension must match as a pair: a name starting with SF passes with .NTX but not with
// .DBF.
bool XrpKind(const std::string& n) {
  static const char* const kKinds[][2] = {
      {"XR", ".DBF"}, {"JW", ".DBF"}, {"SD", ".DBF"}, {"SV", ".DBF"}, {"SS", ".DBF"}, {"JR", ".DBF"},
      {"SI", ".DBF"}, {"S1", ".DBF"}, {"S2", ".DBF"}, {"S3", ".DBF"}, {"S5", ".DBF"}, {"XR", ".NTX"},
      {"SD", ".NTX"}, {"SV", ".NTX"}, {"SF", ".NTX"}, {"SX", ".NTX"}, {"S1", ".NTX"}, {"S2", ".NTX"},
      {"JW", ".DBT"}};
  for (const auto& k : kKinds)
    if (n.compare(0, 2, k[0]) == 0 && Has(n, k[1])) return true;
  return false;
}

// A path without a drive letter takes the first letter of the group directory, or C when that is
// empty too.
std::string DriveOfPath(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
  std::string g = Recovery().groupDirectory;
  return g.empty() ? std::string("C") : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(g[0]))));
}

// The private folder beside the targets of one directory, where a file is put together.
std::string WorkFolder(const std::string& targetDirectory) {
  // The name is appended directly, so targetDirectory must end in a backslash. Runs with different
  // WSID values get different folders in the same directory, and so do not overwrite each other's
  // work files.
  return targetDirectory + "RSWK" + EnvText("WSID").substr(0, 4);
}

void ClearFolder(const std::string& folder) {
  std::vector<FindData> found;
  if (FindAllFiles(folder + "\\*.*", 0x07, found) == 0)
    for (const FindData& f : found) {
      std::string n = f.name.substr(0, f.name.find('\0'));
      // Search mask 0x07 also finds read-only, hidden and system files; their attributes are
      // cleared first because a read-only file cannot be deleted.
      SetRAttrs(folder + "\\" + n, 0);
      basic::Kill(folder + "\\" + n);
    }
}

// Low byte first: 0x1234 gives the bytes 0x34 and 0x12.
std::string Word(std::uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// The finished work file takes the target's place, with the block's date, time and attribute.
int PlaceFile(const std::string& work, const std::string& target, const FileBlock& stamp) {
  // The date and time are set before the attributes, because a file already made read-only could
  // refuse the change. A failure in either step is only reported, and the file is still put in
  // place.
  int err = SetFileDateTime(work, Word(stamp.date), Word(stamp.time));
  int attr = stamp.attr & 0x27;  // read-only, hidden, system, archive: what a file can carry
  if (err == 0) err = FileAttr(work, attr, 1);
  if (err != 0) {
    MessageBoxStyle style;
    int top = 0, bottom = 0, left = 0, right = 0;
    MessageBox("Unable to restore file attributes:|" + target + "|Error=" + NumText(err) + "|Continuing with backup",
               style, top, bottom, left, right, "OK", "", "");
  }
  // A read-only file already at the target would block the replacement, so its attributes are
  // cleared.
  if (basic::FileExists(target)) SetRAttrs(target, 0);
  int rc = dos::ReplaceFile(work, target);
  if (rc != 0) {
    ProgramException("Error restoring file:" + target, 1000 + rc, kRestoreFileTrace);
    // Replacement errors are shifted by 1000: code 5 is returned as 1005.
    return 1000 + rc;
  }
  return 0;
}

// A compressed copy restored whole in its work folder: the installed decompressor recreates
// the file beside it, the rules are applied to the file's own name, and the file takes its
// target's place. Never a program from the backup medium, never through a shell.
int FinishCompressed(const std::string& work, const std::string& folder, const std::string& bg,
                     const FileBlock& stamp, const std::string& entities, const std::string& states) {
  // A failed decompression sets Recovery().failed but returns 0, so the run goes on with the next
  // file. Only a failure of PlaceFile comes back as a status.
  std::string outDir = folder + "\\OUT";
  dos::MakeDir(outDir);
  // Leftovers from an earlier run would spoil the test below that exactly one file was produced.
  ClearFolder(outDir);
  std::string tool = SysDir() + kDecompressorName;
  int exitCode = 0;
  int rc = proc::RunChildTo(tool, {work, "-o", outDir}, "restore.out", exitCode);
  basic::Kill(work);
  std::vector<FindData> found;
  FindAllFiles(outDir + "\\*.*", 0x07, found);
  std::string name = found.size() == 1 ? found[0].name.substr(0, found[0].name.find('\0')) : std::string();
  // Only the part before the dot has to agree, as decompression may change the extension: a block
  // named ABC01.DI_ accepts ABC01.DIS but not ABC02.DIS.
  std::string stem = RTrimBlanks(stamp.name);
  stem = stem.substr(0, stem.find('.'));
  int st = 0;
  if (rc != 0 || exitCode != 0 || name.empty() || name.substr(0, name.find('.')) != stem || !PlainDosFileName(name)) {
    ProgramException("Error restoring file:" + folder + "\\" + RTrimBlanks(stamp.name), rc != 0 ? rc : exitCode != 0 ? exitCode : 1,
                     kRestoreFileTrace);
    Recovery().failed = true;
  } else {
    std::string dir, tname;
    // When the options exclude the file, st stays 0 and the decompressed copy is simply cleared
    // away.
    if (ResolveRestoreTarget(bg, stamp.directory, name, dir, tname, entities, states) == kRestoreIt)
      st = PlaceFile(outDir + "\\" + name, dir + tname, stamp);
  }
  ClearFolder(outDir);
  dos::RemoveDir(outDir);
  return st;
}

}  // namespace

// Accepts a name only if it has no path separators, colon or control characters, and is not a
// device name.
bool PlainDosFileName(const std::string& name) {
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos) return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  std::string base, ext;
  if (!dos::DosName(name, false, base, ext)) return false;
  // Base and extension are joined again and must give the same name, so one that DosName would
  // alter is refused rather than restored under another name.
  if ((ext.empty() ? base : base + "." + ext) != name) return false;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4",
                                         "LPT1", "LPT2", "LPT3", "CLOCK$"};
  // Only the base is compared, so a device name with an extension, such as NUL.DIS, is refused
  // too.
  for (const char* d : kDevices)
    if (base == d) return false;
  return base != "." && base != "..";
}

// Decides from directory, name and options whether a file is restored, and under which name. Both
// output texts may be filled even when the result is kSkipIt, so callers must look at the result
// first.
int ResolveRestoreTarget(const std::string& backupGroup, const std::string& directory, const std::string& name,
                         std::string& targetDirectory, std::string& targetName, const std::string& entities,
                         const std::string& states) {
  const RestoreOptions& o = Recovery().options;
  std::string n = RTrimBlanks(name);
  std::string dir = RTrimBlanks(directory);
  targetName = n;
  int rule = DirectoryRule(backupGroup, dir, targetDirectory);
  // Nothing from a set lands outside the three target directories, nor under a name that is
  // not a plain file name of one directory.
  if (rule == kOtherDir || !PlainDosFileName(n)) return kSkipIt;
  // The entity is checked as it stands in the backup, before Rename can replace it with the
  // current one.
  auto classRule = [&](bool flag, const std::string& ent, std::size_t at) {
    if (!flag || !Listed(ent, entities)) return kSkipIt;
    Rename(targetName, at);
    return kRestoreIt;
  };
  if (rule == kGroupDir) {
    std::string ent = At(n, 1, 3);
    std::string yy = SysCtlFld(kFldTaxYear).substr(0, 2);
    bool fd = At(n, 4, 2) == "FD";
    // The .DIS tests run from special to general. With tax year 95, ABC95FX.DIS depends on fedmove
    // and ABCFD.DIS on fedPrint. A .DIS file whose entity is not listed, or whose code is no
    // listed state, falls through to groupAndState and keeps its name.
    if (Has(n, ".DIS") && At(n, 4, 4) == yy + "FX" && Listed(ent, entities)) return classRule(o.fedmove, ent, 1);
    if (Has(n, ".DIS") && fd && Listed(ent, entities)) return classRule(o.fedPrint, ent, 1);
    if (Has(n, ".DIS") && Listed(ent, entities) && Listed(At(n, 4, 2), states)) return classRule(o.statePrint, ent, 1);
    if (Has(n, ".DIS")) return o.groupAndState ? kRestoreIt : kSkipIt;
    // ".P" covers every extension starting with P. Characters 4 and 5 choose the option: FD means
    // federal, anything else state.
    if (Has(n, ".QVP") || Has(n, ".QAA") || Has(n, ".P")) return classRule(fd ? o.fedPrint : o.statePrint, ent, 1);
    // History names carry their code two places later than print files: ABC95FD.HIS has FD at
    // position 6.
    if (Has(n, ".HIS")) return classRule(At(n, 6, 2) == "FD" ? o.fedHistory : o.stateHistory, ent, 1);
    // Entity in characters 1 to 3, group in 4 to 6. The current group is put in, which matches the
    // name pattern RestEntProfile opens.
    if (Has(n, "PR.BKP")) {
      if (!o.entityProfile || !Listed(ent, entities)) return kSkipIt;
      Rename(targetName, 1);
      PutGroup(targetName, 4);
      return kRestoreIt;
    }
    if (Has(n, ".BTV") || n == "ENTPROF.DAT") return o.group ? kRestoreIt : kSkipIt;
    return kSkipIt;  // the backup writes no other group file
  }
  // These names hold the entity at 3 to 5 and the group at 6 to 8. With entityReplace on, current
  // entity XYZ and group 002, BEABC001.BTV becomes BEXYZ002.BTV.
  auto taxFile = [&](bool flag) {
    if (!flag || !Listed(At(n, 3, 3), entities)) return kSkipIt;
    Rename(targetName, 3);
    PutGroup(targetName, 6);
    return kRestoreIt;
  };
  if (rule == kFederalDir) {
    if (n.compare(0, 2, "BE") == 0 && Has(n, ".BTV")) return taxFile(o.fedTax);
    if (n.compare(0, 2, "VZ") == 0 && Has(n, ".MST")) return taxFile(o.vzp);
    if (n.compare(0, 2, "EA") == 0 && Has(n, ".ALT")) return o.altCode ? kRestoreIt : kSkipIt;
    // Other files of the federal directory are restored under their own names whatever the options
    // say, whereas the state directory below skips kinds it does not know.
    return kRestoreIt;
  }
  if (n.compare(0, 2, "BE") == 0 && Has(n, ".BTV")) return taxFile(o.stateTax);
  if (!o.xrp || !XrpKind(n) || !Listed(At(n, 3, 3), entities)) return kSkipIt;
  Rename(targetName, 3);
  PutGroup(targetName, 6);
  return kRestoreIt;
}

// Copies one file from the volumes to its target. A file that is not wanted still goes through the
// same loop without being written, because the next block header lies behind its data.
int RestoreFile(const std::string& path, int& volume, FileBlock& block, const std::string& drive,
                int& volumeFileNo, const BackupControlRecord& control, std::int32_t bytesSoFar,
                const std::string& entities, const std::string& states) {
  return Guarded(kRestoreFileTrace, [&](int& status) {
    Trace().ProcTraceName = kRestoreFileTrace;
    if (Trace().TraceLevel >= kTraceErrors) ProcTrace();
    RecoveryState& r = Recovery();
    // Cleared first, so that every early exit tells the caller that block holds no next file.
    r.blockValid = false;
    const bool compressed = block.mark == '*';
    const FileBlock stamp = block;  // the next file's block replaces it before the file is finished
    // Characters 18 to 20 of the title name the backup's group. A shorter title leaves bg empty,
    // and then no block can match the group directory.
    const std::string bg = control.title.size() >= 20 ? control.title.substr(17, 3) : std::string();
    const std::string shown = RTrimBlanks(block.name);
    std::string tdir, tname;
    int decision = kSkipIt;
    if (!PlainDosFileName(shown)) {
      StatusMessage("Skipped: not a plain file name in the set");
      // Marks the whole run as incomplete but leaves status at 0, so the following files are still
      // restored.
      r.failed = true;
    } else if (DirectoryRule(bg, RTrimBlanks(block.directory), tdir) == kOtherDir) {
      StatusMessage("Skipped: " + shown + " is of no directory of this group");
      r.failed = true;
    } else if (compressed) {
      decision = kRestoreIt;  // decided on the file's own name once it is decompressed
      tname = shown;
    } else {
      decision = ResolveRestoreTarget(bg, block.directory, block.name, tdir, tname, entities, states);
    }
    const std::string target = tdir + tname;
    // Calculated in floating point because bytesSoFar * 100 would overflow 32 bits above about 21
    // million bytes. An empty set shows 0.
    long pct = control.bytes > 0 ? static_cast<long>(static_cast<double>(bytesSoFar) / control.bytes * 100) : 0;
    const std::string folder = WorkFolder(tdir);
    const std::string work = folder + "\\" + tname;
    int out = 0;
    if (decision == kRestoreIt) {
      StatusMessage("Restoring " + target);
      StatusRightMessage("Restore" + NumText(pct) + "% Completed");
      dos::MakeDir(folder);
      // A work file left by an earlier run may be read-only, which would stop the delete and the
      // open.
      SetRAttrs(work, 0);
      basic::Kill(work);
      out = basic::FreeFile();
      int st = basic::Open(work, out, basic::Mode::Binary, basic::Access::ReadWrite, basic::Share::Shared);
      if (st != 0) {
        ProgramException("Error preparing target file:" + target, st, kRestoreFileTrace);
        status = st;
        return;
      }
    } else {
      StatusRightMessage("Restore" + NumText(pct) + "% Completed");
    }
    // Closes the file before deleting it and then sets out to 0, so a second call, as at the end
    // of this function, does not close the number again.
    auto dropWork = [&] {
      if (out != 0) basic::Close(out);
      out = 0;
      if (decision == kRestoreIt) {
        basic::Kill(work);
        dos::RemoveDir(folder);
      }
    };
    const std::string tdrive = DriveOfPath(tdir);
    // Drive numbers start at 1 for A, so C gives 3. Free space is measured once, which is why the
    // loop subtracts written from it.
    const std::int64_t free = DiskFreeBytes(tdrive[0] - 'A' + 1);
    const std::int64_t size = block.size;
    std::int64_t written = 0;
    int part = block.part;
    if (size < 0) {
      ProgramException("Error restoring file:" + target, basic::kErrBadRecordNumber, kRestoreFileTrace);
      status = basic::kErrBadRecordNumber;
    }
    std::string chunk;
    // The inner loop stops at the end of the file, the end of the volume or lack of space, and the
    // tests after it find out which. End of file comes first, since a file may end exactly where
    // its volume does. An empty file skips the copying and is completed at once.
    while (status == 0) {
      while (written < size && free - written - kKeepFree >= 0 && r.volumePos < r.volumeLen && status == 0) {
        // No read crosses the end of the file or of the volume: with 500 bytes of the file to go
        // and 200 left in the volume, at most 200 are read.
        long n = static_cast<long>(std::min<std::int64_t>({kBackupChunk, size - written, r.volumeLen - r.volumePos}));
        chunk.assign(static_cast<std::size_t>(n), '\0');
        long got = 0;
        // volumePos counts from 0 while file positions in Get count from 1, hence the added one.
        int st = basic::Get(volumeFileNo, r.volumePos + 1, chunk, &got);
        if (st == 0 && got != n) st = basic::kErrInputPastEnd;
        r.volumePos += n;
        if (st == 0 && decision == kRestoreIt) st = basic::Put(out, 0, chunk);
        if (st != 0) {
          dropWork();  // before the report, which waits: no piece is left behind
          ProgramException("Error restoring file:" + target, st, kRestoreFileTrace);
          status = st;
        }
        written += n;
      }
      if (status != 0) break;
      if (written >= size) {
        if (decision == kRestoreIt) {
          // Closing writes out what is still buffered, so it must succeed before the work file may
          // replace the target.
          int st = basic::Close(out);
          out = 0;
          if (st != 0) {
            ProgramException("Error closing target file:" + target, st, kRestoreFileTrace);
            status = st;
            break;
          }
          status = compressed ? FinishCompressed(work, folder, bg, stamp, entities, states)
                              : PlaceFile(work, target, stamp);
          if (status != 0) break;
        }
        // Finds the next header: in this volume if data remains, otherwise as the first block of
        // the next volume. After the last volume got stays false, which tells the caller that the
        // set is finished.
        bool got = false;
        if (r.volumePos < r.volumeLen) {
          status = ReadNextBlock(volumeFileNo, block, got);
        } else if (volume < control.volumes) {
          OpenCloseRsInFile(path, volume, block, volumeFileNo, 1);
          ++volume;
          status = InsertRsDisk(volume, path, drive);
          if (status == 0) status = OpenCloseRsInFile(path, volume, block, volumeFileNo, 0);
          got = status == 0;
        }
        r.blockValid = got;
        break;
      }
      if (r.volumePos >= r.volumeLen) {
        if (volume >= control.volumes) {  // the set ends inside the file: a volume cut short
          dropWork();
          ProgramException("Error restoring file:" + target, basic::kErrInputPastEnd, kRestoreFileTrace);
          status = basic::kErrInputPastEnd;
          break;
        }
        OpenCloseRsInFile(path, volume, block, volumeFileNo, 1);
        ++volume;
        status = InsertRsDisk(volume, path, drive);
        if (status == 0) status = OpenCloseRsInFile(path, volume, block, volumeFileNo, 0);
        if (status != 0) {
          dropWork();
          break;
        }
        // The new volume must go on with the same file: after part 1 comes part 2, with equal name
        // and total size. This catches a wrong or misordered disk before its data is joined on.
        if (block.part != part + 1 || RTrimBlanks(block.name) != shown || block.size != size) {
          dropWork();
          ProgramException("Error restoring file:" + target, basic::kErrBadRecordNumber, kRestoreFileTrace);
          status = basic::kErrBadRecordNumber;
          break;
        }
        part = block.part;
        continue;
      }
      // The target drive is full.
      dropWork();
      MessageBoxStyle style;
      int top = 0, bottom = 0, left = 0, right = 0;
      MessageBox("Insufficient Disk space on disk drive " + tdrive +
                     "|to complete restore.  Make more space available on drive, or|restore to a different disk.  "
                     "Files that have been restored|remain on your disk but are not a unified set|and may produce "
                     "errors if used.",
                 style, top, bottom, left, right, "OK", "", "");
      status = -1;
    }
    if (status != 0) dropWork();
    // Removing a directory works only when it is empty; by now the work file has been moved to its
    // target or deleted.
    if (decision == kRestoreIt) dos::RemoveDir(folder);
  });
}

// Loads one entity's profile from the first line of its backup text into the entity database.
// Errors are shown but the result is always 0, and the text file is deleted whether or not the
// update worked.
int RestEntProfile(const std::string& entity, const std::string& group) {
  Guarded(kProfileProc, [&](int&) {
    StatusMessage("Restoring Entity Profile - " + entity);
    const std::string file = PrintDir() + entity + group + "PR.BKP";
    int fileNo = basic::FreeFile();
    int st = basic::Open(file, fileNo, basic::Mode::Input, basic::Access::Read, basic::Share::Shared);
    if (st != 0) {
      ProgramException("Error Opening Backup Entity Profile " + file, st, kProfileProc);
    } else {
      std::string line;
      st = basic::LineInput(fileNo, line);
      if (st == 0) {
        std::string rec(kEntityRecLen, ' ');
        rec.replace(0, 3, (entity + "   ").substr(0, 3));
        st = GetEntity(rec);
        // An unknown entity is first added as a blank record holding only its key, so that the
        // update below has a record to change.
        if (st == kStatusKeyNotFound) {
          rec.assign(kEntityRecLen, ' ');
          rec.replace(0, 3, (entity + "   ").substr(0, 3));
          st = AddEntity(rec);
        }
        if (st == 0) {
          EntityRecordFromProfileLine(line, rec);
          st = UpdateEntity(rec);
        }
        // The system control fields hold copies of the current entity's data, so they are
        // refreshed when that entity is the one restored.
        if (st == 0 && RTrimBlanks(entity) == RTrimBlanks(Cur())) {
          // Offset 139 is left out, so 12-3456789 in the record is stored as 123456789.
          SetSysCtlFld(kFldEntityFedId, rec.substr(137, 2) + rec.substr(140, 7), "");
          SetSysCtlFld(kFldEntityStatusText, rec.substr(124, 10), "");
          SetSysCtlFld(kFldEntityStatusTextTail, rec.substr(134, 3), "W");
        }
      }
      if (st != 0) ProgramException("Error Processing Backup Entity Profile", st, kProfileProc);
    }
    basic::Close(fileNo);
    basic::Kill(file);
  });
  return 0;
}

// Writes one text line for each entity. Any nonzero status from the database ends the loop, and
// the result is 0 even when the file cannot be opened.
int WriteEntProfileFile() {
  int fileNo = basic::FreeFile();
  if (basic::Open(PrintDir() + "ENTPROF.DAT", fileNo, basic::Mode::Output) != 0) return 0;
  std::string rec(kEntityRecLen, ' ');
  int st = GetFirstEntity(rec);
  while (st == 0) {
    basic::PrintLine(fileNo, EntityProfileLine(rec));
    st = GetNextEntity(rec);
  }
  basic::Close(fileNo);
  return 0;
}
