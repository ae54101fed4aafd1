// rmtool: record-manager files from the command line.
//   rmtool create FILE LAYOUTFILE      create (replacing) FILE from a layout text
//   rmtool load FILE RECORDFILE        insert the records of a record file (all or none)
//   rmtool build FILE LAYOUTFILE RECORDFILE
//   rmtool dump FILE [KEY]             every record in the order of key KEY (default 0)
//   rmtool stat FILE                   record length, page size, records, distinct keys
// FILE is a DOS name (through KELBRY_DRIVES) or a host path.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/rmtool/rmlib.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: rmtool create FILE LAYOUTFILE | load FILE RECORDFILE | build FILE LAYOUTFILE RECORDFILE |"
               " dump FILE [KEY] | stat FILE\n");
  return 2;
}

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

int Report(int st, const std::string& error) {
  if (st) std::fprintf(stderr, "rmtool: %s\n", error.c_str());
  return st ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string cmd = argv[1], file = argv[2], error, spec, records;
  if (cmd == "create" || cmd == "build") {
    if (argc != (cmd == "create" ? 4 : 5)) return Usage();
    if (!ReadText(argv[3], spec)) return Report(-1, std::string("cannot read ") + argv[3]);
    if (cmd == "build" && !ReadText(argv[4], records)) return Report(-1, std::string("cannot read ") + argv[4]);
    if (cmd == "create") return Report(rmtool::CreateFile(file, spec, error), error);
    return Report(rmtool::BuildFile(file, spec, Lines(records), error), error);
  }
  if (cmd == "load") {
    if (argc != 4) return Usage();
    if (!ReadText(argv[3], records)) return Report(-1, std::string("cannot read ") + argv[3]);
    return Report(rmtool::InsertRecords(file, Lines(records), error), error);
  }
  if (cmd == "dump") {
    if (argc > 4) return Usage();
    int key = argc == 4 ? std::atoi(argv[3]) : 0;
    std::vector<std::string> recs;
    int st = rmtool::ReadByKey(file, key, recs, error);
    for (const auto& r : recs) std::cout << rmtool::EncodeRecord(r) << "\n";
    return Report(st, error);
  }
  if (cmd == "stat") {
    if (argc != 3) return Usage();
    rmtool::FileStats s;
    int st = rmtool::StatFile(file, s, error);
    if (st == 0) {
      std::cout << "record " << s.recordLength << (s.variable ? " variable" : "") << "\npage " << s.pageSize
                << "\nrecords " << s.records << "\n";
      for (size_t k = 0; k < s.distinct.size(); ++k) std::cout << "key " << k << " distinct " << s.distinct[k] << "\n";
    }
    return Report(st, error);
  }
  return Usage();
}
