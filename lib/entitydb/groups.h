// Group records of the product's group file (slot 5): the group's name, the drive letters of
// its federal ("HN") and state ("JR") return data, the group character ("GP") and a text.
// Group codes are upper-cased and cut or blank-padded to 3 characters before use.
#pragma once
#include <string>

#include "lib/entitydb/records.h"

int GetGroupName(const std::string& code, std::string& name);
// which "HN" federal drive letter, "JR" state drive letter, "GP" group character; another
// selector gives 19004 and leaves value unchanged.
int GetGroupFlag(const std::string& code, const std::string& which, std::string& value);
int GetGroupText(const std::string& code, std::string& text);

// First / next record of the group file. which "HN" or "JR": value := that drive letter;
// "PN": code := the group code read and value := empty; in these cases gp := the group
// character. Another selector gives 19004.
int GetFirstGroup(std::string& code, const std::string& which, std::string& value,
                  std::string& gp);
int GetNextGroup(std::string& code, const std::string& which, std::string& value,
                 std::string& gp);

// Inserts a group with a blank name and blank drive letters; the group character and the text
// are zero bytes.
int AddGroup(const std::string& code);
int SetGroupName(const std::string& code, const std::string& value);
int SetGroupText(const std::string& code, const std::string& value);
// Replaces the character selected as in GetGroupFlag; another selector gives 19004 and writes
// nothing.
int SetGroupFlag(const std::string& code, const std::string& which, const std::string& value);
int DeleteGroup(const std::string& code);
