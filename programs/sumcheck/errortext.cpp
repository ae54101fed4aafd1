/*
 * Turns a DOS error number into a fixed-width report text: 1 to 19 index a table directly, any
 * other number is put into a generic text.
 */
#include "programs/sumcheck/errortext.h"

namespace sumcheck {
namespace {

// The position is the error number, so order matters; a text appended here is reached only if the
// bound in DosErrorText rises with it.
const char* const kTexts[] = {
    "",
    "  ++ INVALID FUNCTION NUMBER  ++",
    "  ++ FILE NOT FOUND  ++",
    "  ++ PATH NOT FOUND  ++",
    "  ++ TOO MANY OPEN FILES  ++",
    "  ++ ACCESS DENIED  ++",
    "  ++ INVALID HANDLE  ++",
    "  ++ MEMORY CONTROL BLOCKS DESTROYED  ++",
    "  ++ INSUFFICIENT MEMORY  ++",
    "  ++ INVALID MEMORY BLOCK ADDRESS  ++",
    "  ++ INVALID ENVIRONMENT  ++",
    "  ++ INVALID FORMAT  ++",
    "  ++ INVALID ACCESS CODE  ++",
    "  ++ INVALID DATA  ++",
    "  ++ MESSAGE NOT IN USE  ++",
    "  ++ INVALID DRIVE WAS SPECIFIED  ++",
    "  ++ CANNOT REMOVE CURRENT DIRECTORY  ++",
    "  ++ NOT SAME DEVICE  ++",
    "  ++ FILE NOT FOUND  ++",
    "  ++ NO CRC ENTRY  ++",
};

}  // namespace

std::string DosErrorText(int n) {
  std::string t = n >= 1 && n <= 19 ? kTexts[n] : "  ++ DOS ERROR " + std::to_string(n) + "  ++";
  if (t.size() < 40) t.append(40 - t.size(), ' ');
  return t;
}

}  // namespace sumcheck
