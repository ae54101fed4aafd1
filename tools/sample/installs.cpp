// The installed managers of the sample (those of the installation log): each manager's
// directory with its installed files, master control file and module registration list, and
// the checksum lists, made by running SUMCHECK over the files (data/installs.txt).
#include <cstdio>
#include <filesystem>
#include <map>

#include "tools/sample/sample.h"

namespace {

constexpr int kFields = 300;
constexpr size_t kWidth = 10;

struct Manager {
  std::string code, listCode, dir, second;
};

// A DOS directory (C:\DIR or F:\DIR) on the host.
std::string HostOf(const SampleContext& ctx, const std::string& dos) {
  std::string h = ctx.root + (dos.substr(0, 1) == "F" ? "/f" : "/c");
  for (char ch : dos.substr(2)) h += ch == '\\' ? '/' : ch;
  return h;
}

// Deterministic content of an installed file.
std::string Content(const std::string& name, size_t size) {
  std::string s;
  s.reserve(size);
  for (size_t i = 0; s.size() < size; ++i) s += name[i % name.size()] + static_cast<char>(i % 7);
  return s;
}

void SetField(std::string& rec, int n, const std::string& v) {
  rec.replace(static_cast<size_t>(n - 1) * kWidth, kWidth, SampleFit(v, kWidth));
}

// The list line SUMCHECK prints for a file (path from the root of the drive of dos).
int ListLine(const SampleContext& ctx, const std::string& dos, const std::string& path,
             std::string& line) {
  const std::string cmd = "cd '" + HostOf(ctx, dos.substr(0, 2) + "\\") + "' && KELBRY_DRIVES='C=" + ctx.root + "/c;F=" +
                          ctx.root + "/f,remote' '" + ctx.binDir + "/sumcheck' '" + path + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return 1;
  char buf[256];
  line.clear();
  while (fgets(buf, sizeof buf, p)) line += buf;
  int rc = pclose(p);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (rc != 0 || line.empty()) {
    fprintf(stderr, "mksample: SUMCHECK %s failed: %s\n", path.c_str(), line.c_str());
    return 1;
  }
  return 0;
}

int BuildInstalls(SampleContext& ctx) {
  if (!std::filesystem::exists(ctx.binDir + "/sumcheck")) return 0;  // not built (yet)
  auto lines = SampleLines(ctx, "installs.txt");
  std::vector<Manager> managers;
  std::map<std::string, std::string> lists;  // list host path -> its lines
  std::map<std::string, std::string> regs;   // manager code -> registration lines
  for (const auto& line : lines) {
    auto f = SampleSplit(line);
    if (f[0] == "manager" && f.size() == 5 && f[3].size() > 2 && f[3][1] == ':') {
      Manager m{f[1], f[2], f[3], f[4]};
      managers.push_back(m);
      std::string rec(kFields * kWidth, ' ');
      SetField(rec, 7, "94");
      SetField(rec, 50, "VORNEX");
      SetField(rec, 65, "VORNEX");
      SetField(rec, 66, m.second);
      SetField(rec, 67, "C");
      if (int rc = SampleWrite(HostOf(ctx, m.dir) + "/" + m.code + "FDSCTL", rec)) return rc;
    } else if (f[0] == "file" && f.size() == 5) {
      const Manager* m = nullptr;
      for (const auto& x : managers)
        if (x.code == f[1]) m = &x;
      if (!m || f[3].size() != 12 || (f[2] != "R" && f[2] != "L") || (f[2] == "L" && m->second.empty()))
        return SampleFail("installs.txt", line, "unknown manager, location or a name not of 12 characters");
      const std::string dir = f[2] == "R" ? m->dir : std::string("C:\\VORNEX") + m->second;
      if (int rc = SampleWrite(HostOf(ctx, dir) + "/" + f[3], Content(f[3], std::stoul(f[4])))) return rc;
      std::string out;
      if (int rc = ListLine(ctx, dir, dir.substr(2) + "\\" + f[3], out)) return rc;
      lists[HostOf(ctx, dir) + "/" + m->listCode + "FD" + f[2] + "CRC"] += out + "\r\n";
    } else if (f[0] == "reg" && f.size() == 3) {
      regs[f[1]] += f[2] + "\r\n";
    } else {
      return SampleFail("installs.txt", line, "unknown kind or wrong number of fields");
    }
  }
  for (const auto& [path, text] : lists)
    if (int rc = SampleWrite(path, text + "0\r\n")) return rc;
  for (const auto& [code, text] : regs)
    if (int rc = SampleWrite(ctx.root + "/c/VORNEX/" + code + "AX9100", text)) return rc;
  return 0;
}

}  // namespace

KELBRY_SAMPLE_BUILDER(95, BuildInstalls);
