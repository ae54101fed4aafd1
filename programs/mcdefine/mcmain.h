// MCDEFINE's main loop: the header form, the group's reservation, the sequence form with its
// actions, and Calc, which expands the chosen requests into the batch work file and queues the
// multi-calc runner.
#pragma once
#include <string>

inline constexpr int kRunnerProgramId = 6450;

void MultiCalcMain();

// Writes the batch work file for the selected requests of the group (every request when none
// is selected); the selection is cleared as the lines are written. 0 or the file's error.
int BuildBatchWorkFile(const std::string& code, const std::string& description);

// Calc on the sequence form: true when the run was handed over (the program then ends).
bool Calc();

// Gives the held group back (every way out of the sequence screen, and at program end).
void GiveGroupBack();
