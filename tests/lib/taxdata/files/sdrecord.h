// Screen-definition records as the managers write them, for the engine's tests.
#pragma once
#include <string>
#include <vector>

#include "lib/taxdata/records.h"

namespace taxtest {

struct SdField {
  int flagBits, type, length, decimals, offset;
};

// 80-byte head, 8-byte definitions, then (when display is set) one 8-byte display entry per
// field and one label "L" of 2 x 3 + 1 characters.
inline std::string SdRecord(const std::string& state, int screen, const std::string& title,
                            int valueSize, const std::vector<SdField>& own,
                            const std::vector<SdField>& extra, bool display = false,
                            int desc = 0, int sub = 0, int seq = 0, int key = 0, int type = 0) {
  // Bytes not set below stay zero. Indexes count from 0.
  std::string r(80, '\0');
  r.replace(0, 2, state);
  r[2] = static_cast<char>(screen);
  r[3] = 'F';
  PutLE16(r, 6, valueSize);
  PutLE16(r, 8, static_cast<int>(own.size()));
  PutLE16(r, 10, static_cast<int>(extra.size()));
  r[16] = 1;
  // The title takes exactly 30 bytes, index 17 to 46; another length would shift what follows.
  r.replace(17, 30, Fit(title, 30));
  r[47] = 'F';
  r[72] = static_cast<char>(desc);
  r[73] = 0x05;
  r[74] = 'x';
  r[75] = 'y';
  r[76] = static_cast<char>(sub);
  r[77] = static_cast<char>(seq);
  r[78] = static_cast<char>(key);
  r[79] = static_cast<char>(type);
  // Own fields come first, extra ones after them; the loader's table keeps this order.
  std::vector<SdField> all = own;
  all.insert(all.end(), extra.begin(), extra.end());
  for (const SdField& f : all) {
    std::string d(8, '\0');
    d[0] = static_cast<char>(f.flagBits);
    d[1] = static_cast<char>(f.type);
    d[2] = static_cast<char>(f.length);
    d[3] = static_cast<char>(f.decimals);
    d[4] = 'q';
    d[5] = 9;
    PutLE16(d, 6, f.offset);
    r += d;
  }
  if (display) {
    // Start positions count from 1. With three fields the record has 80 + 24 = 104 bytes so far,
    // so 105 is stored.
    PutLE16(r, 12, static_cast<int>(r.size()) + 1);
    for (size_t i = 0; i < all.size(); ++i) {
      std::string d(8, '\0');
      d[0] = 3;
      d[1] = static_cast<char>(i + 1);
      d[4] = 'D';
      d[5] = 1;  // label 1
      PutLE16(d, 6, 500 + static_cast<int>(i));
      r += d;
    }
    // Taken after the display entries are added: 104 + 24 + 1 = 129.
    PutLE16(r, 14, static_cast<int>(r.size()) + 1);
    // The length 3 is given explicitly; the seven characters of the text match 2 x 3 + 1.
    r += std::string("L\x02\x03", 3) + "LABEL-1";
  }
  // Set last, when the size is final: 138 in the example with three fields.
  PutLE16(r, 4, static_cast<int>(r.size()));
  return r;
}

}  // namespace taxtest
