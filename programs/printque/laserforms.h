// Laser-form filling (PNSETPTR): a laser print file stands for filled-in forms whose values
// lie in two value files beside it (.DIS and .QAA, sections separated by form-feed lines). The
// manager's page file (P5) places each value (by QVC number), its cross-reference file (XT)
// gives the fields' layout and the pages' sequencing commands; each sheet is a 66 x 132 image
// printed over its overlay.
#pragma once
#include <string>
#include <vector>

// name: the 12-character queue entry name; kind: its kind; stamp: the time-stamp text.
// Result: 0, the first failing step's status, or -1 after a recorded error.
int PrintLaserForms(const std::string& name, const std::string& kind, const std::string& stamp);

// The formatted value of a field, exactly width characters; error := true when a right-
// justified amount did not fit ("*ERR*").
std::string FormatFieldValue(const std::string& value, int width, int type, const std::string& flag,
                             bool& error);

// The values of the current form, as the value files' sections give them.
int FillQVCTable();
std::string LookupQVC(const std::string& number);
// Opens the print file and the value files of the entry (kept while the base stays the same).
int GetLaserData(const std::string& name, const std::string& kind);
// Runs a two-character sequencing command.
void DoFormCommand(const std::string& command);

// The laser-form state back to its start (program start-up does it).
void ResetLaserForms();
