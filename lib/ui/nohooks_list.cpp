// The library's list hooks for programs that need none: they change nothing and return 0.
#include "lib/ui/picklist.h"

int BeforeSelectKey(std::string&, ListControl&, int&) { return 0; }
int AfterSelectKey(std::string&, ListControl&, int&) { return 0; }
