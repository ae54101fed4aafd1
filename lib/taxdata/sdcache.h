// Screen definitions of the federal screens kept in named expanded-memory stores, so that the
// next program of the workstation takes them from there instead of the screen-definition file.
//
// A store is one 16 KB page: a free-byte count at offset 0, then entries (106-byte screen header
// followed by 27 bytes per field definition). Store 0 also holds the cache directory at offsets
// 2-801: per screen 1-200 (store number, offset), offset 0 = not cached. Beside its page store 0
// records which screen-definition file the entries came from; after that file changes the
// entries are dropped.
#pragma once
#include <string>
#include <vector>

#include "lib/taxdata/records.h"

constexpr int kEmsBadMapping = 20005;
constexpr int kEmsBadOffset = 20006;
constexpr int kSdfStoreFree = 16382;      // free bytes of a new page
constexpr int kSdfDirectoryFree = 15582;  // free bytes of a new store 0
constexpr int kSdfDirectoryScreens = 200;

void ResetSdfCacheState();

// Store names: "LWSDF" / "LWBEW" + the workstation id (at least two characters, blank-padded)
// + the character of code n.
std::string EmsHandleName(int n);
std::string BEStoreName(int n);
// Existing stores of both kinds, each counted from 0 while the next name exists.
int CountEmsStores();

// Opens the cache once per run: finds or creates store 0 and reads its directory. sourceStamp
// identifies the screen-definition file (at most 64 bytes); a store 0 built from another stamp
// is emptied.
// Returns whether the cache is usable; failures (and an empty stamp) only leave it unused.
bool OpenSdfCache(const std::string& sourceStamp);
bool SdfCacheReady();
bool SdfCacheTried();  // the open was tried this run
// The directory entry of a screen: false when it is not cached (or the cache is not ready).
bool SdfCacheLookup(int screenNo, int& store, int& offset);
// Enters a stored screen and writes the directory back into store 0.
void SdfCacheEnter(int screenNo, int store, int offset);

// Restores a cached screen: the header, and for kinds 2 and 3 the field definitions.
int GetSDFFromEMS(ScreenHeader& header, std::vector<FieldDef>& fields, int store, int offset,
                  int kind);
// Stores a loaded screen; offset 0 when it was not stored. Always 0.
int StoreSDFToEMS(const ScreenHeader& header, const std::vector<FieldDef>& fields, int& store,
                  int& offset);

// count 8-byte definitions from 80 bytes into record as field definitions; a clear flag bit
// leaves its word untouched. false when the record does not hold them all.
bool ExpandFieldDefs(int count, const std::string& record, std::vector<FieldDef>& fields);
