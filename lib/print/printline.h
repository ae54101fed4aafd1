// Printed lines (LWPRLINE): the one way bytes reach the print device that SetPrinter opened.
// Lines end as asked, serial devices take one character at a time, Esc lets the user stop, and
// a device error becomes a question with a retry. A stop or a lost device switches the device
// to NUL, so that the caller runs to its end without printing more.
#pragma once
#include <string>

constexpr int kPrintCrLf = 0;       // right-trimmed, CR LF
constexpr int kPrintAsIs = 1;       // the bytes as given
constexpr int kPrintOverprint = 3;  // right-trimmed, CR only

// Result: 0 written; -1 the user stopped printing or the disk was full; the run-time error
// number after an error that went to the exception screen.
int PrintLine(std::string& line, int& opt);

// The module name ("LWPRLINE").
const char* PrintLineModule();
