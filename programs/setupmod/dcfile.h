// A manager's state/module list file: 6 bytes kept as they are, 60 state codes of 2 characters,
// 60 state names of 20, then module entries of 39 bytes (id 4, name 35). A new file is 1326
// blanks. The writers keep the used state slots first and sorted by code, and drop entries
// whose code or id is blank.
//
// Files are numbers of the DOS-file table. Lists hold their elements 1 to n in order (an empty
// list is the empty element 0). Every rewrite goes to a new file renamed over the old one, so
// a failure or a kill never leaves a list short; the file is then open again under fileNo.
#pragma once
#include <string>
#include <vector>

constexpr long kDCHeadLength = 1326;
constexpr long kDCModuleEntry = 39;
constexpr long kDCCodesAt = 7;     // 1-based
constexpr long kDCNamesAt = 127;
constexpr size_t kModuleIdWidth = 4;

// Open modes of OpenDCFile.
constexpr int kDCOpenShared = 1;     // read and write, shared
constexpr int kDCOpenUpdate = 2;     // read and write, others may only read
constexpr int kDCClose = 3;

// mode 3 closes fileNo; otherwise opens name (empty: HomeDir + field 18 + "FDDC" + field 7),
// which must exist (53). The DOS-file table's status.
int OpenDCFile(int& fileNo, std::string& name, int mode);

// 0, -1 (no whole module entry) or a run-time error.
int GetDCModuleList(int fileNo, std::vector<std::string>& ids, std::vector<std::string>& names);
// 0, -1 (no state and no federal row), 5 (addFederal not 0 or 1) or a run-time error. Sorted by
// code; addFederal 1 adds "FD", "FEDERAL".
int GetDCStateList(int fileNo, int addFederal, std::vector<std::string>& codes,
                   std::vector<std::string>& names);

// Adds or renames one module entry (a blank entry is reused, a new id goes to the end).
int AddDCModule(int& fileNo, const std::string& id, const std::string& name);
// Writes the module entries; the file then ends after the last one.
int PutDCModuleList(int& fileNo, const std::vector<std::string>& ids,
                    const std::vector<std::string>& names);
// Adds or renames one state slot; -1 and nothing written when 60 slots are used.
int AddDCState(int& fileNo, const std::string& code, const std::string& name);
// Writes the state slots (bytes 1-6 and the module entries stay).
int PutDCStateList(int& fileNo, std::vector<std::string> codes, std::vector<std::string> names);
