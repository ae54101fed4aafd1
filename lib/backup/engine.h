// The backup engine: copies a list of files into the archive volumes of a backup set on a
// diskette drive or a fixed drive, splitting a file across diskettes when one fills, optionally
// compressing each file first with the outside compressor, and finishes the set with its
// control file and list file (lib/backup/setformat.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lib/backup/setformat.h"
#include "lib/system/filesearch.h"

constexpr char kBackupModule[] = "LWGNBKUP";
constexpr char kCompressorName[] = "LWULCMPR.EXE";
constexpr char kDecompressorName[] = "LWFSLOAD.EXE";
constexpr char kRestoreToolName[] = "LWULREST.EXE";
constexpr char kBackupDir[] = ":\\VORNEX\\BACKUP\\";

// The state of one run.
struct BackupEngineState {
  int volume = 1;
  BackupControlRecord control;
  std::int32_t estimate = 0;
  bool compress = false;
  std::string copyDir;  // where the compressed copies are made (a private work folder)
};
BackupEngineState& BackupEngine();

// The whole run. fileList: full paths (wildcards allowed); target (in/out): the backup
// directory, upper-cased and given its "\" here. 0 when the set is complete, -1 cancelled,
// aborted or a fixed drive full, otherwise the status that stopped it.
int BackupFiles(const std::vector<std::string>& fileList, std::string& target,
                const std::string& title, int compress);
int EstimateSpace(const std::vector<std::string>& fileList, const std::string& target, int& count,
                  std::int32_t& bytes, int compress);
int InsertBkDisk(int volume, const std::string& target);
int Backup1File(FileBlock& block, int inFile, int& volume, const std::string& target, int compress);
void CreateFileBlock(FileBlock& block, const FindData& found, const std::string& directory);
int CreateBackupBlock(const BackupControlRecord& control, const std::vector<std::string>& fileList,
                      const std::string& target);
// action 0 opens the file of the block (or, for a compressed block, path), else closes.
int OpenCloseBkInFile(const FileBlock& block, int& fileNo, int action, const std::string& path = "");
int OpenCloseBkOutFile(int& fileNo, const std::string& target, int volume, int action);

// Every file a search for spec (attribute mask attr) finds: 0, or the search's status
// (1018 when nothing matched).
int FindAllFiles(const std::string& spec, int attr, std::vector<FindData>& found);
