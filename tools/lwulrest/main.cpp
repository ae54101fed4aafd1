// LWULREST OUTDIR VOLUME...: the stand-alone restore of a backup set without the system. Reads
// the named archive volumes in order (the diskettes' volumes one after the other), joins each
// file's pieces and writes the file under its own name into OUTDIR; a compressed copy is
// decompressed there. Lists each file on standard output. Exit code 0, or 1 at the first
// fault of the set (a piece out of order, a block that its bytes do not fill, a bad name).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lib/backup/setformat.h"
#include "lib/system/text.h"
#include "platform/dos/path.h"
#include "tools/zformat/zformat.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

int Fail(const std::string& why) {
  std::fprintf(stderr, "LWULREST: %s\n", why.c_str());
  return 1;
}

bool PlainName(const std::string& name) {
  std::string base, ext;
  return name.find_first_of("\\/:") == std::string::npos && dos::DosName(name, false, base, ext) &&
         (ext.empty() ? base : base + "." + ext) == name;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Fail("usage: LWULREST outdir volume...");
  std::string why, outDir;
  if (!zfile::HostPathOf(argv[1], outDir, why)) return Fail(why);
  File out;
  std::string outPath, name;
  FileBlock current;
  long long have = 0;
  bool open = false;
  for (int v = 2; v < argc; ++v) {
    std::string volPath;
    if (!zfile::HostPathOf(argv[v], volPath, why)) return Fail(why);
    File vol(std::fopen(volPath.c_str(), "rb"));
    if (!vol) return Fail("cannot open " + volPath);
    std::string head(kFileBlockLen, '\0');
    for (;;) {
      std::size_t got = std::fread(head.data(), 1, head.size(), vol.get());
      if (got == 0) break;
      FileBlock b;
      if (got != head.size() || !UnpackFileBlock(head, b)) return Fail("a block is cut short in " + volPath);
      std::string n = RTrimBlanks(b.name);
      if (b.part == 1) {
        if (open) return Fail(name + " is not complete");
        if (!PlainName(n)) return Fail("refused the name \"" + n + "\"");
        name = n;
        // A compressed copy may carry its original's name (X.FIL): it waits under another one.
        outPath = outDir + "/" + name + (b.mark == '*' ? ".CMP" : "");
        out.reset(std::fopen(outPath.c_str(), "wb"));
        if (!out) return Fail("cannot create " + outPath);
        open = true;
        have = 0;
        current = b;
      } else if (!open || n != name || b.part != current.part + 1 || b.size != current.size) {
        return Fail("piece " + std::to_string(b.part) + " of " + n + " out of order");
      }
      current.part = b.part;
      long long want = b.size - have;
      long long piece = 0;
      std::vector<char> buf(kBackupChunk);
      while (piece < want) {
        std::size_t n2 = std::fread(buf.data(), 1, static_cast<std::size_t>(std::min<long long>(want - piece, kBackupChunk)), vol.get());
        if (n2 == 0) break;
        std::fwrite(buf.data(), 1, n2, out.get());
        piece += static_cast<long long>(n2);
      }
      have += piece;
      if (b.complete == -1) {
        if (have != b.size) return Fail(name + ": its block claims " + std::to_string(b.size) + " bytes");
        out.reset();
        open = false;
        std::string shown = RTrimBlanks(b.directory) + name;
        if (b.mark == '*') {
          std::string orig;
          if (!zfile::Decompress(outPath, outDir, orig, why)) return Fail(why);
          std::remove(outPath.c_str());
          shown = RTrimBlanks(b.directory) + orig;
        }
        std::printf("%s\n", shown.c_str());
      } else if (piece != want && v + 1 >= argc) {
        return Fail(name + " is not complete");
      }
    }
  }
  if (open) return Fail(name + " is not complete");
  return 0;
}
