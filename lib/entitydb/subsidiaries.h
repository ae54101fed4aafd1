// Subsidiary records: one per parent-child link of a structure, keyed by structure + parent
// with duplicates, so that a parent's subsidiaries come back in the order they were linked.
// A walk that descends into a subsidiary's own subsidiaries saves the file position before
// and restores it after, so that one slot serves the whole walk.
#pragma once
#include <string>

#include "lib/entitydb/records.h"

// The parent's first subsidiary; 19004 when it has none.
int GetFirstSub(const std::string& parent, const std::string& structure, std::string& sub);
// The next subsidiary; 19004 (sub unchanged) when the record read belongs to another parent or
// structure.
int GetNextSub(const std::string& parent, const std::string& structure, std::string& sub);
// Links sub under parent: the subsidiary record and the sub's parent field, in one transaction.
int AddSub(const std::string& parent, const std::string& structure, const std::string& sub);
// AddSub's two writes without a transaction of its own, for a caller whose transaction holds
// several links together: the subsidiary record, then the sub's parent field.
int LinkSub(const std::string& parent, const std::string& structure, const std::string& sub);
// Unlinks sub from parent and clears the sub's parent field.
int RemoveSub(const std::string& parent, const std::string& structure, const std::string& sub);
// buf (8 bytes): its first 4 bytes := the position of the subsidiary record last read.
int GetSubPosition(const std::string& parent, const std::string& structure,
                   const std::string& sub, std::string& buf);
// Reads the record at the position in buf's first 4 bytes into buf and sets the three
// arguments from it; the next GetNextSub continues from there.
int GetSubDirect(std::string& parent, std::string& structure, std::string& sub,
                 std::string& buf);
// 0 when (structure, parent, sub) exists, else 19004 or the read's status.
int SubExists(const std::string& parent, const std::string& structure, const std::string& sub);
// First / next record of the whole file.
int GetFirstSubRec(std::string& parent, std::string& structure, std::string& sub);
int GetNextSubRec(std::string& parent, std::string& structure, std::string& sub);
// The first record of the structure, scanning from the file's first record; the next record,
// 19004 when it belongs to another structure.
int FindFirstSubOfStructure(std::string& parent, const std::string& structure, std::string& sub);
int FindNextSubOfStructure(std::string& parent, const std::string& structure, std::string& sub);
// Deletes the record equal to rec (8 characters) among its parent's subsidiaries; 0 also when
// it is not there.
int DeleteSubRec(const std::string& rec);
