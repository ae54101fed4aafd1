// PRINTQUE's connections to the library's program hooks: the queue's list hooks; the form
// hooks are the library's empty ones.
#include "lib/ui/picklist.h"
#include "programs/printque/screen.h"

int BeforeSelectKey(std::string& code, ListControl& lc, int& flag) { return QueueBeforeKey(code, lc, flag); }
int AfterSelectKey(std::string& code, ListControl& lc, int& flag) { return QueueAfterKey(code, lc, flag); }
