// Small text helpers of every layer: the two right trims (fixed-width fields are padded with
// blanks; some records and buffers also carry zero bytes), the upper case of BASIC's UCASE$
// (a-z only, whatever the code page), and environment settings read as text.
#pragma once
#include <string>

// Trailing blanks removed (zero bytes stay).
std::string RTrimBlanks(std::string s);
// Trailing blanks and zero bytes removed.
std::string RTrimBlanksAndZeros(std::string s);
// Leading and trailing blanks removed (zero bytes stay).
std::string TrimBlanks(const std::string& s);
// a-z made A-Z; every other byte unchanged.
std::string UpperAscii(std::string s);
// The environment setting name, "" when it is not set.
std::string EnvText(const char* name);
