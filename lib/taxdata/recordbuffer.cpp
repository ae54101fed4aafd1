/*
 * Keeps one process-wide record string and the entity selectors in a function-local static, and
 * writes a guide's key and head fields over the front of that string.
 */
#include "lib/taxdata/recordbuffer.h"

#include "lib/taxdata/guidekey.h"
#include "lib/system/wiring.h"

namespace {

struct RecordBufferState {
  std::string record;
  int valueFormat = 0;
  std::string formatChar = " ";
  int apBitSelector = 0;
};

RecordBufferState& State() {
  static RecordBufferState s;
  return s;
}

}  // namespace

std::string& BERecordBuffer() { return State().record; }
int ValueFormatSelector() { return State().valueFormat; }
std::string EntityFormatChar() { return State().formatChar; }
int APBitSelector() { return State().apBitSelector; }

void SetEntitySelectors(const std::string& rec) {
  // An entity record too short to reach this offset counts as a blank, which gives format number
  // 0; '3' gives 3 and a letter gives 0.
  const char c = rec.size() > 269 ? rec[269] : ' ';
  State().formatChar = std::string(1, c);
  State().valueFormat = (c >= '0' && c <= '9') ? c - '0' : 0;
  State().apBitSelector = ByteAt(rec, 400);
}

void ResetRecordBufferState() { State() = RecordBufferState(); }

// Start-up brings this module back to its start.
namespace {
const StartupReset kStartupReset(ResetRecordBufferState);
}  // namespace

int PackBEGuide(const BEGuide& g) {
  std::string& rec = BERecordBuffer();
  // Only ever grows the record, so values already standing behind the 85-byte head survive.
  if (rec.size() < static_cast<size_t>(kGuideHeadSize)) rec.resize(kGuideHeadSize, '\0');
  // The packed key must be exactly 14 bytes, or this replace would shift everything behind it.
  rec.replace(0, kBEKeySize, PackBEKey(g));
  PutLE16(rec, 14, g.dataLength);
  PutLE16(rec, 18, g.keyValue);
  PutLE16(rec, 20, g.apValue);
  rec.replace(22, 1, Fit(g.char23, 1));
  rec.replace(23, 30, Fit(g.apText, 30));
  rec.replace(53, 30, Fit(g.description, 30));
  rec.replace(83, 1, Fit(g.char84, 1));
  rec[84] = g.flag ? 1 : 0;
  return 0;
}

