/*
 * Converts field definitions and screen headers to and from fixed byte layouts, using
 * bounds-checked word, byte and text helpers. Both writers start from a zeroed string of full size
 * and put the parts at fixed offsets; the readers take them from the same offsets, so a layout
 * change has to be made on both sides. Reads past the end give zeros, while a word written past
 * the end lengthens the string.
 */
#include "lib/taxdata/records.h"

#include "lib/system/leword.h"

int16_t GetLE16(const std::string& s, size_t pos) {
  // A word cut off after its first byte also reads as 0, not as that byte alone.
  if (pos + 2 > s.size()) return 0;
  return LeInt16At(s, pos);
}

void PutLE16(std::string& s, size_t pos, int value) {
  if (pos + 2 > s.size()) s.resize(pos + 2, '\0');
  PutLeWord(s, pos, value);
}

int ByteAt(const std::string& s, size_t pos) {
  // The cast keeps bytes above 127 positive: 0xFF gives 255, not -1 where char is signed.
  return pos < s.size() ? static_cast<unsigned char>(s[pos]) : 0;
}

std::string Fit(const std::string& text, size_t width, char pad) {
  std::string out = text.substr(0, width);
  out.resize(width, pad);
  return out;
}

std::string FieldDefBytes(const FieldDef& d) {
  std::string b(kFieldDefSize, '\0');
  for (int i = 0; i < 8; ++i) PutLE16(b, 2 * i, d.flags[i]);
  PutLE16(b, 16, d.type);
  PutLE16(b, 18, d.length);
  PutLE16(b, 20, d.decimals);
  // This single byte puts the next two words at the odd offsets 23 and 25, ending at 27.
  b[22] = d.char22;
  PutLE16(b, 23, d.word23);
  PutLE16(b, 25, d.offset);
  return b;
}

FieldDef FieldDefFromBytes(const std::string& b, size_t p) {
  FieldDef d;
  for (int i = 0; i < 8; ++i) d.flags[i] = GetLE16(b, p + 2 * i);
  d.type = GetLE16(b, p + 16);
  d.length = GetLE16(b, p + 18);
  d.decimals = GetLE16(b, p + 20);
  d.char22 = static_cast<char>(ByteAt(b, p + 22));
  d.word23 = GetLE16(b, p + 23);
  d.offset = GetLE16(b, p + 25);
  return d;
}

// Parts in their order; bytes 76-95 are kept zero, so that the two characters stand at 96 and 97
// and the four field numbers end the 106 bytes.
std::string ScreenHeaderBytes(const ScreenHeader& h) {
  std::string b(kScreenHeaderSize, '\0');
  b.replace(0, 2, Fit(h.state, 2));
  PutLE16(b, 2, h.screenNo);
  b[4] = h.recKind;
  const int16_t words[] = {h.recordLength, h.valueSize, h.fieldCount, h.extraCount,
                           h.displayPos, h.labelPos, h.flag};
  // Seven words fill bytes 5-18, so the title starts at 19. The array order is the stored order
  // and must match the reader's.
  for (int i = 0; i < 7; ++i) PutLE16(b, 5 + 2 * i, words[i]);
  b.replace(19, 30, Fit(h.title, 30));
  b[49] = h.layoutCode;
  for (int i = 0; i < 4; ++i) PutLE16(b, 50 + 2 * i, h.parts[i]);
  PutLE16(b, 58, h.descField);
  for (int i = 0; i < 8; ++i) PutLE16(b, 60 + 2 * i, h.flags[i]);
  b[96] = h.char96;
  b[97] = h.char97;
  PutLE16(b, 98, h.subNoField);
  PutLE16(b, 100, h.seqField);
  PutLE16(b, 102, h.keyField);
  PutLE16(b, 104, h.typeField);
  return b;
}

ScreenHeader ScreenHeaderFromBytes(const std::string& b, size_t p) {
  ScreenHeader h;
  // Input too short for a whole header gives an all-zero one, whose state is two zero bytes, not
  // blanks.
  std::string s = b.size() >= p + kScreenHeaderSize ? b.substr(p, kScreenHeaderSize)
                                                     : std::string(kScreenHeaderSize, '\0');
  h.state = s.substr(0, 2);
  h.screenNo = GetLE16(s, 2);
  h.recKind = s[4];
  int16_t* words[] = {&h.recordLength, &h.valueSize, &h.fieldCount, &h.extraCount,
                      &h.displayPos, &h.labelPos, &h.flag};
  for (int i = 0; i < 7; ++i) *words[i] = GetLE16(s, 5 + 2 * i);
  h.title = s.substr(19, 30);
  h.layoutCode = s[49];
  for (int i = 0; i < 4; ++i) h.parts[i] = GetLE16(s, 50 + 2 * i);
  h.descField = GetLE16(s, 58);
  for (int i = 0; i < 8; ++i) h.flags[i] = GetLE16(s, 60 + 2 * i);
  h.char96 = s[96];
  h.char97 = s[97];
  h.subNoField = GetLE16(s, 98);
  h.seqField = GetLE16(s, 100);
  h.keyField = GetLE16(s, 102);
  h.typeField = GetLE16(s, 104);
  return h;
}
