// Help files for the tests of the help viewer and the exception screen: record-manager files
// of 83-byte records keyed by help id, variant and line, written with the record-manager tool's
// library. Header-only: the test links tools_rmlib.
#pragma once
#include <string>
#include <vector>

#include "tools/rmtool/rmlib.h"

namespace testenv {

struct HelpText {
  std::string id;
  int variant = 0;
  int width = 60, linesPerPage = 10, pages = 1, left = 5;  // the header line's four numbers
  std::vector<std::string> lines;                          // lines 1, 2, ...
};

inline std::string HelpRecord(const std::string& id, int variant, int line, const std::string& text) {
  std::string r = id.substr(0, 5);
  r.resize(5, ' ');
  r += static_cast<char>(variant);
  r += static_cast<char>(line);
  r += text.substr(0, 76);
  r.resize(83, ' ');
  return r;
}

// Creates the help file (a DOS name through the drive table, or a host path); 0 or the status.
inline int WriteHelpFile(const std::string& name, const std::vector<HelpText>& texts,
                         std::string& error) {
  std::vector<std::string> records;
  for (const HelpText& t : texts) {
    std::string header;
    for (int n : {t.width, t.linesPerPage, t.pages, t.left}) header += static_cast<char>(n);
    records.push_back(rmtool::EncodeRecord(HelpRecord(t.id, t.variant, 0, header)));
    for (size_t i = 0; i < t.lines.size(); ++i) {
      records.push_back(rmtool::EncodeRecord(HelpRecord(t.id, t.variant, static_cast<int>(i + 1), t.lines[i])));
    }
  }
  return rmtool::BuildFile(name, "record 83\nkey 1:7\n", records, error);
}

}  // namespace testenv
