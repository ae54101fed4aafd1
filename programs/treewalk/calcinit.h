// Calculation control: prepares one calculation of an entity or a consolidation for the
// calculation and print programs (the entities to calculate, the entity-print control file,
// the affiliations file, the consolidation flag and the report requests).
#pragma once
#include <string>

inline constexpr char kCalcInitModuleName[] = "TreeWalk";

// 0 or the status of the first failure. entity is used as a work variable at the end.
int CalcInit(const std::string& state, std::string entity);

// The file names of this workstation's run.
std::string EntityPrintControlFileName();
std::string AffiliationsFileName();
