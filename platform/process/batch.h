// Batch files of the few lines the system writes itself, run without a command shell:
// "ECHO OFF", a change of drive ("C:"), and a program with plain words as its arguments whose
// output may be appended to a file (">>NAME"). The program and the file are DOS paths resolved
// through the drive table; no word ever reaches a shell, so none is interpreted.
#pragma once
#include <string>

namespace proc {

// Runs the batch file dosBatch line by line. A drive change holds for the lines after it: a
// program runs in the current directory when its drive is the current one, else at the root of
// its drive. exitCode: the last program's exit code. Returns 0, or a run-time error at the
// first line that cannot run: 53 the batch file, 64 a line of any other form or a word with a
// character a shell would take, 68 an unknown drive, or the error of resolving a name.
int RunBatchFile(const std::string& dosBatch, int& exitCode);

}  // namespace proc
