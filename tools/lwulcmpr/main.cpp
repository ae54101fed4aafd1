// LWULCMPR OUT -u IN: writes the compressed copy OUT of the file IN, carrying IN's name.
// Exit code 0, 1 on failure (the backup notices only a missing copy).
#include <cstdio>
#include <string>

#include "platform/dos/path.h"
#include "tools/zformat/zformat.h"

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[2]) != "-u") {
    std::fprintf(stderr, "usage: LWULCMPR out -u in\n");
    return 1;
  }
  std::string out, in, why;
  if (!zfile::HostPathOf(argv[1], out, why) || !zfile::HostPathOf(argv[3], in, why)) {
    std::printf("LWULCMPR: %s\n", why.c_str());
    return 1;
  }
  std::string source = argv[3];
  std::size_t cut = source.find_last_of("\\/:");
  std::string name = dos::Name83(cut == std::string::npos ? source : source.substr(cut + 1));
  long long inBytes = 0, outBytes = 0;
  if (!zfile::Compress(in, out, name, inBytes, outBytes, why)) {
    std::printf("LWULCMPR: %s\n", why.c_str());
    return 1;
  }
  std::printf("%s: %lld bytes compressed to %lld\n", name.c_str(), inBytes, outBytes);
  return 0;
}
