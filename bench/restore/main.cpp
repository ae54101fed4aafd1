// The restore of the backup benchmark's set (200 MB in 50 files) from a fixed drive folder,
// timed against tar extracting the same files: the plain set against "tar xf", the compressed
// one against "tar -I 'zstd -d' -xf". Prints both ratios (targets: at most 1.25 each).
// Usage: bench_restore [FOLDER] (default: a folder under /tmp, removed at the end).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "bench/backup/backupset.h"

namespace fs = std::filesystem;
using namespace backup_bench;

int main(int argc, char** argv) {
  bool own = argc < 2;
  std::string base = own ? (fs::temp_directory_path() / ("kelbry-bench-restore-" + std::to_string(getpid()))).string() : argv[1];
  fs::create_directories(base);
  std::string root = base + "/sample";
  if (std::system((std::string(KELBRY_BIN) + "/mksample " + Q(root) + " >/dev/null").c_str()) != 0) return 1;
  std::string group = root + "/f/QVDATA/ABC";
  WriteData(group);
  std::string ram = "/dev/shm/kelbry-bench-restore-" + std::to_string(getpid());
  fs::create_directories(ram);
  auto program = [&](const std::string& name, const std::string& keys) {
    std::string file = base + "/keys-" + name;
    std::ofstream(file) << keys << "\n";
    return ". " + Q(root + "/env.sh") + " && cd \"$KELBRY_WORKDIR\" && KELBRY_DRIVES=\"$KELBRY_DRIVES;R=" + ram +
           "\" TMP='R:\\' KELBRY_KEYS=" + Q(file) + " " + KELBRY_BIN + "/" + name + " 2>/dev/null >/dev/null";
  };
  std::string backup = program("safekeep", "\"C\" Enter Enter \"N\" Enter \"N\" Enter \"N\" Enter \"N\" Enter \"N\" Enter F5 Enter Enter");
  // Drive C, the whole group; the set confirmed, the WARNING of the classes a set of group data
  // lacks, the current entity picked.
  std::string restore = program("recovery", "\"C\" Enter F5 Enter Enter Enter");
  std::string setDir = root + "/c/VORNEX/BACKUP";
  std::string compressor = root + "/c/QV/WORK/LWULCMPR.EXE";
  // The two sets and the two archives, made once.
  Seconds(backup);
  fs::rename(setDir, base + "/set-plain");
  fs::copy_file(root + "/c/QV/LWULCMPR.EXE", compressor);
  Seconds(backup);
  fs::rename(setDir, base + "/set-zstd");
  fs::remove(compressor);
  std::string files = "cd " + Q(group) + " && tar ";
  Seconds(files + "cf " + Q(base + "/out.tar") + " DBB*R.BTV");
  Seconds(files + "-I 'zstd -1' -cf " + Q(base + "/out.tar.zst") + " DBB*R.BTV");

  auto prepare = [&](const std::string& set) {
    std::string cmd = "rm -f " + Q(group) + "/DBB*R.BTV; rm -rf " + Q(setDir);
    if (!set.empty()) cmd += "; cp -r " + Q(base + "/" + set) + " " + Q(setDir);
    Seconds(cmd + "; sync");
  };
  std::string tarPlain = files + "xf " + Q(base + "/out.tar");
  std::string tarZstd = files + "-I 'zstd -d' -xf " + Q(base + "/out.tar.zst");
  double plain = 1e9, tar = 1e9, packed = 1e9, tarz = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    prepare("set-plain");
    plain = std::min(plain, Seconds(restore));
    prepare("");
    tar = std::min(tar, Seconds(tarPlain));
    prepare("set-zstd");
    packed = std::min(packed, Seconds(restore));
    prepare("");
    tarz = std::min(tarz, Seconds(tarZstd));
  }
  std::printf("restore of %d files, %zu MB from a fixed drive folder (TMP on a RAM drive)\n", kFiles,
              kFiles * kFileBytes >> 20);
  std::printf("uncompressed: recovery %.2f s, tar xf %.2f s, ratio %.2f (target <= 1.25)\n", plain, tar, plain / tar);
  std::printf("compressed:   recovery %.2f s, tar -I 'zstd -d' -xf %.2f s, ratio %.2f (target <= 1.25)\n", packed, tarz,
              packed / tarz);
  fs::remove_all(ram);
  if (own) fs::remove_all(base);
  return 0;
}
