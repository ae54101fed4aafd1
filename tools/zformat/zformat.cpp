/*
 * Packs one file into a compressed copy and unpacks it again, streaming through fixed-size buffers
 * so that large files need not fit in memory. Compress writes a header with the magic and the
 * name, then the zstd frame; Decompress checks that header and recreates the file under the stored
 * name. Both write to a ".part" file and rename it only after it has been written and closed, so a
 * failed run leaves no half-written file under the final name.
 */
#include "tools/zformat/zformat.h"

#include <zstd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dos/path.h"

namespace zfile {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct CCtxFree {
  void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DCtxFree {
  void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

constexpr int kLevel = 1;  // fast: the backup waits for every file
constexpr int kWorkers = 2;

// Accepts a name only if it has no separator or colon and the base and extension from DosName, put
// back together, give exactly the same string. Decompress appends the name to the output folder,
// so it must not be able to point anywhere else.
bool PlainDosName(const std::string& name) {
  std::string base, ext;
  if (name.find_first_of("\\/:") != std::string::npos) return false;
  if (!dos::DosName(name, false, base, ext)) return false;
  return (ext.empty() ? base : base + "." + ext) == name;
}

}  // namespace

bool HostPathOf(const std::string& path, std::string& host, std::string& why) {
  if (path.size() >= 2 && path[1] == ':') {
    int rc = dos::Resolve(path, host);
    if (rc != 0) {
      why = "cannot resolve " + path + " (DOS error " + std::to_string(rc) + ")";
      return false;
    }
    return true;
  }
  host = path;
  return true;
}

bool Compress(const std::string& in, const std::string& out, const std::string& name,
              long long& inBytes, long long& outBytes, std::string& why) {
  inBytes = outBytes = 0;
  File src(std::fopen(in.c_str(), "rb"));
  if (!src) { why = "cannot open " + in + ": " + std::strerror(errno); return false; }
  std::string tmp = out + ".part";
  File dst(std::fopen(tmp.c_str(), "wb"));
  if (!dst) { why = "cannot create " + out + ": " + std::strerror(errno); return false; }
  std::unique_ptr<ZSTD_CCtx, CCtxFree> cctx(ZSTD_createCCtx());
  ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_compressionLevel, kLevel);
  // Worker threads where the library has them (the call is refused otherwise): the backup
  // waits for every file.
  ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_nbWorkers, kWorkers);
  char head[4 + kNameBytes] = {};
  std::memcpy(head, kMagic, 4);
  // At most 12 bytes go into the zeroed 13-byte field, so a terminating zero remains; a longer
  // name is cut.
  std::memcpy(head + 4, name.data(), std::min<std::size_t>(name.size(), kNameBytes - 1));
  bool ok = std::fwrite(head, 1, sizeof head, dst.get()) == sizeof head;
  outBytes = sizeof head;
  std::vector<char> ibuf(ZSTD_CStreamInSize()), obuf(ZSTD_CStreamOutSize());
  bool last = false;
  while (ok && !last) {
    std::size_t got = std::fread(ibuf.data(), 1, ibuf.size(), src.get());
    if (std::ferror(src.get())) { why = "cannot read " + in; ok = false; break; }
    inBytes += static_cast<long long>(got);
    // A short read marks the end. A file of exactly two buffers takes a third read that gets 0
    // bytes, and that empty pass is what closes the frame.
    last = got < ibuf.size();
    ZSTD_inBuffer ib{ibuf.data(), got, 0};
    for (;;) {
      ZSTD_outBuffer ob{obuf.data(), obuf.size(), 0};
      std::size_t left = ZSTD_compressStream2(cctx.get(), &ob, &ib, last ? ZSTD_e_end : ZSTD_e_continue);
      if (ZSTD_isError(left)) { why = ZSTD_getErrorName(left); ok = false; break; }
      if (std::fwrite(obuf.data(), 1, ob.pos, dst.get()) != ob.pos) { why = "cannot write " + out; ok = false; break; }
      outBytes += static_cast<long long>(ob.pos);
      // Before the end it is enough that the input is used up, as zstd may hold output back; on
      // the last pass the call repeats until it returns 0, meaning the frame is fully flushed.
      if (last ? left == 0 : ib.pos == ib.size) break;
    }
  }
  // release() keeps the deleter from closing the file a second time. The result is checked because
  // buffered data may fail to be written only at the close.
  if (std::fclose(dst.release()) != 0) ok = false;
  if (ok && std::rename(tmp.c_str(), out.c_str()) != 0) { why = "cannot create " + out; ok = false; }
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

bool Decompress(const std::string& in, const std::string& outDir, std::string& name,
                std::string& why) {
  File src(std::fopen(in.c_str(), "rb"));
  if (!src) { why = "cannot open " + in + ": " + std::strerror(errno); return false; }
  char head[4 + kNameBytes] = {};
  if (std::fread(head, 1, sizeof head, src.get()) != sizeof head || std::memcmp(head, kMagic, 4) != 0) {
    why = in + " is not a compressed copy";
    return false;
  }
  name.assign(head + 4, strnlen(head + 4, kNameBytes));
  if (!PlainDosName(name)) {
    why = "refused the name \"" + name + "\": not a plain DOS file name";
    return false;
  }
  std::string out = outDir;
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  std::string tmp = out + ".part";
  File dst(std::fopen(tmp.c_str(), "wb"));
  if (!dst) { why = "cannot create " + out + ": " + std::strerror(errno); return false; }
  std::unique_ptr<ZSTD_DCtx, DCtxFree> dctx(ZSTD_createDCtx());
  std::vector<char> ibuf(ZSTD_DStreamInSize()), obuf(ZSTD_DStreamOutSize());
  bool ok = true;
  // Starts nonzero so that a copy with a header but no frame data counts as cut short. zstd
  // returns 0 when a frame is complete, so the value left by the last call tells whether it ended.
  std::size_t pending = 1;
  for (;;) {
    std::size_t got = std::fread(ibuf.data(), 1, ibuf.size(), src.get());
    if (got == 0) break;
    ZSTD_inBuffer ib{ibuf.data(), got, 0};
    while (ok && ib.pos < ib.size) {
      ZSTD_outBuffer ob{obuf.data(), obuf.size(), 0};
      pending = ZSTD_decompressStream(dctx.get(), &ob, &ib);
      if (ZSTD_isError(pending)) { why = ZSTD_getErrorName(pending); ok = false; break; }
      if (std::fwrite(obuf.data(), 1, ob.pos, dst.get()) != ob.pos) { why = "cannot write " + out; ok = false; }
    }
    if (!ok) break;
  }
  if (ok && pending != 0) { why = in + " is cut short"; ok = false; }
  if (std::fclose(dst.release()) != 0) ok = false;
  if (ok && std::rename(tmp.c_str(), out.c_str()) != 0) { why = "cannot create " + out; ok = false; }
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

}  // namespace zfile
