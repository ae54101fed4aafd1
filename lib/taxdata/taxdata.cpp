/*
 * Puts the five tax-data modules back to their starting state by calling each one's own reset.
 */
#include "lib/taxdata/taxdata.h"

#include "lib/taxdata/aptables.h"
#include "lib/taxdata/guidefile.h"
#include "lib/taxdata/guidekey.h"
#include "lib/taxdata/recordbuffer.h"
#include "lib/taxdata/screens.h"

void ResetTaxDataState() {
  ResetGuideKeyState();
  ResetGuideFileState();
  ResetRecordBufferState();
  ResetAPTableState();
  ResetScreenState();
}
