#include "lib/ui/screen_output.h"

// Placeholder until the screen-output module lands.
int StatusMessage(const std::string&) { return 0; }
