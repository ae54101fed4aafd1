// The batch table dbbchrec.btv of the group directory: one record per multi-calc group header
// (sequence "000") and per request, the table's creation from the product directory's template,
// and the reservation of a group by a workstation through its header.
#pragma once
#include <string>

constexpr int kBatchRecordLen = 93;
constexpr int kBatchKeyLen = 8;  // code, manager, sequence
constexpr const char* kBatchTableName = "dbbchrec.btv";
constexpr const char* kBatchHeaderSeq = "000";

// Field offsets and widths of a batch record.
constexpr int kBatchCodePos = 0, kBatchCodeLen = 3;
constexpr int kBatchMgrPos = 3, kBatchMgrLen = 2;
constexpr int kBatchSeqPos = 5, kBatchSeqLen = 3;
constexpr int kBatchEntityPos = 8, kBatchEntityLen = 3;  // header: the holding station
constexpr int kBatchStatePos = 11, kBatchStateLen = 2;
constexpr int kBatchTextPos = 13, kBatchTextLen = 80;

// A 93-byte record from its fields (each cut or blank-padded to its width).
std::string BatchRecord(const std::string& code, const std::string& manager,
                        const std::string& sequence, const std::string& entity,
                        const std::string& state, const std::string& text);
// The first 8 bytes of a code and manager with the header sequence.
std::string BatchHeaderKey(const std::string& code, const std::string& manager);

// The table's DOS name in the group directory (GID) and its template in the product
// directory (QVP).
std::string BatchTablePath();
std::string BatchTemplatePath();

// Every operation returns 0 or 19000 + the record-manager status. rec is a batch record
// buffer in and out (grown to 93 bytes); the key is its first 8 bytes.
int OpenBatchFile(int& slot);
int CloseBatchFile(int& slot);
int GetEqualBatch(int& slot, std::string& rec);
int GetFirstBatch(int& slot, std::string& rec);
int GetLastBatch(int& slot, std::string& rec);
int GetNextBatch(int& slot, std::string& rec);
int GetPrevBatch(int& slot, std::string& rec);
int InsertBatch(int& slot, const std::string& rec);
int UpdateBatch(int& slot, const std::string& rec);
int DeleteBatch(int& slot, const std::string& rec);

// Maintenance scans on a slot of their own.
int DeleteEntityBatches(const std::string& entity);
int ClearBatchLocks();

// Opens the table; when it does not exist yet it is copied from the template first and opened
// again (a failed copy shows as the second open's status).
int OpenBatchTable(int& slot);

// Deletes a group: its header and every request under the code and manager, all or nothing.
int DeleteBatchGroup(int& slot, const std::string& code, const std::string& manager);

// Takes a group for station (field 21): 0 when the header was free or already this station's
// (the holder is then the station), -1 when another station holds it (holder := its id), or a
// status. The read, the test and the write are one step: two stations racing for a free group
// never both get it.
int TakeBatchGroup(int& slot, const std::string& code, const std::string& manager,
                   const std::string& station, std::string& holder);
// Gives a group back: holder and the header's state field blanked.
int ReleaseBatchGroup(int& slot, const std::string& code, const std::string& manager);
// The module name ("QVDBBTCH") for trace lines.
const char* BatchTableModule();
// The text shown to a station refused a group.
std::string GroupInUseMessage(const std::string& holder);
