// Consolidation structure check: whether an entity has a parent in a structure, company or
// elimination members, and division members.
#pragma once
#include <string>

inline constexpr char kStructCheckModuleName[] = "PNCHKSTR";

// flags (3 characters, "Y"/"N"): 1 has a parent, 2 has a company or elimination member,
// 3 has a division member. 0 (also without a parent record or members) or the failing status
// after it was shown.
int CheckStructure(const std::string& entity, const std::string& structure, std::string& flags);
