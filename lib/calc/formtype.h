// Form types and the consolidation flag: whether a state's alternate laser form applies to an
// entity (from the state list and the entity's state tax data), the comma lists of the state
// list, and the consolidation flag in the federal tax data.
#pragma once
#include <string>

// Name of the state list in the home directory.
inline constexpr char kStateListName[] = "JRSTALST";

// Reads the state list for the first line whose columns 1-2 are state. 0 with line set, -1
// when no line is the state's, or the run-time error of the open (openFailed := true) or of a
// read.
int FindStateListLine(const std::string& state, std::string& line, bool& openFailed);

// field := the text before the first delimiter of list, trimmed; list := the text after it.
// An empty delimiter takes the whole list. 0, or -1 when the delimiter does not occur (field
// then takes the whole list and list becomes empty).
int NextCsvField(std::string& list, std::string& field, const std::string& delimiter);

// laserKind := "A" when the state's alternate form applies to the current entity: 0, -1 when
// the state is not in the list, 1 when the list cannot be opened, or a tax-data status.
int GetFormType(const std::string& entity, const std::string& state, std::string& laserKind,
                const std::string& kindLetter);

// Field 16 of federal screen 1 of the tax-data file of fields 8 and 3 := flag: 0 or the status.
int SetConsolFlag(const std::string& entity, const std::string& flag);
