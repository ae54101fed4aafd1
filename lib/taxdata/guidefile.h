// The tax-data file of an entity (the BE file): naming and opening it, reads of guides by
// comparison operator within the guide scope, writes of guides with their values, and the
// read of the entity record. Every call returns 0 or 19000 + the record-manager status.
#pragma once
#include <string>

#include "lib/taxdata/recordbuffer.h"
#include "lib/taxdata/records.h"

void ResetGuideFileState();

// mode 0 opens, 1 closes. An empty fileName (when opening) becomes the current entity's file
// in the data directory and is returned.
int OpenBEFile(int mode, BEFileCtl& beFile, std::string& fileName, int openMode);

// Reads one guide. op: "=", "+", "-", ">", ">=", "<", "<=", "F" (first in scope), "L" (last).
// lock 1 wait lock, 2 no-wait lock. mode beginning "K" key only, "A" also the whole record
// into BERecordBuffer, anything else the 85-byte head.
int GetBEGuide(BEFileCtl& beFile, BEGuide& guide, const std::string& op, int lock,
               const std::string& mode);

// Writes BERecordBuffer under the guide: mode "U" updates the record of the last read;
// any other mode updates the guide when it exists and inserts it otherwise.
int PutBEGuide(BEFileCtl& beFile, BEGuide& guide, const std::string& mode);

// Reads an entity record (911 bytes) by operator; lock 1 wait, 2 no-wait, 5 key only.
// entity is trimmed, zero-padded to 9 digits and written back.
int GetBERecord(BEFileCtl& beFile, std::string& entity, std::string& record,
                const std::string& op, int lock);

// Reads the entity record of entity and takes its selectors.
int GetBEData(BEFileCtl& beFile, std::string& entity);
