/*
 * Turns a fixed-column entity record into a profile line without date slashes and back, both
 * directions walking kPieces in the same order, so a change to that table changes writing and
 * reading alike.
 */
#include "lib/backup/profile.h"

namespace {

// Record position (1-based) and width of each text field, in line order; dates apart.
struct Piece {
  int pos;
  int width;
  int date;  // 0 text; 6 MMDDYY of an 8-character date; 8 MMDDYYYY of a 10-character one
};
constexpr Piece kPieces[] = {
    {1, 3, 0},   {4, 1, 0},    {5, 30, 0},   {35, 30, 0},  {65, 60, 0},  {125, 13, 0},
    {138, 10, 0}, {148, 8, 6}, {156, 8, 6},  {164, 30, 0}, {194, 30, 0}, {224, 24, 0},
    {248, 2, 0}, {250, 10, 0}, {260, 4, 0},  {264, 10, 8}, {274, 24, 0}, {298, 14, 0},
};

}  // namespace

std::string EntityProfileLine(const std::string& entityRecord) {
  std::string rec = entityRecord;
  rec.resize(311, ' ');
  std::string line;
  for (const Piece& p : kPieces) {
    std::string f = rec.substr(p.pos - 1, p.width);
    if (p.date == 6) f = f.substr(0, 2) + f.substr(3, 2) + f.substr(6, 2);
    else if (p.date == 8) f = f.substr(0, 2) + f.substr(3, 2) + f.substr(6, 4);
    line += f;
  }
  return line;
}

void EntityRecordFromProfileLine(const std::string& line, std::string& rec) {
  std::string from = line;
  from.resize(kEntityProfileLineLen, ' ');
  rec.resize(311, ' ');
  std::size_t at = 0;
  for (const Piece& p : kPieces) {
    int taken = p.date == 6 ? 6 : p.date == 8 ? 8 : p.width;
    std::string f = from.substr(at, static_cast<std::size_t>(taken));
    at += static_cast<std::size_t>(taken);
    // The first three characters of rec stay as the caller passed them; at has already moved past
    // the line's own.
    if (p.pos == 1) continue;
    if (p.date == 6) f = f.substr(0, 2) + "/" + f.substr(2, 2) + "/" + f.substr(4, 2);
    else if (p.date == 8) f = f.substr(0, 2) + "/" + f.substr(2, 2) + "/" + f.substr(4, 4);
    rec.replace(static_cast<std::size_t>(p.pos - 1), static_cast<std::size_t>(p.width), f);
  }
}
