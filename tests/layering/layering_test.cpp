// Dependencies point down only: platform <- lib/system <- lib/ui <- lib/entitydb, lib/taxdata,
// lib/print <- lib/calc, lib/transfer <- programs. Every #include "..." of the source tree is
// checked against a table of what each folder must not include.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rule {
  std::string folder;                  // a file under this folder ...
  std::vector<std::string> forbidden;  // ... includes nothing under these
};

// What lies above a layer: each folder's own list names every higher layer and the world
// outside the library.
const std::vector<std::string> kOutside = {"programs/", "tools/", "tests/", "bench/"};

std::vector<std::string> With(std::vector<std::string> prefixes) {
  prefixes.insert(prefixes.end(), kOutside.begin(), kOutside.end());
  return prefixes;
}

const std::vector<Rule>& Rules() {
  static const std::vector<Rule> rules = {
      {"platform/", With({"lib/"})},
      {"lib/system/", With({"lib/ui/", "lib/entitydb/", "lib/taxdata/", "lib/print/", "lib/calc/",
                            "lib/transfer/"})},
      // The screen library is what the data layers show their lists and messages through.
      {"lib/ui/", With({"lib/entitydb/", "lib/taxdata/", "lib/print/", "lib/calc/",
                        "lib/transfer/"})},
      {"lib/entitydb/", With({"lib/calc/", "lib/transfer/"})},
      {"lib/taxdata/", With({"lib/calc/", "lib/transfer/"})},
      {"lib/print/", With({"lib/calc/", "lib/transfer/"})},
      {"lib/calc/", kOutside},
      {"lib/transfer/", kOutside},
      {"lib/", kOutside},
      {"tools/", {"programs/", "tests/", "bench/"}},
      {"tests/", {"bench/"}},
  };
  return rules;
}

// The first line of an include that breaks the rules for a file at path (relative to the
// source root), or "" when it keeps them. Besides the table, a program includes no other
// program's modules.
std::string Violation(const std::string& path, const std::string& include) {
  for (const Rule& r : Rules()) {
    if (path.rfind(r.folder, 0) != 0) continue;
    for (const std::string& f : r.forbidden) {
      if (include.rfind(f, 0) == 0) return path + " includes " + include;
    }
  }
  if (path.rfind("programs/", 0) == 0 && include.rfind("programs/", 0) == 0) {
    size_t own = path.find('/', 9);
    if (include.compare(0, own + 1, path, 0, own + 1) != 0) return path + " includes " + include;
  }
  return "";
}

// Host file-system headers that only the platform layer uses: the library reaches files,
// directories and their attributes through platform/dos.
const std::vector<std::string> kHostFileHeaders = {"dirent.h", "sys/stat.h", "sys/xattr.h"};

struct Include {
  std::string path;  // of the including file, relative to the source root
  std::string target;
  bool system = false;  // #include <...>
};

std::vector<Include> TreeIncludes(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*(["<])([^">]+)[">])");
  std::vector<Include> out;
  for (const char* top : {"platform", "lib", "programs", "tools", "tests", "bench"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      if (!e.is_regular_file()) continue;
      std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc") continue;
      std::string rel = fs::relative(e.path(), root).generic_string();
      std::ifstream in(e.path());
      std::string line;
      std::smatch m;
      while (std::getline(in, line)) {
        if (std::regex_search(line, m, kInclude)) {
          out.push_back({rel, m[2].str(), m[1].str() == "<"});
        }
      }
    }
  }
  return out;
}

TEST(Layering, TheTableCatchesIncludesThatGoUp) {
  EXPECT_NE(Violation("lib/system/trace.cpp", "lib/ui/screen_output.h"), "");
  EXPECT_NE(Violation("lib/ui/codelist_btv.cpp", "lib/calc/btvcreate.h"), "");
  EXPECT_NE(Violation("platform/dos/path.cpp", "lib/system/trace.h"), "");
  EXPECT_NE(Violation("lib/calc/treewalk.cpp", "programs/treewalk/calcinit.h"), "");
  EXPECT_NE(Violation("lib/print/printers.cpp", "tools/rmtool/rmlib.h"), "");
  EXPECT_NE(Violation("programs/treewalk/main.cpp", "programs/sumcheck/checksum.h"), "");
  EXPECT_EQ(Violation("programs/treewalk/main.cpp", "programs/treewalk/calcinit.h"), "");
  EXPECT_EQ(Violation("lib/ui/picklist.cpp", "lib/system/trace.h"), "");
  EXPECT_EQ(Violation("lib/entitydb/entitylist.cpp", "lib/ui/codelist.h"), "");
  EXPECT_EQ(Violation("tests/lib/ui/picklist/picklist_test.cpp", "lib/ui/picklist.h"), "");
}

TEST(Layering, NoIncludeOfTheTreeGoesUp) {
  const char* src = std::getenv("KELBRY_SRC");
  fs::path root = src && *src ? src : KELBRY_SRC;
  std::vector<Include> includes = TreeIncludes(root);
  ASSERT_GT(includes.size(), 500u) << "no source tree at " << root;
  std::vector<std::string> broken;
  for (const Include& i : includes) {
    if (i.system) continue;
    std::string v = Violation(i.path, i.target);
    if (!v.empty()) broken.push_back(v);
  }
  std::string all;
  for (const std::string& b : broken) all += b + "\n";
  EXPECT_TRUE(broken.empty()) << all;
}

TEST(Layering, TheLibraryLeavesHostFileCallsToThePlatform) {
  const char* src = std::getenv("KELBRY_SRC");
  fs::path root = src && *src ? src : KELBRY_SRC;
  std::string broken;
  for (const Include& i : TreeIncludes(root)) {
    if (!i.system || i.path.rfind("lib/", 0) != 0) continue;
    for (const std::string& h : kHostFileHeaders) {
      if (i.target == h) broken += i.path + " includes <" + h + ">\n";
    }
  }
  EXPECT_EQ(broken, "");
}

}  // namespace
