// drvmod: stand-in for a manager's driver program (HNDRVMOD, JRDRVMOD in the home directory),
// which programs of the system run in their place when they end. It only notes that it ran:
// one line with the name it was run under, appended to DRVMOD.LOG in the current directory.
#include <cstdio>
#include <string>

int main(int, char** argv) {
  std::string name = argv[0];
  size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  FILE* f = std::fopen("DRVMOD.LOG", "ab");
  if (!f) return 1;
  std::fprintf(f, "%s\r\n", name.c_str());
  return std::fclose(f) == 0 ? 0 : 1;
}
