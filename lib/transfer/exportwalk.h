// The walk the export and the rollup share: every guide of an entity's tax-data file in the
// export states, every field of a selected screen looked up in the transform database, and the
// values that have a mapping to an export state put into the output array under the mapping's
// record type, state, code and field.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "lib/taxdata/records.h"
#include "lib/transfer/outarray.h"
#include "lib/transfer/transform.h"

// Results of the mapping search.
constexpr int kMappingFound = -1;
constexpr int kMappingNone = 0;

// The transform source key of a BE location: state 2, screen and sequence right-justified in
// 3, the field number's digits left-aligned in 3.
std::string ExportSourceKey(const std::string& state, int screen, int sequence, int field);

// Searches the mapping of a source key for the output kind ("1" export file, "2" calculation
// file or rollup, anything else the QAA calculation file with its duplicates): kMappingFound
// when one maps to an export state, kMappingNone when none does, else the record-manager status.
// repeat: continue with the next duplicate of the last search (kinds other than "1" and "2").
int SearchExportMapping(const std::vector<std::string>& states, const std::string& sourceKey,
                        ForeignKey& mapping, const std::string& kind, bool repeat);

// What ended a walk: the fatal entry its caller logs (message and record), with the status.
struct ExportWalkFailure {
  int status = 0;
  std::string message, record;
};

struct ExportWalk {
  BEFileCtl* be = nullptr;
  int sdSlot = 0;
  std::string fedId;                // the entity's federal id (the guide scope)
  std::vector<std::string> states;  // the export states, in order
  std::string kind;                 // the output kind of the mapping search
  bool allMappings = false;         // every mapping of a field, not only its first
  // Guides are read under a record lock, waiting while another workstation holds one.
  bool lockGuides = false;
  std::function<bool(const std::string& state, int screen)> selected;
  // Writes the output array out (full, or at the end of a state). Returns 0, or the failure.
  std::function<ExportWalkFailure(OutputArray&)> flush;
};

// Walks the states in order; the output array is flushed and cleared at the end of each state.
// Field-read failures are warnings (logged here); the first failure that ends the walk comes
// back with status non-zero.
ExportWalkFailure RunExportWalk(const ExportWalk& walk, OutputArray& array);
