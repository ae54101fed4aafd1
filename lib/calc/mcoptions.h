// The options string of a multi-calc request (up to 80 characters): position 1 "F" or "S",
// one character per option in positions 2-15, two-character report codes from 16. A stored
// string may be shorter; missing positions read as blanks. This module turns the choices of
// the federal and state option screens into a string and back, and writes the short
// description shown in request lines and listings.
#pragma once
#include <string>

inline constexpr char kFederalDefaultOptions[] = "FNLNNFDNN0 SN";
inline constexpr char kStateDefaultOptions[] = "SNYNN  NYN XNLN";

// Report codes of the federal white-paper reports.
inline constexpr char kWhitePaperCodes[] = "01020304050708090B0C0D0E0F1011";
inline constexpr char kMecfrCodes[] = "15161718191A1B1C1D1E1F2021222324252627";
inline constexpr char kLaserOnlyCode[] = "11";

// Position pos (1-based) of options; a blank past its end.
char OptionAt(const std::string& options, int pos);
// Sets position pos, padding with blanks so that every other character keeps its place.
void SetOptionAt(std::string& options, int pos, char c);
// The report codes of options: from position 16, right-trimmed; empty for a shorter string.
std::string ReportCodes(const std::string& options);
// Whether a string counts as having white-paper reports (longer than 17 once right-trimmed).
bool HasWhitePaperReports(const std::string& options);

// The choices of the federal option screen (fields 1-11).
struct FederalChoices {
  char calcType = 'R';      // R return, E extension
  char consolidated = 'N';  // Y / N
  char filing = 'F';        // F federal, S state
  char laser = 'N';
  char whitePaper = 'N';
  char detail = 'N';        // detail attachment schedules
  char supplementary = 'N';
  char mecfr = 'N';         // multiple-entity columnar format
  char flat = 'N';          // flat structure
  char parents = 'N';       // A, N or R
  char output = 'F';        // P printer, F print facility, D disk file
};

// The screen's choices of a stored string.
FederalChoices DecodeFederalOptions(const std::string& options);

// What the screen's dialogs decided: positions 8, 13 and 14 (detail schedules; blanks in 13
// and 14 when no dialog ran) and the divisions choice of the white-paper dialog (position 4,
// 0 when that dialog did not run).
struct FederalDialogs {
  char pos8 = 'N';
  char pos13 = ' ';
  char pos14 = ' ';
  char divisions = 0;
};

// The string of accepted choices. structure: "FD", a state code or "**"; topOfStructure: the
// entity has no parent in it (structure flag 1 "N").
std::string BuildFederalOptions(const FederalChoices& c, const FederalDialogs& d,
                                const std::string& structure, bool topOfStructure);

// Position 9 of a federal request: "Y" only for a consolidated extension of an entity at the
// top of its structure.
char AffiliationsFlag(const FederalChoices& c, bool topOfStructure);

// A single request with divisions displayed and laser forms or detail schedules: one that the
// federal single calculation hands to the divisional run.
bool IsDivisionalRequest(const std::string& options);

// The choices of the state option screen (fields 1-10).
struct StateChoices {
  char calcType = 'E';      // E extension, V ES voucher
  char consolidated = 'N';
  char laser = 'Y';
  char detail = 'N';
  char filing = 'N';
  char audit = 'N';
  char supplementary = 'N';
  char output = 'F';        // P, F or D
  char saveCombined = 'N';  // save result files for combinations
  char savePlanning = 'N';  // save data for state planning
};

StateChoices DecodeStateOptions(const std::string& options);

// The string of accepted state choices for state ("**" or blank: all states, stored blank).
// laserFormat: column 4 of the state's list line, the laser format of a consolidated extension.
std::string BuildStateOptions(const StateChoices& c, const std::string& state, char laserFormat);

// The short description of a request's options.
void DescribeOptions(const std::string& options, std::string& text);
