// The report viewer (LWUIVIEW): a text report copied into a view file of fixed-length records,
// one per report line, so that any line can be reached directly, then paged through in a
// full-screen window; F7 prints it through the program's print device.
#pragma once
#include <string>

inline constexpr char kViewerModuleName[] = "LWUIVIEW";
inline constexpr char kViewerEndLine[] = "* * End of Report * *";
inline constexpr int kViewerMaxWidth = 160;

// Shows reportFile under title. viewFile is built from the report and deleted when the viewer
// closes (every mode is treated as 0); width 80 or 132, above 160 cut to 160.
void ViewFile(std::string& reportFile, std::string& viewFile, int& width, int& mode,
              std::string& title);

// Builds the view file: records of width + 2 bytes, the report's lines blank-padded or cut to
// width, then the end line. fileIn and fileView are the numbered files used (fileView stays
// open for the viewer when the result is 0), records := the records written. 0 or the
// run-time error number.
int CreateViewFile(const std::string& reportFile, const std::string& viewFile, int width,
                   int& fileIn, int& fileView, long& records);

// Discards pending keystrokes and beeps.
void FlushKeyboard();
