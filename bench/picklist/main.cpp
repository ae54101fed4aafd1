// A pick list over a file-backed code list: the time to open it, to page to its end and to find
// a code near the end, each as a ratio against reading the work file once. Runs headless in a
// temporary installation. Usage: bench_picklist [ENTRIES] (default 10000).
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/system/startup.h"
#include "lib/ui/codelist.h"
#include "lib/ui/picklist.h"
#include "lib/ui/screen_output.h"
#include "platform/dos/path.h"

namespace {

using Clock = std::chrono::steady_clock;

// The phases only move forward. BeforeSelectKey reads the current one on each call to choose the
// next key, and takes a timestamp when opening and when paging is over.
enum class Phase { Open, Paging, Search, Done };

struct Run {
  Phase phase = Phase::Open;
  // main stamps start and found around SelectFromList, while the hook stamps opened and paged from
  // inside it. The search time therefore also covers whatever the list does between accepting the
  // code and returning.
  Clock::time_point start, opened, paged, found;
  int count = 0;
  int pages = 0;
  std::string target;
};
Run g_run;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The hooks drive the list: page down to the end, then type a code and Enter.
int BeforeSelectKey(std::string& code, ListControl& lc, int& flag) {
  switch (g_run.phase) {
    // The first call means the list is ready for a key, so opening ends here. Falling through lets
    // this same call send the first PgDn.
    case Phase::Open:
      g_run.opened = Clock::now();
      g_run.phase = Phase::Paging;
      [[fallthrough]];
    case Phase::Paging:
      // count must equal the number of entries appended, because reaching it is the sole sign that
      // the last page has been shown.
      if (lc.currentIndex < g_run.count) {
        lc.lastKey = 81;  // PgDn
        flag = -1;
        ++g_run.pages;
        break;
      }
      g_run.paged = Clock::now();
      g_run.phase = Phase::Search;
      // Goes back to the first entry, so the search does not start beside its target, which is the
      // last entry but one.
      lc.currentIndex = 1;
      lc.cursorRow = 1;
      [[fallthrough]];
    case Phase::Search:
      code = g_run.target;
      lc.lastKey = 13;
      flag = -1;
      g_run.phase = Phase::Done;
      break;
    // Reached only if the list asks again after the Enter. Esc then keeps the run from waiting for
    // more input.
    case Phase::Done:
      lc.lastKey = 27;
      flag = -1;
      break;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
  // atoi gives 0 for text that is no number, so "abc", 0 and -5 all run with 10000.
  if (entries < 1) entries = 10000;
  char tmpl[] = "/tmp/bench_picklist_XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  std::string root = tmpl;
  std::filesystem::create_directories(root + "/c");
  setenv("KELBRY_DRIVES", ("C=" + root + "/c").c_str(), 1);
  setenv("WSID", "01", 1);
  setenv("TMP", "C:\\", 1);
  std::string keys = root + "/keys";
  std::ofstream(keys) << "Esc\n";
  setenv("KELBRY_KEYS", keys.c_str(), 1);
  unsetenv("KELBRY_SCREEN");
  if (chdir((root + "/c").c_str()) != 0) return 1;
  dos::ReloadDriveTable();
  ResetSystemModules();
  ResetScreenOutput();
  ResetCodeListState();
  Wire(ListHooks{.BeforeSelectKey = BeforeSelectKey});

  ListControl lc;
  std::string c, m, d;
  int index = 0;
  if (SetCodeList(kCLCreateFile, c, m, d, index, lc.slot) != 0) return 1;
  char buf[32];
  for (int i = 1; i <= entries; ++i) {
    // Zero padding makes text order equal number order up to 9999999, and the seven digits match
    // codeWidth below.
    std::snprintf(buf, sizeof buf, "%07d", i);
    c = buf;
    m = "";
    d = std::string("Entry number ") + buf;
    if (SetCodeList(kCLAppend, c, m, d, index, lc.slot) != 0) return 1;
  }
  if (SetCodeList(kCLFlush, c, m, d, index, lc.slot) != 0) return 1;
  // With 10000 entries the target is 0009999.
  std::snprintf(buf, sizeof buf, "%07d", entries - 1);
  g_run.target = buf;
  g_run.count = entries;

  std::string host = root + "/c/WKSEL101.TMP";
  auto r0 = Clock::now();
  std::ifstream in(host, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto r1 = Clock::now();
  double readMs = Ms(r0, r1);
  // Keeps the ratios below from dividing by zero when the clock shows no elapsed time.
  if (readMs <= 0) readMs = 1e-6;

  lc.mode = 1;
  lc.codeWidth = 7;
  lc.descWidth = 30;
  lc.topRow = 3;
  lc.leftColumn = 20;
  lc.visibleRows = 10;
  std::string value;
  // The counter is already running, so only the difference across SelectFromList is reported.
  long reads0 = PlainCodeLists().pageReads;
  g_run.start = Clock::now();
  int st = SelectFromList(value, lc, "Bench", "", "");
  g_run.found = Clock::now();
  long reads = PlainCodeLists().pageReads - reads0;

  std::printf("entries %d, work file %zu bytes read once in %.3f ms\n", entries, all.size(),
              readMs);
  std::printf("open            %9.3f ms  ratio %8.2f\n", Ms(g_run.start, g_run.opened),
              Ms(g_run.start, g_run.opened) / readMs);
  std::printf("page to the end %9.3f ms  ratio %8.2f  (%d PgDn)\n", Ms(g_run.opened, g_run.paged),
              Ms(g_run.opened, g_run.paged) / readMs, g_run.pages);
  std::printf("search          %9.3f ms  ratio %8.2f  (result %d, value %s)\n",
              Ms(g_run.paged, g_run.found), Ms(g_run.paged, g_run.found) / readMs, st,
              value.c_str());
  std::printf("pages read from the work file: %ld\n", reads);
  std::filesystem::remove_all(root);
  // A run that ended without picking the target exits with 1, even though its times were printed.
  return st == 0 && value == g_run.target ? 0 : 1;
}
