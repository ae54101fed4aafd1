// The 14-byte key of the tax-data file: packing and unpacking a guide's key, building it from
// its parts, the guide scope of walks and the key bounds of first and last reads.
#pragma once
#include <string>

#include "lib/taxdata/records.h"

constexpr int kBEKeySize = 14;

// The parts of the key a walk stays inside (set parts only).
struct GuideScope {
  bool entity = false, state = false, apIndex = false, subNo = false, screenNo = false,
       typeCode = false;
  std::string entityNo;  // 9 characters
  std::string stateCode;
  int apIndexValue = 0, subNoValue = 0, screenNoValue = 0;
  std::string typeCodeValue;
};

const GuideScope& CurrentGuideScope();
void ResetGuideKeyState();

// "G", entity number (32-bit, most significant byte first), state, AP index, sub-number (16-bit
// MSB first), screen number, type code, sequence number (16-bit MSB first).
std::string PackBEKey(const BEGuide& guide);
// The inverse into the key part of guide; returns 0.
int UnpackBEKey(const std::string& key, BEGuide& guide);
// Fills the key part of guide from its parts (entity and state are trimmed and written back).
// 0, or the code of the last part out of range: -1 entity, -2 state, -3 AP index,
// -4 sub-number, -5 screen, -6 sequence. Out-of-range numbers are stored all the same.
int SetBEKeyParts(std::string& entity, std::string& state, int apIndex, const std::string& subNo,
                  int screenNo, const std::string& type, const std::string& seq, BEGuide& guide);
// Clears the scope; with active non-zero sets it from the parts given (each deeper part only
// when the one above it is scoped).
void SetBEGuideScope(int active, const std::string& entity, const std::string& state,
                     int apIndex, int subNo, int screenNo, const std::string& type);
// Key of a first ("F") or last (any other op) read within the scope; returns 0.
int SetBEKeyBounds(const std::string& op, BEGuide& guide);
// Whether an unpacked key is a guide inside the scope.
bool GuideInScope(const BEGuide& key);
