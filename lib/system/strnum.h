// Small text helpers: padding, trimming, centring, insertion and replacement; numeric texts as
// forms and record fields hold them (check, round, zero-pad); a date check against a format mask;
// integer minimum and maximum; a fast digit-text conversion.
//
// Numbers travel as text in this system, so the numeric helpers work on text. A numeric text is
// an optional sign ("+" or "-") either first or last, digits and at most one decimal point; blanks
// around it are ignored. Trimming removes blanks and zero characters (code 0).
#pragma once
#include <cstdint>
#include <string>

// Left and right trims of blanks and code-0 characters.
std::string QPLTrim(const std::string& text);
std::string QPRTrim(const std::string& text);
// side "L" (any case): leading blanks and zero characters removed; any other side: trailing ones.
std::string TrimStr(const std::string& text, const std::string& side);

// width characters of fill[0] with text at the start (side "R", any case) or at the end (any other
// side, right-justified). A text at least width long comes back unchanged; an empty fill pads
// with blanks.
std::string PadStr(const std::string& text, const std::string& fill, const std::string& side,
                   int width);
// text trimmed on both sides, preceded by (width - length) div 2 - 1 blanks; no trailing blanks.
std::string CenterStr(const std::string& text, int width);
// Position (from 1) of the first character of text not in set; 0 when every character is.
int FirstNotIn(const std::string& text, const std::string& set);
// text with ins inserted after its first pos characters.
std::string InsertStr(const std::string& text, int pos, const std::string& ins);
// Every occurrence of find from position start (from 1) on replaced by repl.
std::string ReplaceStr(const std::string& text, int start, const std::string& find,
                       const std::string& repl);

int16_t MaxInt(int16_t a, int16_t b);
int16_t MinInt(int16_t a, int16_t b);

// 32-bit value of a digit text: leading blanks and one sign, then digits (blanks inside skipped)
// up to the first other character; overflow wraps.
int32_t FastVal(const std::string& text);

// 0 valid, -1 invalid; counts the digits before and after the point; negative := 1 for "-".
int CheckNumStr(const std::string& num, int& intDigits, int& decDigits, int& negative);
// num (with curDec decimals) with newDec decimals, rounded half up. Leading zeros are not kept
// (".00", not "0.00"); a zero value has no sign.
std::string RoundNumStr(const std::string& num, int curDec, int newDec);
// The digits right-justified with leading zeros to width characters, the sign in front.
std::string ZeroPadNum(const std::string& num, int width);

// date checked against a mask of "M", "D" and "Y" (two-digit year, 1900 + yy) or "YYYY"
// positions, e.g. "MM/DD/YY": 0 valid; the days of the month when the day is larger; -1 bad
// month; -2 day not positive; -3 year before 1583 (the later rule wins).
int CheckDate(const std::string& date, const std::string& mask);
