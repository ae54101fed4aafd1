// The rules of the divisional rollup that need no files: the division file's lines, the model
// files' lines, the columns of the report and the work file, the QVC numbers whose total is the
// first column's amount, and the amounts' texts.
#pragma once
#include <string>
#include <vector>

// One division line: entity code, federal id (NN-NNNNNNN) and the 13-character text.
struct DivisionLine {
  std::string entity, fedId, text;
  std::string FedIdDigits() const;  // characters 1-2 and 4-10 of the federal id
};

// Line 1 of the division file: "E" in column 1 an extension rollup, the count from column 2.
void ParseDivisionHead(const std::string& line, bool& extension, int& count);
DivisionLine ParseDivisionLine(const std::string& line);

// What one model line gives: nothing, or a QVC number with its description (a deletion when
// the line began "DEL ").
struct ModelLine {
  bool counts = false;
  bool deletion = false;
  std::string qvc, description;
};
// Reads the lines of one model file in order (a line ending in ">" also hides the next one).
class ModelReader {
 public:
  ModelLine Next(const std::string& raw);
 private:
  bool skipNext_ = false;
};
// The 5-character QVC number of a number text: ".0" added when it has no point, zero-padded on
// the left to 6, the last 5 characters.
std::string QvcNumber(const std::string& number);

// Column c (1..n + 1) of the report and the work file: its group of four and its position.
void ColumnPlace(int column, int& group, int& position);

// Whether only column 001's amount counts towards the total of the QVC number for the manager.
bool SingleColumnQvc(const std::string& manager, const std::string& qvc);

// The numeric value of an amount text (leading blanks, a sign, digits and a point; what follows
// is ignored; nothing numeric is 0).
double AmountValue(const std::string& text);
// The shortest decimal text (at most 15 significant digits) that gives back the value, no
// leading blank.
std::string ShortestDecimal(double value);

// Number and amount of a QTD calculation line (kind, blank, QVC number, blank, amount): for a
// kind beginning "C" (the four characters "CH L") characters 6-10 and 12-24.
void ParseTotalLine(const std::string& line, std::string& qvc, std::string& amount);
