// Bit helpers on one-character texts (the guide flag byte, the parameter tables' flag bytes).
// Bit numbers: 1 = value 1, 2 = 2, 3 = 4, ... 7 = 64; any other number = 128.
#pragma once
#include <string>

// byte with the bit set (on non-zero) or cleared, as one character. An empty byte is first
// replaced by code 0, also in the caller's variable.
std::string SetBit(int bit, std::string& byte, int on);
// -1 when the bit is set, else 0 (the same rule for an empty byte).
int BitIsSet(int bit, std::string& byte);
