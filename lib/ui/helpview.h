// The help viewer: pages through a help text kept in a record-manager help file. A help file's
// records (83 bytes) are keyed by the help id (5 characters, blank-padded), a variant byte and
// a line byte; line 0 is a header whose first four characters are, as character codes, the text
// width, the lines per page, the number of pages and the window's left column.
#pragma once
#include <string>

constexpr int kHelpRecordLen = 83;
constexpr int kHelpKeyLen = 7;
constexpr int kHelpTextLen = 76;

// The help file this workstation uses when none is named: "LWFSHL" + field 7 in the system
// directory when field 139 is set, else home directory + manager code + "FSHL" + field 7 (field
// 126 for the manager OB).
std::string HelpFileName();

// The 7-byte key of one help line.
std::string HelpKey(const std::string& helpId, int variant, int line);

// Shows the help text helpId/variant of fileName ("" = HelpFileName()). When the text cannot be
// shown: for an "FSHL" help file a message box says so; for any other file (the exception help)
// nothing is shown and variant := the status (-1 for a header that does not fit the screen).
void ShowHelp(const std::string& helpId, int& variant, const std::string& fileName);
