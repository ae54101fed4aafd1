// The sample installation builder: lays out drives, product, group and work folders and the
// files every program opens, from the readable sources in tools/sample/data.
//
// Layout under ROOT (see the README):
//   ROOT/c            drive C: (the workstation's local disk)   C:\QV\        home, product code QV
//   ROOT/f            drive F: (the file server, remote)        F:\QV\        product directory (QVP)
//                                                                F:\QVDATA\ABC\ group ABC (GID), print dir
//   ROOT/c/QV/WORK    work directory C:\QV\WORK\, the current directory of a program run;
//                     the workstation control file QVFDSC01 lies there (data/workstation.txt)
//   ROOT/c/QV/SPOOL   spool directory C:\QV\SPOOL\ (fields 72-74)
//                     data directory F:\QVDATA\ (fields 53-55), print directory F:\QVDATA\ABC\ (101-103)
//   ROOT/env.sh       the settings a program of the sample workstation runs with: KELBRY_DRIVES,
//                     WSID=01, GID, QVP, MP, and KELBRY_WORKDIR (the host work directory)
#pragma once
#include <string>
#include <vector>

struct SampleContext {
  std::string root;     // host folder of the installation
  std::string dataDir;  // host folder of the readable sources (tools/sample/data)
  std::string binDir;   // host folder of the built programs (installed under their DOS names)
  // Settings written to ROOT/env.sh, in order ("NAME", "value").
  std::vector<std::pair<std::string, std::string>> env;
};

// A builder returns 0 or prints why it failed and returns non-zero.
using SampleBuilder = int (*)(SampleContext&);

struct SampleRegistrar {
  SampleRegistrar(int order, const char* name, SampleBuilder fn);
};

// Builders run in ascending order: 10 folders and settings, 20 control files, 30 product-wide
// files, 40 group files, 50 tax data, 60 printers and the rest.
#define KELBRY_SAMPLE_BUILDER(order, fn) \
  static SampleRegistrar kelbry_sample_reg_##fn(order, #fn, fn)

// Reads a source file of tools/sample/data as lines (CR and LF stripped, lines starting with
// '#' and empty lines skipped).
std::vector<std::string> SampleLines(const SampleContext& ctx, const std::string& file);

// Writes bytes to a host file, creating its folder; returns 0 or prints the error.
int SampleWrite(const std::string& hostPath, const std::string& bytes);

// Installs the built program at hostFrom as hostTo: a link where the file system allows it
// (every test builds a sample of its own), else a copy; returns 0 or prints the error.
int SampleInstall(const std::string& hostFrom, const std::string& hostTo);

// Splits a source line at sep ("a|b|" gives "a", "b", "").
std::vector<std::string> SampleSplit(const std::string& line, char sep = '|');

// s cut or blank-padded to width.
std::string SampleFit(const std::string& s, size_t width);

// Reports a bad line of a source file on standard error; returns 1.
int SampleFail(const std::string& file, const std::string& line, const std::string& why);
