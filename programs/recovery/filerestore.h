// The restore of one file of a backup set: where it goes back (the target rules), its data
// copied out of the volumes (continuing on the next volume when the file was split), its date,
// time and attributes, and for a compressed set the installed decompressor; and afterwards the
// entity profiles read back into the entity file and ENTPROF.DAT written anew.
//
// A set is outside input: a block name that is not a plain DOS file name is skipped and never
// written, and a file only ever lands in the group, federal or state data directory of the
// rules. Every file is written under a work name in a private folder beside its target and
// put in the target's place only when it is whole, so a failure or a kill keeps the old file.
#pragma once
#include <cstdint>
#include <string>

#include "lib/backup/setformat.h"

// Decisions of the target rules.
constexpr int kRestoreIt = 0;
constexpr int kSkipIt = -2;

// A name as DOS writes it in one directory: base and extension within 8.3, no separator,
// drive, wildcard, control character or device name.
bool PlainDosFileName(const std::string& name);

int ResolveRestoreTarget(const std::string& backupGroup, const std::string& directory,
                         const std::string& name, std::string& targetDirectory,
                         std::string& targetName, const std::string& entities,
                         const std::string& states);

int RestoreFile(const std::string& path, int& volume, FileBlock& block, const std::string& drive,
                int& volumeFileNo, const BackupControlRecord& control, std::int32_t bytesSoFar,
                const std::string& entities, const std::string& states);

int RestEntProfile(const std::string& entity, const std::string& group);
int WriteEntProfileFile();
