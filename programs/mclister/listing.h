// MCLISTER's listing of multi-calc groups: the user marks groups of the current manager in a
// pick list, and each marked group's header and requests, their entity, state and options in
// words, go into one print file of the group directory.
#pragma once
#include <string>
#include <vector>

#include "lib/ui/picklist.h"

inline constexpr char kListerModuleName[] = "MCLISTER";

// One option block of a request: its label and texts (the first beside the label).
struct ListingBlock {
  std::string label;
  std::vector<std::string> texts;
};

// The option blocks of a request's options (missing positions read as blanks).
std::vector<ListingBlock> ListingBlocks(const std::string& options);

// The printed lines of a block: an empty line, the label ending in column 29 followed by the
// first text, every further text after 29 blanks.
std::vector<std::string> BlockLines(const ListingBlock& block);

// GID + "___FDMC_.QVP" for manager code HN, else GID + "___JRMC_.QVP".
std::string ListingFileName();

// The group pick list: one entry per group header of the manager of field 18, in key order.
// 0, or the failing status after the exception screen told of it.
int SetSelectTables(int batchSlot, ListControl& listCtl);

// A page header of a group (header record); every page after the first starts with a form
// feed. Adds 1 to pageNo. 0 or the first write's run-time error.
int ListingHeader(const std::string& groupRecord, const std::string& description, int fileNo,
                  int& pageNo);

// One request record; lineCount counts the page's lines. 0 or the first write's run-time error.
int PrintSequence(const std::string& request, int fileNo, int& lineCount);

// The whole listing; sets field 106 ("0", or "1" after an error or a cancelled choice) and
// writes it through.
void PrintBatchRpt();
