// The record-manager tool's library: record-manager files from a readable layout text and
// record lists, read back by any key, and their statistics. The sample installation's builders
// call it to make the data files; rmtool is its command line.
//
// Layout text, one item per line ('#' starts a comment):
//   record 311                 record length (the fixed part of a variable-length record)
//   variable                   variable-length records
//   page 1024                  page size (default: the smallest multiple of 512 that holds
//                              8 x segments + record length + 6, plus 4 for variable records)
//   key 1:3 dup mod            a key: segments position:length[:type] (1-based positions;
//   key 4:2 8:1:string 1:3     types string (default), int, uint, auto), then the flags
//                              dup, mod, desc for all its segments
// Record text, one record per line: bytes as written, with \xHH for any byte and \\ for a
// backslash; records of fixed-length files are padded with blanks to the record length.
#pragma once
#include <string>
#include <vector>

namespace rmtool {

// The record manager's create buffer for a layout text. Returns 0, or -1 with error set.
int BuildCreateBuffer(const std::string& specText, std::string& buffer, std::string& error);

// One record line decoded (escapes) and padded for the file; -1 with error set when it does not
// fit a fixed-length record.
int DecodeRecord(const std::string& line, int recordLength, bool variable, std::string& record,
                 std::string& error);
// A record as a line of record text.
std::string EncodeRecord(const std::string& record);

// File names are DOS names resolved through the drive table, or host paths (anything that is
// not "X:..."), which are reached through a drive of their own for the time of the call.
// Results: 0, -1 (bad layout or record text; error set), or the record manager's status.

// Creates (replacing) a file from a layout text.
int CreateFile(const std::string& name, const std::string& specText, std::string& error);
// Inserts records (record text lines) in one transaction; all or none.
int InsertRecords(const std::string& name, const std::vector<std::string>& lines, std::string& error);
// Creates and fills a file in one step.
int BuildFile(const std::string& name, const std::string& specText, const std::vector<std::string>& lines,
              std::string& error);
// Every record in the order of a key.
int ReadByKey(const std::string& name, int keyNum, std::vector<std::string>& records, std::string& error);

struct FileStats {
  int recordLength = 0;
  int pageSize = 0;
  bool variable = false;
  long records = 0;
  std::vector<long> distinct;  // distinct values of each key
};
int StatFile(const std::string& name, FileStats& stats, std::string& error);

}  // namespace rmtool
