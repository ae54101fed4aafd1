// The entity profile line: the one-line text form (305 characters) of an entity record that
// travels with a backup set and that the restore writes to ENTPROF.DAT.
#pragma once
#include <string>

constexpr int kEntityProfileLineLen = 305;

// The line of a 311-byte entity record (dates shortened to their digits).
std::string EntityProfileLine(const std::string& entityRecord);

// The entity record of a profile line read back: each field from its columns, each date put
// back into its "  /  /  " template (so blank dates come back as that template). rec keeps
// positions the line does not carry; the code (positions 1-3) is left to the caller.
void EntityRecordFromProfileLine(const std::string& line, std::string& rec);
