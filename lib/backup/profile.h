// The entity profile line: the one-line text form (305 characters) of an entity record that
// travels with a backup set and that the restore writes to ENTPROF.DAT.
#pragma once
#include <string>

constexpr int kEntityProfileLineLen = 305;

// The line of a 311-byte entity record (dates shortened to their digits).
std::string EntityProfileLine(const std::string& entityRecord);
