// mksample ROOT [DATA_DIR [BIN_DIR]]: builds a sample installation under ROOT.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "tools/sample/sample.h"

namespace {
// Collects builder functions, runs them in order of their numbers and saves the settings they
// leave in the context as env.sh. SampleRegistrar adds to the list and main sorts and runs it; the
// other functions are helpers shared by the builders. The list is a static inside a function so
// that it exists at the first registration, even one made while another source file's globals are
// being initialised.
std::vector<std::tuple<int, std::string, SampleBuilder>>& Builders() {
  static std::vector<std::tuple<int, std::string, SampleBuilder>> b;
  return b;
}
}  // namespace

SampleRegistrar::SampleRegistrar(int order, const char* name, SampleBuilder fn) {
  Builders().emplace_back(order, name, fn);
}

// An unreadable file and one with nothing but comments both give an empty list, so a builder that
// needs data must test for that. Returned lines are never empty, which lets callers look at
// line[0].
std::vector<std::string> SampleLines(const SampleContext& ctx, const std::string& file) {
  std::vector<std::string> out;
  std::ifstream in(ctx.dataDir + "/" + file);
  if (!in) {
    fprintf(stderr, "mksample: cannot read %s/%s\n", ctx.dataDir.c_str(), file.c_str());
    return out;
  }
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    out.push_back(line);
  }
  return out;
}

int SampleWrite(const std::string& hostPath, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path(), ec);
  FILE* f = fopen(hostPath.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "mksample: cannot write %s: %s\n", hostPath.c_str(), strerror(errno));
    return 1;
  }
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may fail only at the close, so its result counts too; it comes first in the
  // expression so that the file is closed even after a short write.
  ok = fclose(f) == 0 && ok;
  if (!ok) fprintf(stderr, "mksample: write failed for %s\n", hostPath.c_str());
  return ok ? 0 : 1;
}

int SampleInstall(const std::string& hostFrom, const std::string& hostTo) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A hard link cannot be made over an existing name, so the old file goes first.
  fs::remove(hostTo, ec);
  fs::create_hard_link(hostFrom, hostTo, ec);
  // Linking fails across file systems, for example; then a copy is made, and ec tells how that
  // went.
  if (ec) fs::copy_file(hostFrom, hostTo, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    fprintf(stderr, "mksample: cannot install %s: %s\n", hostTo.c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}

// Empty items are kept: "a||b" gives three parts, and an empty line gives one empty part.
std::vector<std::string> SampleSplit(const std::string& line, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = line.find(sep, start);
    parts.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

std::string SampleFit(const std::string& s, size_t width) {
  std::string out = s.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// Returns 1 so that a builder can report and fail in one statement.
int SampleFail(const std::string& file, const std::string& line, const std::string& why) {
  fprintf(stderr, "mksample: %s: %s: \"%s\"\n", file.c_str(), why.c_str(), line.c_str());
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: mksample ROOT [DATA_DIR [BIN_DIR]]\n");
    return 2;
  }
  SampleContext ctx;
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  // Builders put the root into settings, which must still hold when read from another directory.
  ctx.root = std::filesystem::absolute(argv[1]).lexically_normal().string();
  while (ctx.root.size() > 1 && ctx.root.back() == '/') ctx.root.pop_back();
  ctx.dataDir = argc > 2 ? argv[2] : std::string(KELBRY_SRC) + "/tools/sample/data";
  ctx.binDir = argc > 3 ? argv[3] : std::string(KELBRY_BIN);
  auto& b = Builders();
  // Equal numbers keep their order of registration, which across source files is not fixed by the
  // language; builders sharing a number, such as 70, must not rely on each other.
  std::stable_sort(b.begin(), b.end(),
                   [](auto& x, auto& y) { return std::get<0>(x) < std::get<0>(y); });
  for (auto& [order, name, fn] : b) {
    // The first failure ends the run, and env.sh is not written.
    if (int rc = fn(ctx)) {
      fprintf(stderr, "mksample: %s failed (%d)\n", name.c_str(), rc);
      return 1;
    }
  }
  std::string env;
  for (auto& [k, v] : ctx.env) {
    std::string q;
    // A single quote cannot stand inside a single-quoted shell string, so it's becomes 'it'\''s'.
    for (char c : v) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    env += "export " + k + "='" + q + "'\n";
  }
  return SampleWrite(ctx.root + "/env.sh", env);
}
