// The batch work file "wkbtch" + WSID + ".tmp" in the work directory: the expanded requests of
// one multi-calc run, handed from the definition program (or the federal divisional run) to the
// multi-calc runner. Line 1 names the group; every further line is one request: entity
// (columns 1-3), state (4-5), options (from 6).
#pragma once
#include <string>
#include <vector>

// One entity of the group's entity list: its code and its type character (blank a company,
// "D" a division, "E" an elimination entity).
struct BatchEntity {
  std::string code;
  char type = ' ';
};

// One stored request: entity selector ("*  ", "** ", "***" or an entity code), state ("FD",
// a state code or "**") and its options string.
struct BatchRequest {
  std::string entity;
  std::string state;
  std::string options;
};

// The work file's DOS name: WorkDir + "wkbtch" + WSID + ".tmp".
std::string BatchWorkFileName();

// Line 1 for a group: code (3) + two blanks + description.
std::string BatchWorkHeader(const std::string& code, const std::string& description);
// Line 1 of the federal divisional run.
std::string DivisionalWorkHeader();

// An entity code as it stands in a line: three characters, shorter codes "_"-filled on the
// left.
std::string BatchEntityCode(const std::string& code);

// The lines of one request, expanded over the group's entity list and state list (the states
// of the group other than "FD" and "SE"), both in list order.
std::vector<std::string> ExpandBatchRequest(const BatchRequest& request,
                                            const std::vector<BatchEntity>& entities,
                                            const std::vector<std::string>& states);

// The two request lines of the federal divisional run for entity.
std::vector<std::string> DivisionalWorkLines(const std::string& entity,
                                             const std::string& options);

// The group's entity list (code order) and state list (its structures other than "FD" and
// "SE", in code order) from the open entity database. Returns 0 or the first read's failure;
// the end of a file is no failure.
int LoadBatchLists(std::vector<BatchEntity>& entities, std::vector<std::string>& states);

// Creates the work file anew with header and lines, each ended by CR LF. Returns 0 or the
// run-time error of the file operation that failed.
int WriteBatchWorkFile(const std::string& header, const std::vector<std::string>& lines);
