// What printing needs beyond the printers: the manager's report tables (D0, T0), laser-form
// files (P5, XT) and the product's list of group-wide print files (PNFTPLST) from
// data/reports.txt, the print files of the group from data/print (lines
// ended CR LF), the overlay of the laser form, the fourteen soft
// fonts, and the network print command file with the small scripts its commands run.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tools/sample/sample.h"

namespace {

// Builds the files printing works from in four steps, stopping at the first that fails: report
// tables, print files, laser files and network printing. The report step keeps a set of buffers
// for each state and writes them only once all of its source has been read, so a bad line there
// leaves no table half done. Within that source a page line must come before the field lines of
// its record. The other steps do not use these buffers.
constexpr size_t kD0Size = 6201;
// The block holds 800 slot bytes, 200 letters and 200 numbers of reports, then 800 slot words from
// 1200; the two closing words lie at 3600 and 3602.
constexpr size_t kT0Size = 5169 + 3606;
constexpr size_t kT0Block = 5169;  // 0-based start of the block the programs read
constexpr size_t kPageRecord = 1040;
constexpr size_t kXrefRecord = 1207;

// Low byte first: 300 is stored as 2C 01. Both bytes must already exist in s, and only the low 16
// bits of v are kept.
void PutWord(std::string& s, size_t at, int v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Expects lines ended by LF alone, since a CR in the text is copied like any other character.
std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

// d0 and t0 have their full size from the start, so report and slot lines may come in any order.
// p5 and xt grow with the page lines and stay empty without them. reports and slots hold the
// highest number seen, not a count of lines.
struct StateFiles {
  std::string d0 = std::string(kD0Size, ' ');
  std::string t0 = std::string(kT0Size, '\0');
  std::string p5, xt;
  int reports = 0, slots = 0;
};

// Never shortens, so records may arrive in any order and skipped ones hold the fill: record 3 of
// 1040 bytes makes at least 3120.
void Grow(std::string& s, size_t records, size_t len, char fill) {
  if (s.size() < records * len) s.resize(records * len, fill);
}

int BuildReportTables(SampleContext& ctx) {
  std::map<std::string, StateFiles> states;
  std::string groupList;
  for (const auto& line : SampleLines(ctx, "reports.txt")) {
    auto p = SampleSplit(line);
    if (p.empty()) continue;
    // Handled before the lookup in states, which would create an entry for the code and so write
    // tables for a state that does not exist.
    if (p[0] == "list") {
      if (p.size() != 4 || p[1].size() != 2 || p[2].size() != 1)
        return SampleFail("reports.txt", line, "list|code|class letter|description expected");
      // Code at 1-2, class letter at 4, description at 6-35.
      groupList += p[1] + " " + p[2] + " " + SampleFit(p[3], 30) + "\r\n";
      continue;
    }
    StateFiles& st = states[p.size() > 1 ? p[1] : ""];
    if (p[0] == "report" && p.size() == 7 && p[3].size() == 1 && p[5].size() == 8) {
      int i = std::atoi(p[2].c_str());
      if (i < 1 || i > 200) return SampleFail("reports.txt", line, "report index 1-200 expected");
      st.d0.replace(1 + static_cast<size_t>(i - 1) * 30, 30, SampleFit(p[6], 30));
      // Eight binary digits become one byte, the leftmost being the highest bit: 10000001 gives
      // 129. These bytes follow the 200 texts of 30, and offset 0 of the file stays blank.
      st.d0[1 + 6000 + static_cast<size_t>(i - 1)] = static_cast<char>(std::stoi(p[5], nullptr, 2));
      st.t0[kT0Block + 800 + static_cast<size_t>(i - 1)] = p[3][0];
      st.t0[kT0Block + 1000 + static_cast<size_t>(i - 1)] = static_cast<char>(std::atoi(p[4].c_str()));
      st.reports = std::max(st.reports, i);
    } else if (p[0] == "slot" && p.size() == 5) {
      int n = std::atoi(p[2].c_str());
      if (n < 1 || n > 800) return SampleFail("reports.txt", line, "slot 1-800 expected");
      st.t0[kT0Block + static_cast<size_t>(n - 1)] = static_cast<char>(std::atoi(p[3].c_str()));
      PutWord(st.t0, kT0Block + 1200 + 2 * static_cast<size_t>(n - 1), std::atoi(p[4].c_str()));
      st.slots = std::max(st.slots, n);
    } else if (p[0] == "page" && p.size() == 7) {
      size_t r = static_cast<size_t>(std::atoi(p[2].c_str()));
      if (r < 1) return SampleFail("reports.txt", line, "record from 1 expected");
      // Both files grow to the same record count, so the field lines need to check only p5.
      Grow(st.p5, r, kPageRecord, ' ');
      Grow(st.xt, r, kXrefRecord, '\0');
      std::string& pg = st.p5;
      size_t at = (r - 1) * kPageRecord;
      // The two numbers are stored in the reverse of their order in the source line.
      PutWord(pg, at + 26, std::atoi(p[4].c_str()));
      PutWord(pg, at + 28, std::atoi(p[3].c_str()));
      size_t x = (r - 1) * kXrefRecord;
      st.xt.replace(x, 2, SampleFit(p[5], 2));
      st.xt.replace(x + 1002, 200, std::string(200, ' '));
      st.xt[x + 1202] = p[6].empty() ? ' ' : p[6][0];
    } else if (p[0] == "field" && p.size() == 9) {
      size_t r = static_cast<size_t>(std::atoi(p[2].c_str()));
      size_t f = static_cast<size_t>(std::atoi(p[3].c_str()));
      // The limit of 200 fields fills the page record exactly: 40 + 5 * 200 = 1040.
      if (r < 1 || f < 1 || f > 200 || st.p5.size() < r * kPageRecord) {
        return SampleFail("reports.txt", line, "a field of a page record listed before it");
      }
      st.p5.replace((r - 1) * kPageRecord + 40 + 5 * (f - 1), 5, SampleFit(p[4], 5));
      // Entries are five bytes in both files: field 2 of record 1 is at 45 in P5 and at 7 in XT.
      // The middle byte of the XT entry is not set here.
      size_t x = (r - 1) * kXrefRecord + 2 + 5 * (f - 1);
      st.xt[x] = static_cast<char>(std::atoi(p[5].c_str()));
      st.xt[x + 1] = static_cast<char>(std::atoi(p[6].c_str()));
      st.xt[x + 3] = static_cast<char>(std::atoi(p[7].c_str()));
      st.xt[x + 4] = static_cast<char>(std::atoi(p[8].c_str()));
    } else {
      return SampleFail("reports.txt", line, "list, report, slot, page or field line expected");
    }
  }
  if (!groupList.empty() && SampleWrite(ctx.root + "/f/QV/PNFTPLST", groupList)) return 1;
  const std::string home = ctx.root + "/c/QV/";
  for (auto& [state, st] : states) {
    // Set only now, because the highest numbers are known once all lines are read.
    PutWord(st.t0, kT0Block + 3600, st.slots);
    PutWord(st.t0, kT0Block + 3602, st.reports);
    if (SampleWrite(home + "HN" + state + "D0", st.d0) || SampleWrite(home + "HN" + state + "T0", st.t0))
      return 1;
    if (!st.p5.empty() && (SampleWrite(home + "HN" + state + "P5", st.p5) ||
                           SampleWrite(home + "HN" + state + "XT", st.xt)))
      return 1;
  }
  return 0;
}

int BuildPrintFiles(SampleContext& ctx) {
  namespace fs = std::filesystem;
  // A print folder that cannot be opened gives no files and no failure.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(ctx.dataDir) / "print", ec)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (SampleWrite(ctx.root + "/f/QVDATA/ABC/" + e.path().filename().string(), CrLf(text))) return 1;
  }
  return 0;
}

// The laser form's overlay (page 3 of California, tax year 94) and the soft fonts: data of
// the printer's own, copied byte for byte; only their headers and lengths matter here.
int BuildLaserFiles(SampleContext& ctx) {
  std::string header = SampleFit("KELBRY SAMPLE OVERLAY LWCA4003", 128);
  std::string overlay = header + "\x1b*p0x0Y\x1b*c2400a3b0P\x1b*p0x300Y\x1b*c2400a3b0P\x1a";
  if (SampleWrite(ctx.root + "/f/QV/FORMS/LWCA4003.HP", overlay)) return 1;
  const char* fonts[] = {"BZKQ06NN", "BZKQ06BN", "BZKQ07NN", "BZKQ07BN", "BZKQ08NN",
                         "BZKQ08BN", "BZKQ10NN", "BZKQ10BN", "BZKQ12NN", "BZKQ12BN",
                         "BZKQ14NN", "BZKQ14BN", "BZKQ18BN", "BZKQSYMB"};
  int id = 1;
  for (const char* f : fonts) {
    std::string data = "\x1b*c" + std::to_string(id++) + "D\x1b)s64W" + std::string(f);
    // id has already moved on, so font 1 is filled with 'C', not 'B'.
    data.resize(1500, static_cast<char>('A' + id));  // two blocks of the download
    if (SampleWrite(ctx.root + "/f/QV/" + f + ".HPF", data)) return 1;
  }
  return 0;
}

int BuildNetworkPrinting(SampleContext& ctx) {
  // Fifteen start commands of 75 bytes, then fifteen end commands from 1125: queue B has its start
  // at 75 and its end at 1200. Queues without a line stay blank.
  std::string file(2250, ' ');
  for (const auto& line : SampleLines(ctx, "netprint.txt")) {
    auto p = SampleSplit(line);
    if (p.size() != 3 || p[0].size() != 1 || p[0][0] < 'A' || p[0][0] > 'O' || p[1].size() > 75 ||
        p[2].size() > 75)
      return SampleFail("netprint.txt", line, "queue|start|end expected");
    size_t k = static_cast<size_t>(p[0][0] - 'A');
    file.replace(75 * k, 75, SampleFit(p[1], 75));
    file.replace(1125 + 75 * k, 75, SampleFit(p[2], 75));
  }
  if (SampleWrite(ctx.root + "/c/QV/LWFDNTSP", file)) return 1;
  for (const char* name : {"NETSTART", "NETEND"}) {
    std::string path = ctx.root + "/f/QV/" + name + ".EXE";
    // The log is found through the script's own path, so it lands beside the script whatever the
    // current directory is.
    std::string script = std::string("#!/bin/sh\n# Records what the network print command was given.\n") +
                         "echo \"" + name + " $*\" >> \"$(dirname \"$0\")/NETPRINT.LOG\"\n";
    if (SampleWrite(path, script)) return 1;
    // The .EXE files are shell scripts, so they need the execute permission to be run by name.
    chmod(path.c_str(), 0755);
  }
  return 0;
}

int BuildPrinting(SampleContext& ctx) {
  if (int rc = BuildReportTables(ctx)) return rc;
  if (int rc = BuildPrintFiles(ctx)) return rc;
  if (int rc = BuildLaserFiles(ctx)) return rc;
  return BuildNetworkPrinting(ctx);
}

}  // namespace

KELBRY_SAMPLE_BUILDER(65, BuildPrinting);
