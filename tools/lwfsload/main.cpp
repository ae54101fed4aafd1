// LWFSLOAD IN -o DIR: recreates the file of the compressed copy IN in DIR under the name it
// had when it was compressed; a name that is not a plain DOS file name is refused.
#include <cstdio>
#include <string>

#include "tools/zformat/zformat.h"

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[2]) != "-o") {
    std::fprintf(stderr, "usage: LWFSLOAD in -o dir\n");
    return 1;
  }
  std::string in, dir, why, name;
  if (!zfile::HostPathOf(argv[1], in, why) || !zfile::HostPathOf(argv[3], dir, why) ||
      !zfile::Decompress(in, dir, name, why)) {
    std::printf("LWFSLOAD: %s\n", why.c_str());
    return 1;
  }
  std::printf("%s restored\n", name.c_str());
  return 0;
}
