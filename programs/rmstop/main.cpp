// RMSTOP: sends the record manager its stop operation and ends with the status it answers.
// The record manager here lives in each program that uses it, so there is no resident one to
// unload: the stop closes whatever this process holds (nothing) and answers 0.
#include "platform/recmgr/recmgr.h"

int main() {
  char posBlock[recmgr::kPosBlockSize] = {};
  std::string key;
  int dataLen = 0;
  return recmgr::RecMgrCall(recmgr::kOpStop, posBlock, nullptr, dataLen, key, 0);
}
