// The backup of a set of 200 MB in 50 files to a fixed drive folder, timed against tar of the
// same files to the same disk: uncompressed against "tar cf", compressed against
// "tar -I 'zstd -1' -cf". Prints both ratios (targets: at most 1.25 each).
// Usage: bench_backup [FOLDER] (default: a folder under /tmp, removed at the end).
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
  std::string base = own ? (fs::temp_directory_path() / ("kelbry-bench-backup-" + std::to_string(getpid()))).string() : argv[1];
  fs::create_directories(base);
  std::string root = base + "/sample";
  if (std::system((std::string(KELBRY_BIN) + "/mksample " + Q(root) + " >/dev/null").c_str()) != 0) return 1;
  std::string group = root + "/f/QVDATA/ABC";
  WriteData(group);
  std::string keys = base + "/keys";
  // Drive C, group data alone, the estimate and the drive accepted.
  std::ofstream(keys) << "\"C\" Enter Enter \"N\" Enter \"N\" Enter \"N\" Enter \"N\" Enter \"N\" Enter F5 Enter Enter\n";
  // The workstation keeps TMP (the code-list work files) on a RAM drive, as DOS workstations
  // did: the entity list's transactions then cost no disk flushes.
  std::string ram = "/dev/shm/kelbry-bench-backup-" + std::to_string(getpid());
  fs::create_directories(ram);
  std::string run = ". " + Q(root + "/env.sh") + " && cd \"$KELBRY_WORKDIR\" && KELBRY_DRIVES=\"$KELBRY_DRIVES;R=" + ram +
                    "\" TMP='R:\\' KELBRY_KEYS=" + Q(keys) + " " +
                    KELBRY_BIN + "/safekeep 2>/dev/null >/dev/null; test -f " + Q(root + "/c/VORNEX/BACKUP/PNBCKABC.CTL");
  std::string clean = "rm -rf " + Q(root + "/c/VORNEX") + " " + Q(base + "/out.tar") + "; sync";
  std::string files = "cd " + Q(group) + " && tar ";
  std::string tarPlain = files + "cf " + Q(root + "/c/out.tar") + " DBB*R.BTV";
  std::string tarZstd = files + "-I 'zstd -1' -cf " + Q(root + "/c/out.tar") + " DBB*R.BTV";

  // Each timing the best of three, the runs alternating, every one starting from a clean target
  // with the written data on the disk.
  std::string rmTar = clean + "; rm -f " + Q(root + "/c/out.tar");
  std::string compressor = root + "/c/QV/WORK/LWULCMPR.EXE";
  double plain = 1e9, tar = 1e9, packed = 1e9, tarz = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    fs::remove(compressor);
    Seconds(rmTar);
    plain = std::min(plain, Seconds(run));
    Seconds(rmTar);
    tar = std::min(tar, Seconds(tarPlain));
    fs::copy_file(root + "/c/QV/LWULCMPR.EXE", compressor);
    Seconds(rmTar);
    packed = std::min(packed, Seconds(run));
    Seconds(rmTar);
    tarz = std::min(tarz, Seconds(tarZstd));
  }
  // The part of a run that does not grow with the data (start-up, the entity list in the
  // record-manager store with a transaction per entry, the set's small files): the same run
  // without the 50 files.
  std::string aside = base + "/aside";
  fs::create_directories(aside);
  for (int f = 0; f < kFiles; ++f) {
    char name[32];
    snprintf(name, sizeof name, "/DBB%04dR.BTV", f);
    fs::rename(group + name, aside + name);
  }
  fs::remove(compressor);
  double fixed = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    Seconds(rmTar);
    fixed = std::min(fixed, Seconds(run));
  }
  std::printf("backup of %d files, %zu MB to a fixed drive folder (TMP on a RAM drive)\n", kFiles, kFiles * kFileBytes >> 20);
  std::printf("uncompressed: safekeep %.2f s, tar cf %.2f s, ratio %.2f (target <= 1.25)\n", plain, tar, plain / tar);
  std::printf("compressed:   safekeep %.2f s, tar -I 'zstd -1' %.2f s, ratio %.2f (target <= 1.25)\n", packed, tarz,
              packed / tarz);
  std::printf("a run without the files: %.2f s; without it the ratios are %.2f and %.2f\n", fixed,
              (plain - fixed) / tar, (packed - fixed) / tarz);
  fs::remove_all(ram);
  if (own) fs::remove_all(base);
  return 0;
}
