// Writing the output array out as ASCII records: the entries of one record type, state and
// screen (the first five key characters) make one line, each value placed as the D element of
// its field number, the line's key and literal elements filled from the record format.
// Used by the export and the rollup.
#pragma once
#include <string>
#include <vector>

#include "lib/transfer/asciirec.h"
#include "lib/transfer/outarray.h"

extern const char kAsciiOutModuleName[];  // "PNTFWOAA"

// The export key of an output-array entry: record-type character, state, the code key (high
// byte first) and the field number (high byte first), then a zero byte.
OutputFieldKey ExportEntryKey(char type, const std::string& state, int codeKey, int field);
int EntryCodeKey(const OutputEntry& entry);
int EntryFieldNo(const OutputEntry& entry);

// Fills the key and literal elements of an empty line from the key mask of format for the entry
// (1..count) of array: the record-type code, the state, the code key as a screen-number text and
// the literal. 0, or the status of the first placement that failed.
int BuildAsciiKeyFields(const OutputArray& array, std::string& line, const RecordFormat& format,
                        const std::vector<FormatElement>& elements, const std::string& literal,
                        int entry);

// Writes the entries in key order as lines to fileNo. Warnings (formats, keys, fields) are
// logged and the entry is left out; a line that cannot be written is logged as a fatal entry
// and its status returned.
int WriteOutputAsAscii(int fileNo, const OutputArray& array);
