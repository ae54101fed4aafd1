// DIAGNOSE over installed files of 500 MB in total (50 files of 10 MB in the federal manager's
// directory of a sample installation), timed as a ratio against a tight loop of the checksum
// alone over the same bytes. Target: at most 1.3. Usage: bench_diagnose [FOLDER] (default: a
// folder under /tmp, removed afterwards).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 50;
constexpr size_t kFileSize = 10u << 20;
constexpr int kRuns = 3;
constexpr double kTarget = 1.3;

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Name(int i) {
  char buf[16];
  snprintf(buf, sizeof buf, "BIGFIL%02d.DAT", i);
  return buf;
}

// The checksum of the installation lists, written out here: shift left, add into the low byte
// without carry, fold the bit shifted out back in with A097h; zero bytes up to 128.
uint16_t Checksum(const std::vector<unsigned char>& data) {
  uint16_t h = 0;
  auto step = [&h](unsigned char b) {
    const bool top = h & 0x8000u;
    h = static_cast<uint16_t>(h << 1);
    h = static_cast<uint16_t>((h & 0xFF00u) | ((h + b) & 0xFFu));
    if (top) h ^= 0xA097u;
  };
  for (unsigned char b : data) step(b);
  for (size_t n = data.size() % 128 ? 128 - data.size() % 128 : 0; n > 0; --n) step(0);
  return h;
}

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  bool temporary = argc < 2;
  if (temporary) {
    char tmpl[] = "/tmp/kelbry-bench-diagnose-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    root = tmpl;
  } else {
    root = argv[1];
  }
  const std::string sample = root + "/sample";
  if (std::system((Quote(std::string(KELBRY_BIN) + "/mksample") + " " + Quote(sample) + " >/dev/null").c_str()) != 0) {
    fprintf(stderr, "bench_diagnose: mksample failed\n");
    return 1;
  }
  // The installed files and their list, the list's lines from the checksum above.
  const std::string dir = sample + "/c/VORNEX/HN/";
  std::string list;
  uint32_t seed = 24;
  for (int i = 0; i < kFiles; ++i) {
    std::vector<unsigned char> bytes(kFileSize);
    for (auto& b : bytes) {
      seed = seed * 1664525u + 1013904223u;
      b = static_cast<unsigned char>(seed >> 24);
    }
    std::ofstream(dir + Name(i), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const uint16_t h = Checksum(bytes);
    char line[96];
    snprintf(line, sizeof line, "\\VORNEX\\HN\\%s %02X %02X %010zu\r\n", Name(i).c_str(), h >> 8, h & 0xFF, bytes.size());
    list += line;
  }
  std::ofstream(dir + "HNFDRCRC", std::ios::binary) << list << "0\r\n";
  std::ofstream(root + "/nokeys").close();

  const std::string command = ". " + Quote(sample + "/env.sh") + " && cd \"$KELBRY_WORKDIR\" && KELBRY_KEYS=" +
                              Quote(root + "/nokeys") + " KELBRY_SCREEN= " + Quote(sample + "/f/QV/DIAGNOSE.EXE") +
                              " HN > " + Quote(root + "/out");
  std::vector<double> diagnose, loop;
  for (int run = 0; run < kRuns; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    if (std::system(("sh -c " + Quote(command)).c_str()) != 0) {
      fprintf(stderr, "bench_diagnose: DIAGNOSE failed\n");
      return 1;
    }
    diagnose.push_back(Seconds(std::chrono::steady_clock::now() - t0));
    double sum = 0;
    volatile unsigned check = 0;  // keeps the loop's results alive
    for (int i = 0; i < kFiles; ++i) {
      std::vector<unsigned char> bytes = ReadAll(dir + Name(i));
      auto t1 = std::chrono::steady_clock::now();
      check = check ^ Checksum(bytes);
      sum += Seconds(std::chrono::steady_clock::now() - t1);
    }
    loop.push_back(sum);
  }
  std::ifstream in(root + "/out");
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const bool allGood = out.find("Good 50 Bad 0 Missing 0") != std::string::npos;
  std::sort(diagnose.begin(), diagnose.end());
  std::sort(loop.begin(), loop.end());
  const double d = diagnose[kRuns / 2], l = loop[kRuns / 2];
  printf("DIAGNOSE over %d files, %zu MB: %.3f s; checksum loop alone: %.3f s\n", kFiles,
         kFiles * kFileSize >> 20, d, l);
  printf("ratio %.2f (target at most %.1f)%s\n", d / l, kTarget, allGood ? "" : "  -- not every file good!");
  if (temporary) fs::remove_all(root);
  return allGood ? 0 : 1;
}
