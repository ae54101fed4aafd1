// How the calculation modules report a failure: the procedure, its message and the status go to
// the program-exception screen (or, in an unattended run, the batch exception log) and the last
// one is kept here, so that a caller (and a test) can see it.
#pragma once
#include <string>

struct CalcErrorState {
  std::string proc;     // procedure of the last failure shown
  std::string message;  // its message
  int status = 0;       // its status
  int count = 0;        // failures shown since the reset
};

CalcErrorState& CalcErrors();
void ResetCalcErrorState();

// Shows the failure and returns status.
int ShowCalcFailure(const std::string& proc, const std::string& message, int status);
