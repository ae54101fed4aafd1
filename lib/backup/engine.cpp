/*
 * Writes a list of files into numbered archive volumes, each piece as a packed block followed by
 * its data, and ends the set with a list file and a control file. BackupFiles drives the run: it
 * asks about space, prepares the target, turns the list into jobs and passes them one by one to
 * Backup1File, which may move on to further diskettes. The volume number, byte count and copy
 * folder live in the one state that BackupEngine returns, reset at the start of each run. Status 0
 * lets the next step go on, -1 means cancelled or given up, and positive values are errors.
 */
#include "lib/backup/engine.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "lib/backup/mkdir.h"
#include "lib/system/dosfuncs.h"
#include "lib/system/guard.h"
#include "lib/system/sysctl.h"
#include "lib/system/text.h"
#include "lib/system/trace.h"
#include "lib/ui/dialogs.h"
#include "lib/ui/exception.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/basicfile.h"
#include "platform/dos/dirs.h"
#include "platform/dos/path.h"
#include "platform/keyboard/keyboard.h"
#include "platform/process/run.h"
#include "platform/screen/screen.h"

namespace {

constexpr int kStatusNoMoreFiles = 1000 + dos::kDosNoMoreFiles;
// Backup1File begins a chunk only while at least this much is free, and EstimateSpace adds it to
// the need on a fixed drive.
constexpr std::int32_t kSafetyBytes = 18432;
// Held back on the first diskette on top of kSafetyBytes, because the list and control files are
// written there at the very end.
constexpr std::int32_t kFirstDisketteReserve = 47104;
constexpr std::int32_t kLeastFree = 45056;
constexpr int kToolCopyBuffer = 4096;
constexpr char kEscChar = 27;
constexpr std::int64_t kChunksPerCall = 32;

std::string NameField(std::string name) {
  name.resize(kBlockNameWidth, ' ');
  return name;
}

std::string TraceName(const char* proc) { return std::string(kBackupModule) + "/" + proc; }

char DriveOf(const std::string& target) {
  return target.empty() ? '?' : static_cast<char>(std::toupper(static_cast<unsigned char>(target[0])));
}
bool IsDiskette(char d) { return d == 'A' || d == 'B'; }
std::string Group() { return SysCtlFld(kFldCurrentGroup).substr(0, 3); }

std::int32_t FreeOn(char d) { return DiskFreeBytes(d - 'A' + 1); }

int Ask(const std::string& text, int colourClass, const std::string& b1, const std::string& b2) {
  MessageBoxStyle style;
  style.colourClass = colourClass;
  int top = 0, bottom = 0, left = 0, right = 0;
  return MessageBox(text, style, top, bottom, left, right, b1, b2, "");
}

// The user looks at the drive before the question comes back (no wait without a person).
void PauseForDrive() {
  if (!scr::Headless()) std::this_thread::sleep_for(std::chrono::seconds(2));
}

std::string DirectoryOf(const std::string& entry, bool& ok) {
  std::size_t cut = entry.rfind('\\');
  ok = cut != std::string::npos;
  return ok ? entry.substr(0, cut + 1) : std::string();
}

// Deletes every file a pattern finds; the first failure's run-time error.
int DeleteMatching(const std::string& dir, const std::string& pattern) {
  std::vector<FindData> found;
  // A failed search counts as nothing to delete, so only a failed Kill is reported; after one, the
  // loop still tries the remaining files.
  if (FindAllFiles(dir + pattern, 0, found) != 0) return 0;
  int err = 0;
  for (const FindData& f : found) {
    std::string name = f.name.substr(0, f.name.find('\0'));
    int rc = basic::Kill(dir + name);
    if (rc != 0 && err == 0) err = rc;
  }
  return err;
}

// The probe of a drive's messages: true when the error abandons the drive.
bool DriveErrorMessage(int err, char d) {
  if (err == basic::kErrDeviceIO) ShowMessage(std::string("Device I/O error on drive ") + d);
  else if (err == 72) ShowMessage(std::string("Disk-media error on drive ") + d);
  else ShowMessage(std::string("Drive ") + d + " is not a valid drive.");
  return true;
}

bool EscWaiting() {
  std::optional<kbd::Key> k = kbd::PeekKey();
  if (!k || k->ch != kEscChar) return false;
  kbd::ReadKey();
  return true;
}

std::string NowText(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

}  // namespace

BackupEngineState& BackupEngine() {
  static BackupEngineState s;
  return s;
}

// The search calls pass no handle and so share one current search; it is run to its end here
// before a caller deletes files or searches again. An error midway is returned with the files
// found so far still in the vector.
int FindAllFiles(const std::string& spec, int attr, std::vector<FindData>& found) {
  found.clear();
  int st = FindFirst(spec, attr);
  while (st == 0) {
    FindData f;
    GetFindData(f);
    found.push_back(f);
    std::string name;
    st = FindNext(name);
  }
  if (st == kStatusNoMoreFiles && !found.empty()) return 0;
  return st;
}

// part and complete start afresh because BackupFiles reuses one block for all files; mark is not
// touched here. The size is provisional, since Backup1File replaces it with the length of the
// opened file, which can differ for a compressed copy.
void CreateFileBlock(FileBlock& block, const FindData& found, const std::string& directory) {
  block.size = static_cast<std::int32_t>(found.size);
  block.part = 1;
  block.complete = 0;
  block.attr = found.attr & 0xFF;
  block.date = found.date;
  block.time = found.time;
  block.directory = directory;
  std::string name = found.name.substr(0, found.name.find('\0'));
  block.name = name.empty() ? " " : name;
}

int EstimateSpace(const std::vector<std::string>& fileList, const std::string& target, int& count,
                  std::int32_t& bytes, int compress) {
  return Guarded(TraceName("EstimateSpace%"), [&](int& status) {
    count = 0;
    std::int64_t total = 0;
    for (const std::string& entry : fileList) {
      bool ok = false;
      DirectoryOf(entry, ok);
      if (!ok) {
        status = -1;
        break;
      }
      std::vector<FindData> found;
      FindAllFiles(entry, 0, found);
      for (const FindData& f : found) {
        ++count;
        total += f.size;
      }
    }
    // Each file adds 67 bytes, and compression is taken to divide the sum by 2.1: 10 files of
    // 1,000,000 bytes together give 1,000,670, or 476,509 compressed. The 64-bit sum is capped
    // because bytes holds only 32 bits.
    total += 67LL * count;
    if (compress) total = static_cast<std::int64_t>(static_cast<double>(total) / 2.1);
    bytes = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
    char d = DriveOf(target);
    std::string text;
    int colour = 0;
    if (!IsDiskette(d)) {
      std::int32_t free = FreeOn(d);
      // Widened first, because bytes may be INT32_MAX and the addition would overflow. Too little
      // space only changes the text and colour of the question; the user can still go on.
      if (static_cast<std::int64_t>(bytes) + kSafetyBytes <= free) {
        text = "There are" + NumText(free) + " Bytes Available on the Backup Disk.";
      } else {
        TraceBeep();
        colour = 5;
        text = "There are only" + NumText(free) + " Bytes Available on the Backup Disk.";
      }
    } else {
      // The added 1 covers the diskette that is only partly filled: 476,509 bytes give 1 + 1 = 2
      // small or 0 + 1 = 1 large.
      long small = bytes / 344064 + 1, large = bytes / 711680 + 1;
      text = "Please Ensure You Have Enough Diskettes to Complete the Backup.|(approx." +
             NumText(small) + " 360KB Diskettes or" + NumText(large) + " 720KB Diskettes)";
    }
    int choice = Ask("The Backup Archive File Will Contain" + NumText(count) + " Files|and Require" +
                         NumText(bytes) + " Bytes.||" + text,
                     colour, "OK", "Cancel");
    if (choice == 2) status = -1;
  });
}

// Each continue in the loop asks for the disk again, so the user can change it; a return ends the
// wait, with status 0 when the disk is ready.
int InsertBkDisk(int volume, const std::string& target) {
  return Guarded(TraceName("InsertBkDisk%"), [&](int& status) {
    char d = DriveOf(target);
    std::string group = Group();
    std::string prompt = IsDiskette(d)
                             ? "Insert blank formatted diskette #" + NumText(volume) + "|into drive " + d + "."
                             : std::string("OK to start backup on drive ") + d + "?";
    for (;;) {
      PauseForDrive();
      if (Ask(prompt, 0, "OK", "Cancel") != 1) {
        status = -1;
        return;
      }
      if (volume > 1) {
        std::vector<FindData> found;
        int err = SearchError(FindAllFiles(target + "PNB??" + group, 0, found));
        // A blank diskette has no backup directory yet: that is no fault of the drive.
        if (err == basic::kErrPathNotFound) err = 0;
        // A drive that is not ready is let through here; when its free space then reads 0, the
        // root search further down recognises it and asks again.
        if (err != 0 && err != basic::kErrDiskNotReady) {
          DriveErrorMessage(err, d);
          status = -1;
          return;
        }
      }
      if (volume == 1 && basic::FileExists(target + ControlFileName(group))) {
        TraceBeep();
        // The buttons are the other way round here: Cancel is 1 and leads back to the first
        // question, Continue is 2 and deletes the old set.
        if (Ask("A backup has already been|done to this disk!", 5, "Cancel", "Continue") != 2) continue;
        if (DeleteMatching(target, "PNB??" + group + ".???") == basic::kErrPermissionDenied) {
          ShowMessage("Disk Write protected or Insufficient Rights");
          continue;
        }
      }
      // This also clears later diskettes and sets that have no control file. It comes before the
      // space is measured, so that room held by old archive files counts as free.
      DeleteMatching(target, "PNB??" + group + ".???");
      std::int32_t free = FreeOn(d);
      if (free == 0) {
        std::vector<FindData> found;
        int err = SearchError(FindAllFiles(std::string(1, d) + ":\\*.*", 0, found));
        if (err == basic::kErrDiskNotReady) {
          TraceBeep();
          continue;
        }
        if (err != 0) {
          DriveErrorMessage(err, d);
          status = -1;
          return;
        }
      }
      if (free < kLeastFree) {
        ShowMessage(std::string("Insufficient disk space to backup on drive ") + d + ".");
        if (IsDiskette(d)) continue;
        status = -1;
        return;
      }
      if (target.size() > 3) {
        int st = MakeDirectory(target, 1);
        if (st == basic::kErrPermissionDenied) continue;
        status = st;
      }
      return;
    }
  });
}

int OpenCloseBkInFile(const FileBlock& block, int& fileNo, int action, const std::string& path) {
  // A path given by the caller replaces the block's own name, which for a compressed file names
  // the archive entry and not the copy on disk.
  std::string name = path.empty() ? RTrimBlanks(block.directory) + RTrimBlanks(block.name) : path;
  int status = Guarded(TraceName("OpenCloseBkInFile%"), [&](int& st) {
    if (action == 0) {
      fileNo = basic::FreeFile();
      st = basic::Open(name, fileNo, basic::Mode::Binary, basic::Access::Read, basic::Share::Shared);
      if (st != 0) fileNo = 0;
    } else {
      st = basic::Close(fileNo);
      fileNo = 0;
    }
  });
  if (status != 0) {
    ProgramException("Error opening/closing source file:" + name + NumText(fileNo), status,
                     TraceName("OpenCloseBkInFile%"));
  }
  return status;
}

int OpenCloseBkOutFile(int& fileNo, const std::string& target, int volume, int action) {
  std::string name = target + VolumeName(volume, Group());
  int status = Guarded(TraceName("OpenCloseBkOutFile%"), [&](int& st) {
    if (action == 0) {
      fileNo = basic::FreeFile();
      // A volume is reopened for every piece added to it, so its existing contents must survive
      // the open; Backup1File then finds the end itself.
      st = basic::Open(name, fileNo, basic::Mode::Binary, basic::Access::ReadWrite,
                       basic::Share::Exclusive);
      if (st != 0) fileNo = 0;
    } else {
      st = basic::Close(fileNo);
      fileNo = 0;
    }
  });
  if (status != 0) {
    ProgramException("Error opening/closing target file:" + name + NumText(fileNo), status,
                     TraceName("OpenCloseBkOutFile%"));
  }
  return status;
}

int Backup1File(FileBlock& block, int inFile, int& volume, const std::string& target, int compress) {
  const std::string trace = TraceName("Backup1File%");
  int status = 0;
  char d = DriveOf(target);
  std::int64_t reserve = IsDiskette(d) && volume == 1 ? kFirstDisketteReserve : 0;
  // Bytes stored by earlier pieces; written counts the current piece alone, so done + written is
  // the progress through the file.
  std::int64_t done = 0;
  std::string buffer;
  // The length is taken once, at the open: every piece's block claims the same size, and
  // a file that changes meanwhile is backed up as it stood (or, cut short, as far as it went).
  long length = 0;
  status = basic::Lof(inFile, length);
  (void)compress;
  if (status == 0) {
    block.size = static_cast<std::int32_t>(length);
  }
  while (status == 0 && block.complete == 0) {
    std::int64_t free = FreeOn(d);
    int outFile = 0;
    long position = 0;
    status = OpenCloseBkOutFile(outFile, target, volume, 0);
    if (status != 0) return status;
    status = Guarded(trace, [&](int& st) {
      long end = 0;
      st = basic::Lof(outFile, end);
      // File positions start at 1, so a volume of 5,000 bytes gets the block at 5,001. The
      // position is kept to rewrite that block once the file is complete.
      position = end + 1;
      if (st == 0) st = basic::Put(outFile, position, PackFileBlock(block));
    });
    std::int64_t written = 0;
    bool shortRead = false;
    while (status == 0 && written < length && done + written < length &&
           free - written - reserve - kSafetyBytes >= 0) {
      // Whole chunks go several at a time where the space measured allows each of them (the
      // piece still ends between chunks); fewer calls, the same bytes.
      std::int64_t room = (free - written - reserve - kSafetyBytes) / kBackupChunk + 1;
      // With a margin of 2.5 chunks, room is 2 + 1 = 3, the same as writing singly: chunks start
      // at margins 2.5, 1.5 and 0.5, and none at -0.5. The smallest of room, 32 chunks and the
      // rest of the file is read.
      std::int64_t want = std::min<std::int64_t>(std::min<std::int64_t>(room, kChunksPerCall) * kBackupChunk,
                                                 length - done - written);
      buffer.assign(static_cast<std::size_t>(want), '\0');
      long got = 0;
      // Position 0 continues after the previous read; inFile stays open across diskettes, so the
      // next piece goes on at the right byte.
      status = basic::Get(inFile, 0, buffer, &got);
      if (status == 0 && got < want) {
        shortRead = true;
        buffer.resize(static_cast<std::size_t>(got));
      }
      if (status == 0 && !buffer.empty()) status = basic::Put(outFile, 0, buffer);
      written += static_cast<std::int64_t>(buffer.size());
      if (shortRead) break;
    }
    if (status == 0 && shortRead) {
      // In part 1 no other block claims the old size, and cutting length makes the test below
      // finish the file. From part 2 on, blocks on earlier diskettes already claim it, so the run
      // fails.
      if (block.part == 1) {
        // The file shrank: its block must not claim the bytes it no longer has.
        length = static_cast<long>(done + written);
        block.size = static_cast<std::int32_t>(length);
      } else {
        status = basic::kErrInputPastEnd;
      }
    }
    if (status != 0) {
      ProgramException("Error backing up file", status, trace);
      OpenCloseBkOutFile(outFile, target, volume, 1);
      return status;
    }
    if (done + written >= length) {
      // The provisional block is overwritten in place, now with complete -1 and any corrected
      // size. A length of 0 gets here without reading, leaving only a block.
      block.complete = -1;
      status = basic::Put(outFile, position, PackFileBlock(block));
      int cst = OpenCloseBkOutFile(outFile, target, volume, 1);
      if (status == 0) status = cst;
    } else if (IsDiskette(d)) {
      status = OpenCloseBkOutFile(outFile, target, volume, 1);
      // If 700,000 of 1,000,000 bytes fit here, done becomes 700,000 and part 2 holds the other
      // 300,000, both blocks giving the size 1,000,000. volume is a reference, so the caller's
      // next file starts on the new diskette.
      block.part = static_cast<std::int16_t>(block.part + 1);
      ++volume;
      BackupEngine().volume = volume;
      if (status == 0) status = InsertBkDisk(volume, target);
      done += written;
      reserve = 0;
      StatusMessage(std::string(1, kEscChar) + "Backing up " + block.directory + NameField(block.name));
    } else {
      OpenCloseBkOutFile(outFile, target, volume, 1);
      ShowMessage(std::string("Insufficient Disk space on drive ") + d +
                  " to complete backup.|Make more space available on drive, or backup on diskette.");
      basic::Kill(target + VolumeName(volume, Group()));
      status = -1;
    }
    // A status of -1 follows a cancel or a message the user has already seen, so only positive
    // values are reported.
    if (status > 0) ProgramException("Error closing backup file", status, trace);
  }
  return status;
}

int CreateBackupBlock(const BackupControlRecord& control, const std::vector<std::string>& fileList,
                      const std::string& target) {
  const std::string trace = TraceName("CreateBackupBlock%");
  std::string group = Group();
  char d = DriveOf(target);
  // The list and control files belong on the first diskette, so after several volumes the user
  // must put it back; it is recognised by its archive file.
  if (BackupEngine().volume > 1 && IsDiskette(d)) {
    while (!basic::FileExists(target + VolumeName(1, group))) {
      TraceBeep();
      if (Ask("Completing backup. Please insert the first|diskette of the backup set again.", 0,
              "OK", "Cancel") != 1)
        return -1;
    }
  }
  auto write = [&](const std::string& name, const std::string& bytes, const std::string& what) {
    int fileNo = basic::FreeFile();
    int st = Guarded(trace, [&](int& s) {
      // A binary open keeps old contents, so the old file is deleted first, or a shorter new one
      // would leave its tail behind. The first error is the one returned.
      basic::Kill(target + name);
      s = basic::Open(target + name, fileNo, basic::Mode::Binary, basic::Access::Write);
      if (s == 0) s = basic::Put(fileNo, 1, bytes);
      int c = basic::Close(fileNo);
      if (s == 0) s = c;
    });
    if (st != 0) ProgramException(what + target + name + NumText(fileNo), st, trace);
    return st;
  };
  // The control file comes last because InsertBkDisk takes its presence as the sign of an earlier
  // backup; if the list file fails, it is not written.
  int st = write(ListFileName(group), ListFileText(fileList), "Error creating backup list file:");
  if (st == 0) st = write(ControlFileName(group), PackControlRecord(control), "Error creating backup control file:");
  return st;
}

int BackupFiles(const std::vector<std::string>& fileList, std::string& target,
                const std::string& title, int compress) {
  BackupEngineState& e = BackupEngine();
  e = BackupEngineState{};
  e.compress = compress != 0;
  target = UpperAscii(RTrimBlanks(target));
  if (target.empty() || target.back() != '\\') target += '\\';
  char d = DriveOf(target);
  int count = 0;
  int status = EstimateSpace(fileList, target, count, e.estimate, compress);
  if (status == 0) status = InsertBkDisk(1, target);
  if (status == 0) {
    std::string buffer(kToolCopyBuffer, '\0');
    int stage = 0;
    if (compress) CopyFile(SysDir() + kDecompressorName, std::string(1, d) + ":\\" + kDecompressorName, buffer, stage);
    CopyFile(SysDir() + kRestoreToolName, std::string(1, d) + ":\\" + kRestoreToolName, buffer, stage);
    if (compress) {
      // Compressed copies are made in a folder of this workstation's own, never beside the
      // data, so no group file of the copy's name can be overwritten or taken for it.
      std::string dir = WorkDir() + "WKBK" + EnvText("WSID");
      status = MakeDirectory(dir, 1);
      if (status == 0) e.copyDir = dir + "\\";
    }
  }
  // The files of every entry, in list order; an entry whose search failed ends the list with
  // its status (nothing matching a pattern only ends that entry).
  struct Job {
    std::string directory;
    FindData found;
    int status = 0;
  };
  std::vector<Job> jobs;
  for (std::size_t i = 0; i < fileList.size() && status == 0; ++i) {
    Job job;
    bool ok = false;
    job.directory = DirectoryOf(fileList[i], ok);
    std::vector<FindData> found;
    if (!ok) {
      job.status = -1;
    } else if (job.directory.size() > static_cast<std::size_t>(kBlockDirWidth)) {
      // The block would name another directory than the file's: the restore would put the
      // file in the wrong place. The set is not finished.
      job.status = basic::kErrBadFileName;
    } else {
      // A listed file that is gone stops the run: a set without a file it lists is no set.
      job.status = FindAllFiles(fileList[i], 0, found);
      if (job.status == kStatusNoMoreFiles) continue;
    }
    // The failed entry is queued as the last job: files found before it are still copied, then the
    // main loop takes over its status and no control file is written.
    if (job.status != 0) {
      jobs.push_back(job);
      break;
    }
    for (const FindData& f : found) jobs.push_back(Job{job.directory, f, 0});
  }
  // Compression runs one file ahead of the copying, each copy under a name of its own in the
  // private folder (two sources of one base name never meet there).
  struct Compression {
    int pid = 0;
    std::string copy;
  };
  std::vector<Compression> compressions(jobs.size());
  // Empty files and RESTORE.FIL get no block and are not counted in the control record, yet the
  // run goes on past them.
  auto archivable = [&](std::size_t k) {
    const FindData& f = jobs[k].found;
    std::string name = f.name.substr(0, f.name.find('\0'));
    return jobs[k].status == 0 && f.size > 0 &&
           (compress ? CompressedName(name) : name) != "RESTORE.FIL";
  };
  auto startCompression = [&](std::size_t k) {
    // A copy name already set means this job was started earlier, and k may be one past the end,
    // so callers need not check either.
    if (!compress || e.copyDir.empty() || k >= jobs.size() || !compressions[k].copy.empty() || !archivable(k))
      return;
    Compression& c = compressions[k];
    c.copy = e.copyDir + "F" + std::to_string(k) + ".FIL";
    basic::Kill(c.copy);  // a copy left by an interrupted run
    const FindData& f = jobs[k].found;
    std::string source = jobs[k].directory + f.name.substr(0, f.name.find('\0'));
    // A failed start keeps the copy's name but no pid; opening the missing copy then stops the run
    // with an error.
    if (proc::StartChildTo(SysDir() + kCompressorName, {c.copy, "-u", source}, "compres.out", c.pid) != 0)
      c.pid = 0;
  };
  auto waitCompression = [&](std::size_t k) {
    // Clearing pid makes a second wait on the same job do nothing, which the clean-up at the end
    // of the run relies on.
    int exitCode = 0;
    if (compressions[k].pid != 0) proc::WaitChild(compressions[k].pid, exitCode);
    compressions[k].pid = 0;
  };
  FileBlock block;
  for (std::size_t k = 0; k < jobs.size() && status == 0; ++k) {
    if (jobs[k].status != 0) {
      status = jobs[k].status;
      if (status == basic::kErrBadFileName) ProgramException("Error backing up file", status, TraceName("Backup1File%"));
      break;
    }
    const std::string& directory = jobs[k].directory;
    CreateFileBlock(block, jobs[k].found, directory);
    std::string ownName = RTrimBlanks(block.name);
    if (compress) {
      block.mark = '*';
      block.name = CompressedName(ownName);
    }
    StatusMessage(std::string(1, kEscChar) + "Backing up " + directory + NameField(block.name));
    long pct = e.estimate > 0 ? static_cast<long>(static_cast<double>(e.control.bytes) / e.estimate * 100) : 0;
    StatusRightMessage("Backup" + NumText(pct) + "% Completed");
    bool archived = archivable(k);
    if (archived) {
      std::string copy;
      if (compress) {
        // When the previous job was archived, this one was started during it and the first call
        // does nothing. The next job is started before the wait, so it compresses while this one
        // is written.
        startCompression(k);
        startCompression(k + 1);
        waitCompression(k);
        copy = compressions[k].copy;
        if (copy.empty()) copy = e.copyDir + block.name;  // no private folder: the open fails
      }
      int inFile = 0;
      status = OpenCloseBkInFile(block, inFile, 0, copy);
      if (status == 0) {
        status = Backup1File(block, inFile, e.volume, target, compress);
        int cst = OpenCloseBkInFile(block, inFile, 1, copy);
        if (status == 0) status = cst;
      }
      if (!compressions[k].copy.empty()) basic::Kill(compressions[k].copy);
    }
    if (status == 0 && archived) {
      e.control.bytes += block.size;
      e.control.files = static_cast<std::int16_t>(e.control.files + 1);
    }
    // Esc is looked at between files only, so it does not cut a file off in the middle.
    if (status == 0 && EscWaiting() && AskYesNo("Abort Backup?", "YN", "N") == "Y") status = -1;
  }
  // A run that stopped early leaves no compression running and no copy behind.
  for (std::size_t k = 0; k < compressions.size(); ++k) {
    // The wait comes before the delete because a running compressor may still be writing its copy,
    // and the folder can be removed only when empty.
    waitCompression(k);
    if (!compressions[k].copy.empty()) basic::Kill(compressions[k].copy);
  }
  if (!e.copyDir.empty()) {
    dos::RemoveDir(e.copyDir.substr(0, e.copyDir.size() - 1));
  }
  if (status == 0) {
    StatusMessage("Completing Backup");
    e.control.title = title;
    e.control.date = NowText("%m-%d-%Y");
    e.control.time = NowText("%H:%M:%S");
    e.control.volumes = static_cast<std::int16_t>(e.volume);
    status = CreateBackupBlock(e.control, fileList, target);
    if (status == 0) StatusMessage("Backup Complete");
  }
  return status;
}
