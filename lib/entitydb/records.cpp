/*
 * Cuts, pads and joins texts into fixed-width records, without any file access or shared state.
 * Fit sets the width; SetField, SizedRecord and the Make functions build on it so that each part
 * lands on its position.
 */
#include "lib/entitydb/records.h"

std::string Fit(const std::string& text, int width) {
  std::string out = text.substr(0, static_cast<size_t>(width));
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

std::string Field(const std::string& rec, RecField f) {
  size_t at = static_cast<size_t>(f.pos - 1);
  // A start beyond the end would make substr throw, hence the test. For the field {6, 3}, a 7-byte
  // record yields its last two bytes and one blank.
  std::string out = at < rec.size() ? rec.substr(at, static_cast<size_t>(f.width)) : "";
  out.resize(static_cast<size_t>(f.width), ' ');
  return out;
}

void SetField(std::string& rec, RecField f, const std::string& text) {
  size_t end = static_cast<size_t>(f.pos - 1 + f.width);
  if (rec.size() < end) rec.resize(end, ' ');
  rec.replace(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.width), Fit(text, f.width));
}

std::string SizedRecord(const std::string& rec, int len) { return Fit(rec, len); }

std::string MakeParentRecord(const std::string& structure, const std::string& entity) {
  std::string rec(kParentRecLen, ' ');
  SetField(rec, kParStructure, structure);
  SetField(rec, kParEntity, entity);
  // Blanks must not stay in the counters: a blank is byte 32 and would read as 32 held locks of
  // each kind.
  rec.replace(static_cast<size_t>(kParLocks.pos - 1), static_cast<size_t>(kParLocks.width),
              static_cast<size_t>(kParLocks.width), '\0');
  return rec;
}

std::string MakeSubRecord(const std::string& structure, const std::string& parent,
                          const std::string& sub) {
  return Fit(structure, 2) + Fit(parent, 3) + Fit(sub, 3);
}

std::string MakeStateRecord(const std::string& code, const std::string& name,
                            const std::string& flag) {
  return Fit(code, 2) + Fit(name, 16) + Fit(flag, 1);
}
