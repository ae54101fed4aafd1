// What the transfer programs of the sample read: the managers' transform databases
// (data/transform.txt), the state manager's own copies of the screen definitions and parameter
// tables, and the import files of the sample entities (data/imports.txt) in the work directory
// and the fedmove source files in the print directory.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "lib/taxdata/records.h"
#include "tools/rmtool/rmlib.h"
#include "tools/sample/sample.h"

namespace {

// The managers whose home directory C:\QV\ holds a transform database.
const char* const kManagers[] = {"HN", "JR"};

struct TransformFile {
  const char* name;
  const char* layout;
};

const std::map<std::string, TransformFile> kFiles = {
    {"impexp", {"IMPEXP.BTV", "record 13\nkey 1:7\nkey 8:6 dup\n"}},
    {"qtdfmv", {"QTDFMV.BTV", "record 13\nkey 1:7 dup\n"}},
    {"qaaclc", {"QAACLC.BTV", "record 13\nkey 1:6 dup\n"}},
    {"qtdclc", {"QTDCLC.BTV", "record 13\nkey 1:6\n"}},
    {"qaafmv", {"QAAFMV.BTV", "record 12\nkey 1:6\n"}},
};

std::string Word(int v) {
  std::string s(2, '\0');
  PutLE16(s, 0, v);
  return s;
}

// A state code and two numbers: a BE location or a foreign key's code and field.
std::string KeyPart(const std::string& state, const std::string& a, const std::string& b) {
  return SampleFit(state, 2) + Word(atoi(a.c_str())) + Word(atoi(b.c_str()));
}

int BuildTransformDatabase(SampleContext& ctx) {
  std::map<std::string, std::vector<std::string>> records;
  for (const auto& entry : kFiles) records[entry.first];
  for (const std::string& line : SampleLines(ctx, "transform.txt")) {
    auto p = SampleSplit(line);
    if (p.size() < 2 || !kFiles.count(p[1])) return SampleFail("transform.txt", line, "bad line");
    std::string rec;
    if (p[0] == "I" && p.size() == 9 && p[2].size() == 1)
      rec = p[2] + KeyPart(p[3], p[4], p[5]) + KeyPart(p[6], p[7], p[8]);
    else if (p[0] == "E" && p.size() == 9 && p[5].size() == 1)
      rec = KeyPart(p[2], p[3], p[4]) + p[5] + KeyPart(p[6], p[7], p[8]);
    else if (p[0] == "M" && p.size() == 8)
      rec = KeyPart(p[2], p[3], p[4]) + KeyPart(p[5], p[6], p[7]);
    else
      return SampleFail("transform.txt", line, "bad line");
    records[p[1]].push_back(rmtool::EncodeRecord(rec));
  }
  for (const char* manager : kManagers) {
    for (const auto& [file, layout] : kFiles) {
      std::string error;
      const std::string host = ctx.root + "/c/QV/" + manager + layout.name;
      if (rmtool::BuildFile(host, layout.layout, records[file], error) != 0)
        return SampleFail("transform.txt", host, error);
    }
  }
  return 0;
}

// The state manager reads screens and parameter tables under its own code: copies of the
// federal manager's files (built before from screens.txt and params.txt).
int CopyStateManagerTables(SampleContext& ctx) {
  namespace fs = std::filesystem;
  const fs::path home = fs::path(ctx.root) / "c" / "QV";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(home, ec)) {
    const std::string name = entry.path().filename().string();
    const bool sd = name == "HNFSSD.BTV";
    const bool ap = name.rfind("HN", 0) == 0 && name.size() == 6 && name.substr(4) == "AP";
    if (!sd && !ap) continue;
    fs::copy_file(entry.path(), home / ("JR" + name.substr(2)), fs::copy_options::overwrite_existing,
                  ec);
    if (ec) return SampleFail("transfer", name, ec.message());
  }
  return ec ? SampleFail("transfer", home.string(), ec.message()) : 0;
}

int WriteImportFiles(SampleContext& ctx) {
  std::string name, dir, text;
  auto flush = [&]() { return name.empty() ? 0 : SampleWrite(dir + name, text); };
  for (const std::string& line : SampleLines(ctx, "imports.txt")) {
    if (line.rfind("F|", 0) == 0 || line.rfind("P|", 0) == 0) {
      if (int rc = flush()) return rc;
      name = line.substr(2);
      dir = ctx.root + (line[0] == 'F' ? "/c/QV/WORK/" : "/f/QVDATA/ABC/");
      text.clear();
    } else if (line.rfind("L|", 0) == 0 && !name.empty()) {
      text += line.substr(2) + "\r\n";
    } else {
      return SampleFail("imports.txt", line, "bad line");
    }
  }
  return flush();
}

int BuildTransfer(SampleContext& ctx) {
  if (int rc = BuildTransformDatabase(ctx)) return rc;
  if (int rc = CopyStateManagerTables(ctx)) return rc;
  return WriteImportFiles(ctx);
}

}  // namespace

KELBRY_SAMPLE_BUILDER(55, BuildTransfer);
