// The report texts of DOS error numbers, as the checker prints them after a name.
#pragma once
#include <string>

namespace sumcheck {

// The self-check's own error: the file carries no entry of its name.
constexpr int kNoCrcEntry = 19;

// The report text of DOS error n, padded with blanks to 40 characters.
std::string DosErrorText(int n);

}  // namespace sumcheck
