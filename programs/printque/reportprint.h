// Report printing (PNSETPTR): one print file on the print device, cut into pages of a fixed
// number of lines by its kind, the time stamp on every page, laser-form kinds handed to the
// laser-form filling; the progress window; two-digit hexadecimal report codes.
#pragma once
#include <string>

constexpr const char* kReportPrintModule = "PNSETPTR";

struct ReportLayout {
  int pitch = 10;
  int lpi = 6;
  int lines = 66;   // lines per page; 0 for the laser forms
  int width = 80;   // printed width
};
// The layout of a report kind (compared in capitals); wide: PrintOptions character 1 is "W".
ReportLayout LayoutOfKind(const std::string& kind, bool wide);

// Field 108 (PrintOptions) as a 10-character text.
std::string PrintOptions();

// Prints file (the print file's full name) of kind on device (empty: the active printer; or a
// disk file) with SetPrinter option opt (0 for the first report of a run; 3 afterwards),
// stamping stamp on every page when it is not blank. Result: 0 or the failing step's status.
int PrintReport(const std::string& file, const std::string& kind, const std::string& device,
                int& opt, const std::string& stamp, int type);

// The progress window: page 0 draws it for a new report, any other page only the page number.
int ShowPrintProgress(const std::string& sequence, const std::string& copies, int copy,
                      const std::string& name, const std::string& description,
                      const std::string& device, const std::string& kind, int page);

// "0A" gives 10, "FF" 255; above 255 or a text not two characters long gives -1.
int HexToInt(const std::string& text);

// The recorded run-time error of the module (0 = none); start-up clears it.
int& ReportPrintError();
