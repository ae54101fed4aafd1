/*
 * Converts guides to and from their packed file key and holds the scope that limits a walk through
 * them. SetBEKeyParts checks and normalises the parts, PackBEKey makes the key and UnpackBEKey
 * takes it apart. SetBEGuideScope stores the fixed leading parts in the module's one state;
 * SetBEKeyBounds derives a start key from them and GuideInScope tests a found key against them.
 * The scope therefore has to be set before a walk begins.
 */
#include "lib/taxdata/guidekey.h"

#include <cstdint>

#include "lib/system/strnum.h"
#include "lib/system/wiring.h"

namespace {

struct GuideKeyState {
  GuideScope scope;
};

GuideKeyState& State() {
  static GuideKeyState s;
  return s;
}

std::string Trim(const std::string& s) { return QPRTrim(QPLTrim(s)); }

// High byte first, so that comparing bytes orders non-negative numbers by value: 2 is 00 02 and
// 258 is 01 02.
void PutBE16(std::string& out, int v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}

int GetBE16(const std::string& s, size_t pos) {
  return static_cast<int16_t>((ByteAt(s, pos) << 8) | ByteAt(s, pos + 1));
}

}  // namespace

const GuideScope& CurrentGuideScope() { return State().scope; }
void ResetGuideKeyState() { State() = GuideKeyState(); }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetGuideKeyState);
}  // namespace

// The kind is G whatever g.kind holds, and entity 000001234 becomes 00 00 04 D2. AP index and
// screen number get one byte each, hence the limit of 255 in SetBEKeyParts.
std::string PackBEKey(const BEGuide& g) {
  std::string k = "G";
  uint32_t n = static_cast<uint32_t>(FastVal(g.entityNo));
  for (int shift = 24; shift >= 0; shift -= 8) k += static_cast<char>((n >> shift) & 0xFF);
  k += Fit(g.state, 2);
  k += static_cast<char>(g.apIndex & 0xFF);
  PutBE16(k, g.subNo);
  k += static_cast<char>(g.screenNo & 0xFF);
  k += Fit(g.typeCode, 1);
  PutBE16(k, g.seqNo);
  return k;
}

int UnpackBEKey(const std::string& key, BEGuide& g) {
  std::string k = Fit(key, kBEKeySize, '\0');
  g.kind = k.substr(0, 1);
  int32_t n = static_cast<int32_t>((static_cast<uint32_t>(ByteAt(k, 1)) << 24) |
                                   (ByteAt(k, 2) << 16) | (ByteAt(k, 3) << 8) | ByteAt(k, 4));
  // Adding 1000000000 and keeping the last nine digits restores the leading zeros: 1234 becomes
  // 1000001234 and then 000001234.
  std::string digits = std::to_string(static_cast<int64_t>(n) + 1000000000LL);
  g.entityNo = digits.size() > 9 ? digits.substr(digits.size() - 9) : digits;
  g.state = k.substr(5, 2);
  g.apIndex = static_cast<int16_t>(ByteAt(k, 7));
  g.subNo = static_cast<int16_t>(GetBE16(k, 8));
  g.screenNo = static_cast<int16_t>(ByteAt(k, 10));
  g.typeCode = k.substr(11, 1);
  g.seqNo = static_cast<int16_t>(GetBE16(k, 12));
  return 0;
}

// Checking goes on after a failure and the last one wins, so a bad entity together with a bad seq
// gives -6. g is partly filled even then, so use it only after a result of 0. entity and state are
// normalised in the caller's variables.
int SetBEKeyParts(std::string& entity, std::string& state, int apIndex, const std::string& subNo,
                  int screenNo, const std::string& type, const std::string& seq, BEGuide& g) {
  int result = 0;
  g.kind = "G";
  entity = PadStr(Trim(entity), "0", "L", 9);
  if (entity.size() > 9 || FastVal(entity) < 1) result = -1;
  else g.entityNo = entity;
  state = Trim(state);
  if (state.size() > 2) result = -2;
  else g.state = Fit(state, 2);
  if (apIndex < 1) apIndex = 1;
  if (apIndex > 255) result = -3;
  g.apIndex = static_cast<int16_t>(apIndex);
  int sub = FastVal(subNo);
  if (sub < 0) sub = 0;
  if (sub > 999) result = -4;
  g.subNo = static_cast<int16_t>(sub);
  if (screenNo < 0) screenNo = 0;
  if (screenNo > 255) result = -5;
  g.screenNo = static_cast<int16_t>(screenNo);
  g.typeCode = type.empty() ? " " : type.substr(0, 1);
  int sq = FastVal(seq);
  if (sq < 0) sq = 0;
  if (sq > 999) result = -6;
  g.seqNo = static_cast<int16_t>(sq);
  return result;
}

// Parts are taken in key order up to the first absent one, since only a fixed leading part keeps
// the matching keys together. Sub number 0 counts as given when a screen number follows: 0 and 5
// fix both.
void SetBEGuideScope(int active, const std::string& entity, const std::string& state,
                     int apIndex, int subNo, int screenNo, const std::string& type) {
  GuideScope& s = State().scope;
  s = GuideScope();
  if (!active) return;
  s.entity = true;
  s.entityNo = Fit(entity, 9);
  if (QPRTrim(state).empty()) return;
  s.state = true;
  s.stateCode = Fit(state, 2);
  if (apIndex == 0) return;
  s.apIndex = true;
  s.apIndexValue = apIndex;
  if (subNo == 0 && screenNo == 0) return;
  s.subNo = true;
  s.subNoValue = subNo;
  if (screenNo == 0) return;
  s.screenNo = true;
  s.screenNoValue = screenNo;
  if (type.empty()) return;
  s.typeCode = true;
  s.typeCodeValue = type.substr(0, 1);
}

int SetBEKeyBounds(const std::string& op, BEGuide& g) {
  const GuideScope& s = State().scope;
  // Any op other than "F" counts as the high end.
  const bool low = op == "F";
  g.kind = "G";
  g.entityNo = s.entity ? s.entityNo : (low ? "000000001" : "999999999");
  g.state = s.state ? s.stateCode : std::string(2, low ? '\0' : '\xFF');
  g.apIndex = static_cast<int16_t>(s.apIndex ? s.apIndexValue : (low ? 0 : 255));
  g.subNo = static_cast<int16_t>(s.subNo ? s.subNoValue : (low ? 0 : 999));
  g.screenNo = static_cast<int16_t>(s.screenNo ? s.screenNoValue : (low ? 0 : 255));
  if (s.typeCode) {
    g.typeCode = s.typeCodeValue;
    g.seqNo = low ? 0 : 9999;
  } else {
    g.typeCode = std::string(1, low ? '\0' : '\xFF');
  }
  return 0;
}

bool GuideInScope(const BEGuide& k) {
  const GuideScope& s = State().scope;
  if (k.kind != "G") return false;
  // Compared as numbers, so leading zeros make no difference.
  if (s.entity && FastVal(k.entityNo) != FastVal(s.entityNo)) return false;
  if (s.state && k.state != s.stateCode) return false;
  if (s.apIndex && k.apIndex != s.apIndexValue) return false;
  if (s.subNo && k.subNo != s.subNoValue) return false;
  if (s.screenNo && k.screenNo != s.screenNoValue) return false;
  if (s.typeCode && k.typeCode != s.typeCodeValue) return false;
  return true;
}
