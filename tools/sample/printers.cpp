// The printers of the sample: the printer fields of the workstation control file written by the
// control-file builder (read, changed and written back), and the printer-control database
// EXTRPRNT in the system directory, from data/printers.txt and data/printers_db.txt.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "lib/system/text.h"
#include "tools/sample/sample.h"

namespace {

// Fills in two printer files, the second step running only when the first returns 0. The slot step
// loads the existing control record whole, overwrites ten-byte fields in memory and writes it back
// to the same path, so that file must already be on disk. The database step first gathers the
// types in a map, then writes a fixed directory followed by the strings the directory points to.
constexpr int kTypes = 28;
constexpr size_t kRecordLen = 3000;
// Indexed by the slot digit itself, so entry 0 is only a filler. The value is the number of the
// slot's own field, and the three fields before it hold the name: slot 2 uses field 40, with its
// name in 37-39.
const int kSlotFields[] = {0, 36, 40, 117, 121, 125};

// \xHH and \\ escapes; -1 on a bad escape.
int Unescape(const std::string& in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out += in[i];
      continue;
    }
    if (i + 1 < in.size() && in[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (i + 3 < in.size() && in[i + 1] == 'x' &&
               isxdigit(static_cast<unsigned char>(in[i + 2])) &&
               isxdigit(static_cast<unsigned char>(in[i + 3]))) {
      out += static_cast<char>(std::stoi(in.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      return -1;
    }
  }
  return 0;
}

// The control file of workstation 01 in the work directory (any manager's prefix).
std::string ControlFile(const std::string& work) {
  // With the error code a work directory that cannot be opened gives an empty loop and so "", not
  // an exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(work, ec)) {
    std::string n = e.path().filename().string();
    const std::string up = UpperAscii(n);
    if (up.size() == 8 && up.substr(2) == "FDSC01") return e.path().string();
  }
  return "";
}

// Fields count from 1: field 15 is bytes 140-149. The value is fitted to ten bytes, so the record
// keeps its length.
void PutField(std::string& rec, int n, const std::string& value) {
  rec.replace(static_cast<size_t>(n - 1) * 10, 10, SampleFit(value, 10));
}

int BuildPrinterSlots(SampleContext& ctx) {
  std::string path = ControlFile(ctx.root + "/c/QV/WORK");
  if (path.empty()) {
    fprintf(stderr, "mksample: printers: no workstation control file in C:\\QV\\WORK\\\n");
    return 1;
  }
  std::ifstream in(path, std::ios::binary);
  std::string rec((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (rec.size() != kRecordLen) {
    fprintf(stderr, "mksample: printers: %s is not a 3000-byte control record\n", path.c_str());
    return 1;
  }
  for (const auto& line : SampleLines(ctx, "printers.txt")) {
    auto p = SampleSplit(line);
    if (p.size() == 2 && p[0] == "compat") {
      PutField(rec, 15, p[1]);
      continue;
    }
    if (p.size() != 3 || p[0].size() != 1 || p[0][0] < '1' || p[0][0] > '5' || p[1].size() > 30 ||
        p[2].size() != 10) {
      return SampleFail("printers.txt", line, "slot|name|slot field expected");
    }
    int field = kSlotFields[p[0][0] - '0'];
    std::string name = SampleFit(p[1], 30);
    PutField(rec, field - 3, name.substr(0, 10));
    PutField(rec, field - 2, name.substr(10, 10));
    PutField(rec, field - 1, name.substr(20, 10));
    PutField(rec, field, p[2]);
  }
  return SampleWrite(path, rec);
}

int BuildPrinterDatabase(SampleContext& ctx) {
  std::map<int, std::pair<std::string, std::vector<std::string>>> types;
  for (const auto& line : SampleLines(ctx, "printers_db.txt")) {
    auto p = SampleSplit(line);
    if (p.size() != 14) return SampleFail("printers_db.txt", line, "type, name and 12 strings expected");
    int type = std::atoi(p[0].c_str());
    if (type < 1 || type > kTypes || p[1].size() > 32) {
      return SampleFail("printers_db.txt", line, "bad type or name");
    }
    std::vector<std::string> strings;
    for (size_t i = 2; i < 14; ++i) {
      std::string s;
      // The limit applies after unescaping, because the length is stored in a single byte.
      if (Unescape(p[i], s) != 0 || s.size() > 255) {
        return SampleFail("printers_db.txt", line, "bad string");
      }
      strings.push_back(s);
    }
    types[type] = {p[1], strings};
  }
  // The 38 bytes before type 1's entry belong to no type.
  std::string dir = SampleFit("PRINTER CONTROL DATABASE", 38);
  std::string blocks;
  // Positions count from 1. The directory takes 38 * 29 = 1102 bytes, so the first block starts at
  // 1103.
  size_t start = 38 * (kTypes + 1) + 1;
  for (int t = 1; t <= kTypes; ++t) {
    auto it = types.find(t);
    std::string name = it == types.end() ? "" : it->second.first;
    char pos[8];
    // Taken before this type's strings are appended. A type without a source line still adds
    // twelve zero length bytes: if type 1 is missing, it gets 001103 and type 2 gets 001115.
    snprintf(pos, sizeof pos, "%06zu", start + blocks.size());
    dir += SampleFit(name, 32) + pos;
    for (int i = 0; i < 12; ++i) {
      std::string s = it == types.end() ? "" : it->second.second[static_cast<size_t>(i)];
      blocks += static_cast<char>(s.size()) + s;
    }
  }
  return SampleWrite(ctx.root + "/c/QV/EXTRPRNT", dir + blocks);
}

int BuildPrinters(SampleContext& ctx) {
  if (int rc = BuildPrinterSlots(ctx)) return rc;
  return BuildPrinterDatabase(ctx);
}

}  // namespace

KELBRY_SAMPLE_BUILDER(60, BuildPrinters);
