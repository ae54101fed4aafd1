// SAFEKEEP: backs up the current group's files and, for the chosen entities, their files in
// ten classes, through the backup engine (lib/backup/engine.h).
#pragma once
#include <string>
#include <vector>

#include "lib/install/installlog.h"
#include "lib/ui/formedit.h"

constexpr char kSafekeepModule[] = "Safekeep";

// The program-wide values of one run.
struct SafekeepState {
  ManagerDrives drives;  // of the return managers (INSTALL.LOG, "" not installed) and the product
  std::string altCodeFiles;  // alternate-code file names added, each followed by ","
  std::string options;       // BackupOptions: 11 flags "Y"/"N"
  // The backup file list, in code (name) order, a name's entries in the order added.
  struct Entry {
    std::string code;       // file name
    std::string directory;  // with drive and trailing "\"
  };
  std::vector<Entry> list;
  std::vector<std::string> files;  // the backup file array
};
SafekeepState& Safekeep();

int GetManDrives();
int BackupScreen();
int SelectEntityFiles(const std::string& entity, const std::string& group, std::string& options);
int AddFilesToList(const std::string& directory, const std::string& pattern);
int BuildBackupFileArray();
int BkupEntProfile(const std::string& entity, const std::string& group);
int GetAltCodeFile(const std::string& directory, const std::string& entity, const std::string& group);
// The federal ("HN") or state ("JR") data directory of the current group.
std::string DataDirectoryOf(const std::string& which);

// The form hooks.
void SafekeepFieldExit(const std::string& formId, std::vector<FieldPosition>& positions,
                       std::vector<std::string>& values, std::vector<std::string>& pictures,
                       int& key, int& field, int& status);
void SafekeepFormAccept(const std::string& formId, std::vector<FieldPosition>& positions,
                        std::vector<std::string>& values, std::vector<std::string>& pictures,
                        int& key, int& field, int& status);
