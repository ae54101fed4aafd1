// The calculation logic-file name stems kept in an entity's parent records: the first stem of
// its record in "SE" and both stems of its record in a structure, as one 24-character text.
#pragma once
#include <string>

// stems := "SE" first stem (1-8), the structure's first (9-16) and second (17-24) stems.
int GetEntityFiles(const std::string& entity, const std::string& structure, std::string& stems);
// Stores characters 9-16 and 17-24 as the structure's two stems, then 1-8 as the first stem of
// the "SE" record; stops at the first failure.
int SetEntityFiles(const std::string& entity, const std::string& structure,
                   const std::string& stems);
