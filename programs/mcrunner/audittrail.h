// The audit trail of a multi-calc run: a print file in the group directory that gets a page
// header before every tenth request, a line and the option summary per request taken, its
// outcome, and the closing line of the run.
#pragma once
#include <string>
#include <vector>

// GID + code + manager code (first two characters of field 18) + "AT" + "_.QVP".
std::string AuditTrailFileName(const std::string& code);

// The outcome text of a request's status letter (an empty line for a letter without one); "L"
// is followed by the names of the missing logic files.
std::string RequestStatusText(char letter, const std::string& missingLogic);

// The six lines of a page header; date "MM-DD-YYYY", time "HH:MM:SS".
std::vector<std::string> AuditHeaderLines(const std::string& code, const std::string& description,
                                          int page, const std::string& date,
                                          const std::string& time);
// The line of a request taken; entityRec is the entity's record (blank when it could not be
// read).
std::string AuditRequestLine(const std::string& state, const std::string& entity,
                             const std::string& entityRec, const std::string& time);
std::string AuditClosingLine(const std::string& date, const std::string& time);
std::string AuditRule();

// The current local date (MM-DD-YYYY) and time (HH:MM:SS).
std::string TodayText();
std::string NowText();

// Writes a page header to file fileNo and adds 1 to page. 0, or the run-time error after the
// exception screen told of it; nothing more is written after a failed line.
int AuditTrailHeader(const std::string& code, const std::string& description, int& page,
                     int fileNo, const std::string& fileName);
