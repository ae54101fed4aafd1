// The library's program-supplied procedures this test binary needs: no entity-print set-up.
#include "lib/entitydb/entitylist.h"

int EtpInit(ListControl&) { return 0; }
