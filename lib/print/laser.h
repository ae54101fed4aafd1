// Laser pages (LWPRLASR) and soft fonts (LWPRDOWN) for HP PCL printers: a form page is its
// pre-drawn overlay file sent as it is, then the page set-up and the lines of a 66-line page
// image; the fourteen soft-font files are sent before the first page when FontState asks.
#pragma once
#include <string>
#include <vector>

constexpr int kFontStateField = 235;
constexpr int kOverlayHeader = 128;  // bytes of an overlay file that are not sent
constexpr int kFontFiles = 14;

// The overlay file name of a form page (directory "C" fields 81-83, "P" fields 65-67, else
// dir itself).
std::string LaserPageName(const std::string& dir, const std::string& state, const std::string& kind,
                          int page);

// opt 0: name := the overlay name, the shared printer type := 10 + character 2 of field 15, and
// the file is opened (fileNo; 53 when missing). Any other opt closes fileNo and empties name.
int OCLaserPage(int& opt, const std::string& dir, const std::string& state, const std::string& kind,
                int& page, int& fileNo, std::string& name);

// Prints one page: fonts when FontState asks, the pitch, the overlay (fileNo 0: none), the page
// set-up (type 11) and page[2..] (page[0] is line 1; fewer than 66 lines: a form feed only).
// Result: 0, -1 stopped, a font-download result, or a run-time error number.
int PrintLaserPage(std::vector<std::string>& page, int& fileNo, int& pitch, int& copies);

// The soft-font files in the order they are sent, and their directory (QVP for product QV,
// else the system directory).
std::vector<std::string> FontFileNames();

// mode 0: opens and closes the device itself; -1: the caller's open device. Result: 0; -3 not
// PCL-compatible; 53 a font file missing (mode -1; -4 with mode 0); -7 stopped at the first
// command; -4 any other failure.
int DownloadFonts(int& mode);
