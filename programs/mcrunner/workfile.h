// The batch work file as the runner reads it: line 1 names the group (code in columns 1-3,
// description from column 6), every further line is one request (entity 1-3, state 4-5,
// options from 6). The whole file is read and checked before the run changes anything, so a
// damaged or foreign file stops the entry with nothing written.
#pragma once
#include <string>
#include <vector>

// What a file that cannot be a run's work file gives (its reading ran past what it holds).
inline constexpr int kBadWorkFile = 62;

struct BatchWork {
  std::string code;         // columns 1-3 of line 1
  std::string description;  // line 1 from column 6 when it is longer than 6 characters
  std::vector<std::string> requests;
};

// One request line taken apart.
struct WorkRequest {
  std::string entity;   // columns 1-3
  std::string state;    // columns 4-5
  std::string options;  // from column 6
};
WorkRequest SplitRequest(const std::string& line);

// Reads the open file fileNo (name for messages) from its start. 0, or a run-time error of the
// read or kBadWorkFile after the exception screen named the fault. problem (for tests) receives
// the message shown.
int ReadBatchWork(int fileNo, const std::string& name, BatchWork& work, std::string& problem);
