// The line editor through which every text input of the system is made.
#pragma once
#include <string>

// Display mode of InputField that negates the key value when the input ended at the first
// position; mode 4 (kFormatForEdit) checks FormattedText without reading keys.
constexpr int kInputNegateAtStart = 8;

// Edits the field at (row, col) of width characters, shown in colourClass with the display
// mode, under picture (see the picture letters below). key := the value of the key that ended
// the input (0 for Enter without a table entry), negated in mode 8 when the input ended at the
// first position, -1 in mode 4 when the text was invalid (the result is then empty).
//
// Picture: A leave after the last position; O typing ignored; U upper case; I hidden (starting
// value from FormattedText); 'mask' fixed layout with "#" input positions; D count-or-date
// ("various"/"none"); H "none"; N numeric; a digit: numeric with that many decimals; C keep
// blanks and pad to the width.
std::string InputField(int row, int col, int width, int colourClass, int mode,
                       const std::string& picture, int& key);
