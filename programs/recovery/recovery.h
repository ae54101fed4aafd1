// RECOVERY: reads a backup set written by SAFEKEEP from a diskette or fixed drive back into
// the current group (the whole group, chosen entities, or one backed-up entity in place of the
// current one), then the entity profiles and ENTPROF.DAT.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lib/backup/setformat.h"
#include "lib/install/installlog.h"
#include "lib/ui/formedit.h"
#include "lib/ui/picklist.h"

constexpr char kRecoveryModule[] = "Recovery";

// RestoreOptions: which classes come back and how.
struct RestoreOptions {
  bool group = false, fedmove = false, fedTax = false, fedHistory = false, fedPrint = false,
       vzp = false, stateTax = false, stateHistory = false, statePrint = false, xrp = false,
       entityReplace = false, entityProfile = false, groupAndState = false, altCode = false;
};

// The program-wide values of one run.
struct RecoveryState {
  ManagerDrives drives;
  RestoreOptions options;
  // The chosen set's names.
  std::string listName, controlName, volumeName;
  // Where the target rules put files: the group directory (GID), the data directories.
  std::string groupDirectory, fedDirectory, stateDirectory;
  ListControl entityList;  // the restore entity list
  // The open volume: how far it is read and its length.
  long volumePos = 0, volumeLen = 0;
  bool blockValid = false;  // the block in hand is one read from the set, not used yet
  bool failed = false;      // a restore that did not finish whole (the exit code tells)
};
RecoveryState& Recovery();

int GetManDrives();
int RestoreScreen();
int RestoreFiles(const std::string& drive);
int GetBackupGroup(const std::string& path);
int InsertRsDisk(int& volume, const std::string& path, const std::string& drive);
int GetBackupBlock(BackupControlRecord& control, std::vector<std::string>& list, const std::string& path);
int OpenCloseRsInFile(const std::string& path, int volume, FileBlock& block, int& fileNo, int action);
// The next block of the open volume into block: false at the volume's end or on a damaged one.
int ReadNextBlock(int fileNo, FileBlock& block, bool& got);

void RecoveryFieldExit(const std::string& formId, std::vector<FieldPosition>& positions,
                       std::vector<std::string>& values, std::vector<std::string>& pictures,
                       int& key, int& field, int& status);
void RecoveryFormAccept(const std::string& formId, std::vector<FieldPosition>& positions,
                        std::vector<std::string>& values, std::vector<std::string>& pictures,
                        int& key, int& field, int& status);
