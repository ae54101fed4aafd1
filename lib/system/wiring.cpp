/*
 * Collects reset functions and runs them in registration order.
 */
#include "lib/system/wiring.h"

#include <vector>

namespace {

std::vector<void (*)()>& RegisteredResets() {
  // Built on first use, so static objects in other source files can register before main.
  static std::vector<void (*)()> resets;
  return resets;
}

}  // namespace

StartupReset::StartupReset(void (*reset)()) { RegisteredResets().push_back(reset); }

void RunRegisteredResets() {
  for (auto reset : RegisteredResets()) reset();
}
