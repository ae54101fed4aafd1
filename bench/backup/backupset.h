// What the backup and restore benchmarks share: the group's data they back up (50 files of
// 4 MB of text-like data), timing a command, and quoting a path for the shell.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace backup_bench {

inline constexpr int kFiles = 50;
inline constexpr std::size_t kFileBytes = 4u << 20;
inline constexpr int kRounds = 3;

// Text-like data: words from a small vocabulary with numbers, as tax data compresses.
inline void WriteData(const std::string& group) {
  std::mt19937 rng(22);
  const char* words[] = {"ENTITY", "FEDERAL", "STATE", "INCOME", "DEDUCT", "CREDIT", "TOTAL", "LINE",
                         "SCHEDULE", "AMOUNT", "RETURN", "GROUP", "  ", "\r\n", "0", "-"};
  for (int f = 0; f < kFiles; ++f) {
    std::string data;
    data.reserve(kFileBytes + 64);
    while (data.size() < kFileBytes) {
      data += words[rng() % 16];
      data += std::to_string(rng() % 100000);
      data += ' ';
    }
    data.resize(kFileBytes);
    char name[32];
    snprintf(name, sizeof name, "/DBB%04dR.BTV", f);
    std::ofstream(group + name, std::ios::binary) << data;
  }
}

inline double Seconds(const std::string& command) {
  auto start = std::chrono::steady_clock::now();
  int rc = std::system(command.c_str());
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (rc != 0) std::fprintf(stderr, "\"%s\" ended with %d\n", command.c_str(), rc);
  return s;
}

inline std::string Q(const std::string& s) { return "'" + s + "'"; }

}  // namespace backup_bench
