#include "platform/ems/ems.h"

#include <cstdlib>
#include <string>

namespace ems {

int TotalPages() {
  const char* v = std::getenv("KELBRY_EMS_PAGES");
  if (!v || !*v) return 0;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (!end || *end != '\0' || n <= 0) return 0;
  return n > 32767 ? 32767 : static_cast<int>(n);
}

int UnallocatedPages() { return TotalPages(); }

}  // namespace ems
