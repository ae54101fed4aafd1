// Printing a report of 10,000 lines to a file device (KELBRY_LPT1), page by page through the
// print device, timed as a ratio against copying the same bytes to a file with one write loop
// (one write per line). Usage: bench_print [FOLDER] (default: a folder under /tmp).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/print/printdev.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "platform/dos/path.h"
#include "programs/printque/reportprint.h"
#include "tests/support/sample.h"

namespace {

constexpr int kLines = 10000;

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double Print(const std::string& port) {
  std::filesystem::remove(port);
  auto t0 = std::chrono::steady_clock::now();
  int opt = 0;
  int st = PrintReport(PrintDir() + "BENCH01S.QVP", "N", "", opt, "", 11);
  std::string mode = "D", none;
  int pitch = 10, lpi = 6, close = kSetPrinterClose;
  SetPrinter(mode, pitch, lpi, none, close);
  double s = Seconds(t0);
  if (st != 0) fprintf(stderr, "bench_print: PrintReport ended with %d\n", st);
  return s;
}

// The printed bytes again, one write per line.
double Copy(const std::vector<std::string>& lines, const std::string& to) {
  auto t0 = std::chrono::steady_clock::now();
  int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  for (const auto& l : lines) {
    if (::write(fd, l.data(), l.size()) != static_cast<ssize_t>(l.size())) break;
  }
  ::close(fd);
  return Seconds(t0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string root = argc > 1 ? argv[1] : "/tmp/bench_print." + std::to_string(getpid());
  std::filesystem::remove_all(root);
  std::string cmd = std::string(KELBRY_BIN) + "/mksample " + root + " >/dev/null";
  if (system(cmd.c_str()) != 0) {
    fprintf(stderr, "bench_print: mksample failed\n");
    return 1;
  }
  for (const auto& [name, value] : testenv::SampleSettings(root)) setenv(name.c_str(), value.c_str(), 1);
  unsetenv("KELBRY_COMMON");
  const std::string port = root + "/lpt1.out", keys = root + "/keys";
  std::ofstream(keys).close();  // headless, no keys: nobody stops the printing
  setenv("KELBRY_LPT1", port.c_str(), 1);
  setenv("KELBRY_KEYS", keys.c_str(), 1);
  setenv("KELBRY_SCREEN", "", 1);
  if (chdir(testenv::SampleWorkDir(root).c_str()) != 0) return 1;
  dos::ReloadDriveTable();
  std::string message;
  if (StartProgram("BENCH", message) != 0) {
    fprintf(stderr, "bench_print: %s\n", message.c_str());
    return 1;
  }
  {
    std::ofstream out(root + "/f/QVDATA/ABC/BENCH01S.QVP", std::ios::binary);
    for (int i = 1; i <= kLines; ++i) {
      out << "  LINE " << i << "   INCOME ITEM " << i % 97 << "        " << i * 13 << ".00\r\n";
    }
  }
  double best = 1e9, bestCopy = 1e9;
  for (int r = 0; r < 5; ++r) best = std::min(best, Print(port));
  // The same bytes, cut where the device got them: one line of the page after another.
  std::string printed = ReadAll(port);
  std::vector<std::string> lines;
  for (size_t at = 0; at < printed.size();) {
    size_t nl = printed.find('\n', at);
    size_t end = nl == std::string::npos ? printed.size() : nl + 1;
    lines.push_back(printed.substr(at, end - at));
    at = end;
  }
  for (int r = 0; r < 5; ++r) bestCopy = std::min(bestCopy, Copy(lines, root + "/copy.out"));
  printf("report of %d lines (%zu bytes printed): print %.4f s, write loop %.4f s, ratio %.1f\n",
         kLines, printed.size(), best, bestCopy, best / bestCopy);
  if (argc <= 1) std::filesystem::remove_all(root);
  return 0;
}
