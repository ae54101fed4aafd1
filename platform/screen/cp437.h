// Code page 437 and Unicode: the screen holds CP437 bytes, the terminal shows Unicode.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace scr {

// The glyph of a CP437 code as the PC showed it on screen (codes 0-31 and 127 are the PC's
// symbols: smileys, arrows, note; code 0 and 255 show as blanks).
char32_t Cp437ToUnicode(uint8_t code);
// The CP437 code of a Unicode character, when it has one.
std::optional<uint8_t> UnicodeToCp437(char32_t c);
// CP437 bytes as UTF-8 text, each byte through Cp437ToUnicode.
std::string Cp437ToUtf8(const std::string& text);
// UTF-8 of one character.
std::string Utf8(char32_t c);

}  // namespace scr
