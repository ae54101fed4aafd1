// How the flow driver moves the flow list on after a step has run (the reading is written out
// at the top of main.cpp).
#pragma once
#include "lib/calc/flowlist.h"

namespace flow {

enum class Move {
  Next,  // cur is the next step to run
  End,   // no step is left to run
  Lost,  // the step's own entry is no longer current: the list cannot be followed
};

// The step that ran: the index that was current when it started (0 = none) and its id.
struct RanStep {
  int cur = 0;
  int id = 0;
};

// flow, cur and count are the list as the step left it (loaded after it ended); on Next they
// hold the list moved on to the next step, to be stored before that step starts.
Move MoveOn(FlowArray& flow, int& cur, int& count, const RanStep& ran);

}  // namespace flow
