// The consolidation tree walk as the tests and the timed driver run it: the federal structure,
// single returns, every entity listed, report codes 00. Header-only, so that bench/ can use it.
#pragma once
#include "lib/calc/treewalk.h"

namespace testenv {

// Sets the walk's structure and return kind, and gives the parameters of the walk, whose
// report requests go into table.
inline TreeWalkParams FederalWalk(ReportTable& table) {
  TreeWalkSettings().structure = "FD";
  TreeWalkSettings().returnKind = "S";
  TreeWalkParams w;
  w.state = "FD";
  w.printChoice = "A";
  w.reportCodes = "00";
  w.reportTable = &table;
  return w;
}

}  // namespace testenv
