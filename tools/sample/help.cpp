// The help files of the sample: the manager's help file and the exception help file in the home
// directory C:\QV\ (also the system directory), record-manager files of 83-byte help records
// built from data/help.txt.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/rmtool/rmlib.h"
#include "tools/sample/sample.h"

namespace {

// Converts help.txt into one or more record-manager files in a single pass. BuildHelp keeps the
// current file name, text id and variant as state: '@' starts a file, '=' a help text and '|' adds
// a line to it. Records pile up in memory until the next '@' or the end of input, when WriteFile
// writes them out.
constexpr int kRecordLen = 83;

// The seven bytes in front of the text (five of id, one of variant, one of line number) are the
// file's unique key. That leaves 76 bytes for text; longer text is cut.
std::string HelpRecord(const std::string& id, int variant, int line, const std::string& text) {
  std::string r = id.substr(0, 5);
  r.resize(5, ' ');
  r += static_cast<char>(variant);
  r += static_cast<char>(line);
  r += text.substr(0, kRecordLen - 7);
  r.resize(kRecordLen, ' ');
  return r;
}

int WriteFile(const SampleContext& ctx, const std::string& name, const std::vector<std::string>& records) {
  // No name means no '@' has been seen yet, so the flush at the first '@' does nothing.
  if (name.empty()) return 0;
  std::string error;
  std::vector<std::string> lines;
  for (const std::string& r : records) lines.push_back(rmtool::EncodeRecord(r));
  int st = rmtool::BuildFile(ctx.root + "/c/QV/" + name, "record 83\nkey 1:7\n", lines, error);
  if (st != 0) fprintf(stderr, "mksample: help file %s: %d %s\n", name.c_str(), st, error.c_str());
  return st;
}

int BuildHelp(SampleContext& ctx) {
  std::string file;
  std::vector<std::string> records;
  std::string id;
  int variant = 0, line = 0, lineLimit = 0;
  for (const std::string& l : SampleLines(ctx, "help.txt")) {
    if (l[0] == '@') {
      if (WriteFile(ctx, file, records)) return 1;
      file = l.substr(1);
      records.clear();
      // Forces a new '=' before text lines in the new file.
      id.clear();
    } else if (l[0] == '=') {
      std::vector<std::string> p = SampleSplit(l.substr(1));
      if (file.empty() || p.size() != 6) return SampleFail("help.txt", l, "a help text needs a file and six items");
      int n[5];
      for (int i = 0; i < 5; ++i) {
        n[i] = std::atoi(p[static_cast<size_t>(i + 1)].c_str());
        if (n[i] < 0 || n[i] > 255) return SampleFail("help.txt", l, "numbers are character codes (0-255)");
      }
      id = p[0];
      variant = n[0];
      line = 0;
      lineLimit = 255;
      std::string header;
      for (int i = 1; i < 5; ++i) header += static_cast<char>(n[i]);
      records.push_back(HelpRecord(id, variant, 0, header));
    } else if (l[0] == '|') {
      if (id.empty()) return SampleFail("help.txt", l, "a line before its help text");
      if (++line >= lineLimit) return SampleFail("help.txt", l, "more than 254 lines");
      records.push_back(HelpRecord(id, variant, line, l.substr(1)));
    } else {
      return SampleFail("help.txt", l, "unknown line");
    }
  }
  // No '@' follows the last file, so it is written here.
  return WriteFile(ctx, file, records);
}

}  // namespace

KELBRY_SAMPLE_BUILDER(30, BuildHelp);
